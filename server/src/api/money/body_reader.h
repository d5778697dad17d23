#pragma once
// Reads the fields of a money operation's JSON body, collecting every fault by field, then
// refuses the whole body at once with 422 VALIDATION_ERROR and details.fieldErrors:
//
//   BodyReader body(ctx.body);
//   const auto amount = body.amount("amount_uzs", {.required = true, .min = 1});
//   const auto reason = body.text("reason", {.required = true, .min_length = 3});
//   body.finish();  // throws when any field failed; afterwards required fields have values

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tulpor::api::money {

struct AmountRule {
  bool required = false;
  std::optional<std::int64_t> min;  // inclusive
  bool nonzero = false;
};

struct TextRule {
  bool required = false;
  std::size_t min_length = 0;  // of the trimmed text, in bytes
  std::size_t max_length = 2000;
};

class BodyReader {
 public:
  explicit BodyReader(const nlohmann::json& body);

  // A whole number of so'm: a JSON integer within 64 bits; fractions, texts and overflow fail.
  std::optional<std::int64_t> amount(const char* key, AmountRule rule);
  // A text, trimmed; an empty text counts as absent (and fails when required).
  std::optional<std::string> text(const char* key, TextRule rule);
  // One of the allowed texts.
  std::optional<std::string> choice(const char* key, std::span<const std::string_view> allowed,
                                    bool required);
  std::optional<std::string> choice(const char* key,
                                    std::initializer_list<std::string_view> allowed,
                                    bool required) {
    return choice(key, std::span<const std::string_view>(allowed.begin(), allowed.size()),
                  required);
  }
  // A hand-made rule failed for `key`.
  void fail(const char* key, const std::string& message);

  // Throws ApiError 422 with every fault collected; does nothing when there is none.
  void finish() const;

 private:
  const nlohmann::json* field(const char* key);

  const nlohmann::json& body_;
  nlohmann::json errors_ = nlohmann::json::object();
  bool not_object_ = false;
};

// Trims blanks (space, tab, line breaks) from both ends.
std::string trimmed(std::string_view text);

// The register of a query ("reception" when absent); 422 naming `register` for another value.
std::string register_of_query(const std::optional<std::string>& value);

// A positive count of the query, `fallback` when absent, at most `max`; 422 naming the key.
std::int64_t query_limit(const std::optional<std::string>& value, const char* key,
                         std::int64_t fallback, std::int64_t max);

}  // namespace tulpor::api::money
