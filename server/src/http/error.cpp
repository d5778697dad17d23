/*
 * Builds the error envelope and the named ApiError factories. Each factory fixes a status and a
 * code; most also supply a default message.
 */
#include "http/error.h"

namespace tulpor::http {

nlohmann::json ApiError::to_json() const {
  // details appears only when set. For example, payload_too_large(1048576) gives
  // {"error":{"code":"PAYLOAD_TOO_LARGE","message":…,"details":{"limit_bytes":1048576}}}.
  nlohmann::json error = {{"code", code_}, {"message", message_}};
  if (details_)
    error["details"] = *details_;
  return {{"error", std::move(error)}};
}

ApiError ApiError::not_found() {
  return {404, "NOT_FOUND", messages::kNotFound};
}

ApiError ApiError::method_not_allowed() {
  return {405, "METHOD_NOT_ALLOWED", messages::kMethodNotAllowed};
}

ApiError ApiError::invalid_json() {
  return {400, "INVALID_JSON", messages::kInvalidJson};
}

ApiError ApiError::payload_too_large(std::size_t limit_bytes) {
  return {413, "PAYLOAD_TOO_LARGE", messages::kPayloadTooLarge,
          nlohmann::json{{"limit_bytes", limit_bytes}}};
}

ApiError ApiError::bad_request(std::string message) {
  return {400, "BAD_REQUEST", std::move(message)};
}

ApiError ApiError::internal() {
  return {500, "INTERNAL", messages::kInternal};
}

ApiError ApiError::store_busy() {
  // The dispatcher pairs this 503 with Retry-After: 1 when a store call reports busy or
  // serialization.
  return {503, "STORE_BUSY", messages::kStoreBusy};
}

ApiError ApiError::validation(nlohmann::json field_errors, std::string message) {
  // Field errors are wrapped under details.fieldErrors; the message defaults to kValidation.
  return {422, "VALIDATION_ERROR", std::move(message),
          nlohmann::json{{"fieldErrors", std::move(field_errors)}}};
}

ApiError ApiError::unauthorized(std::string message) {
  return {401, "UNAUTHORIZED", std::move(message)};
}

ApiError ApiError::forbidden(std::string message) {
  return {403, "FORBIDDEN", std::move(message)};
}

}  // namespace tulpor::http
