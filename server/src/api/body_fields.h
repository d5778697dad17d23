#pragma once
// Reading the fields of a JSON request body that no shared record describes, collecting one Uzbek
// message list per field; done() answers 422 VALIDATION_ERROR with details.fieldErrors naming
// every bad field at once.
//
//   BodyFields f(ctx.body);
//   auto name = f.text("full_name", {.required = true, .min = 2, .max = 120});
//   auto floor = f.integer("floor", {.required = true, .min = 1, .max = 200});
//   f.done();  // throws when any field was refused

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "api/clinic/day_window.h"
#include "api/text_limits.h"

namespace tulpor::api {

// A text of the body: bounded by one of the kinds of api/text_limits.h (a title's length unless
// told), one line unless `lines`; any control character but tab and line breaks is refused
// always.
struct TextRule {
  bool required = false;
  std::size_t min = 0;                    // characters (UTF-8 code points) after trimming
  std::size_t max = text_limits::kTitle;  // characters
  bool lines = false;                     // tabs and line breaks allowed (notes, reasons)
};

struct IntegerRule {
  bool required = false;
  std::int64_t min = INT64_MIN;
  std::int64_t max = INT64_MAX;
};

class BodyFields {
 public:
  // 422 at once when the body is not a JSON object.
  explicit BodyFields(const nlohmann::json& body);

  // The key was sent (with any value, null included).
  bool has(const char* key) const;
  // The key was sent as null.
  bool is_null(const char* key) const;

  // The trimmed text; nullopt when absent, null, or refused (a required one is refused then).
  // Blank text counts as absent.
  std::optional<std::string> text(const char* key, TextRule rule = {});
  std::optional<std::int64_t> integer(const char* key, IntegerRule rule = {});
  std::optional<bool> boolean(const char* key, bool required = false);
  // A real calendar day "YYYY-MM-DD" inside `window`; nullopt when absent, null or refused.
  std::optional<std::string> day(const char* key, const DayWindow& window, bool required = false);
  // The raw value when present and not null, else nullopt (required: refused).
  std::optional<nlohmann::json> value(const char* key, bool required = false);

  // Records a refusal of `key` with `message`.
  void fail(const char* key, std::string message);
  bool failed(const char* key) const;
  // Throws ApiError 422 when any field was refused.
  void done() const;

 private:
  const nlohmann::json& body_;
  nlohmann::json errors_ = nlohmann::json::object();
};

// Counts UTF-8 code points.
std::size_t utf8_length(std::string_view text);
// "#rrggbb" (hex digits of either case).
bool is_hex_color(std::string_view text);
// "HH:MM" (with_seconds: "HH:MM:SS") of a real time of day, 00:00 to 23:59.
bool is_time_of_day(std::string_view text, bool with_seconds);

}  // namespace tulpor::api
