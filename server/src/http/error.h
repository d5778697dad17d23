#pragma once
// The one error shape of the server: { "error": { "code", "message", "details"? } }.
// Handlers throw ApiError; anything else they throw becomes a 500 INTERNAL with a generic text.

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace tulpor::http {

// Uzbek texts of the frame's own errors (one place, so tests and docs can name them).
namespace messages {
inline constexpr const char* kNotFound = "So'ralgan manzil topilmadi";
inline constexpr const char* kMethodNotAllowed = "Bu manzil uchun so'rov usuli ruxsat etilmagan";
inline constexpr const char* kInvalidJson = "So'rov tanasi yaroqli JSON emas";
inline constexpr const char* kPayloadTooLarge = "So'rov tanasi juda katta";
inline constexpr const char* kBadRequest = "So'rovni o'qib bo'lmadi";
inline constexpr const char* kHeadersTooLarge = "So'rov sarlavhalari juda katta";
inline constexpr const char* kInternal =
    "Serverda ichki xatolik yuz berdi. Birozdan so'ng qayta urinib ko'ring";
inline constexpr const char* kStoreBusy = "Tizim hozir band. Birozdan so'ng qayta urinib ko'ring";
inline constexpr const char* kInterfaceNotBuilt =
    "Interfeys yig'ilmagan: server interfeyssiz qurilgan ('make build' bilan qayta quring)";
inline constexpr const char* kOriginNotAllowed = "Bu manbadan so'rovlarga ruxsat berilmagan";
inline constexpr const char* kValidation = "Kiritilgan ma'lumotlar noto'g'ri";
inline constexpr const char* kUnauthorized = "Tizimga kirish talab qilinadi";
inline constexpr const char* kForbidden = "Bu amal uchun ruxsat yo'q";
}  // namespace messages

class ApiError : public std::exception {
 public:
  ApiError(unsigned status, std::string code, std::string message,
           std::optional<nlohmann::json> details = std::nullopt)
      : status_(status),
        code_(std::move(code)),
        message_(std::move(message)),
        details_(std::move(details)) {}

  unsigned status() const { return status_; }
  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  const std::optional<nlohmann::json>& details() const { return details_; }
  const char* what() const noexcept override { return message_.c_str(); }

  // The envelope body.
  nlohmann::json to_json() const;

  static ApiError not_found();
  static ApiError method_not_allowed();
  static ApiError invalid_json();
  static ApiError payload_too_large(std::size_t limit_bytes);
  static ApiError bad_request(std::string message = messages::kBadRequest);
  static ApiError internal();
  // 503: the store stayed locked, or the request's transaction kept losing to concurrent ones;
  // nothing was changed and the same request may succeed a moment later.
  static ApiError store_busy();
  // 422 VALIDATION_ERROR with details.fieldErrors: { field: [messages] } (the shape the
  // interface's service client folds into the message it shows).
  static ApiError validation(nlohmann::json field_errors,
                             std::string message = messages::kValidation);
  static ApiError unauthorized(std::string message = messages::kUnauthorized);
  static ApiError forbidden(std::string message = messages::kForbidden);

 private:
  unsigned status_;
  std::string code_;
  std::string message_;
  std::optional<nlohmann::json> details_;
};

}  // namespace tulpor::http
