// The messages the server sends and the pieces of the checker that the case table does not reach.
#include "schema.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "tulpor/validation/validation.h"

namespace {

using nlohmann::json;
using tulpor::validation::validate;

// A body that breaks three rules gets one message per failing field. The second call shows a
// non-integer amount and a missing required field reported together, so each field is checked even
// after another fails.
TEST(Validation, MessagesAreTheInterfacesTexts) {
  const auto r =
      validate("CreatePatientSchema", {{"full_name", "A"}, {"email", ""}, {"gender", 1}});
  EXPECT_EQ(r.field_errors, json({{"full_name", {"Kamida 2 ta belgi bo'lishi kerak"}},
                                  {"email", {"Noto'g'ri e-pochta manzili"}},
                                  {"gender", {"Ruxsat etilmagan qiymat"}}}));
  const auto t = validate("CreateTransactionSchema", {{"amount_uzs", 1.5}});
  EXPECT_EQ(t.field_errors, json({{"amount_uzs", {"Butun son bo'lishi kerak"}},
                                  {"payment_method", {"Majburiy maydon"}}}));
}

// Any non-object body (an array, null, a string or a number) gives one form-level message and no
// field errors, so callers must read form_errors as well as field_errors.
TEST(Validation, ABodyThatIsNotAnObjectIsAFormError) {
  for (const auto& body : {json::array(), json(nullptr), json("x"), json(3)}) {
    const auto r = validate("CreatePatientSchema", body);
    EXPECT_FALSE(r.ok) << body;
    EXPECT_TRUE(r.field_errors.empty()) << body;
    EXPECT_EQ(r.form_errors, std::vector<std::string>{"Obyekt bo'lishi kerak"}) << body;
  }
}

// The local part alone is 200000 characters, far past kMaxPatternInput (1024), so the e-mail
// pattern fails on length before the regex engine sees the text.
TEST(Validation, AVeryLongTextFailsItsPatternWithoutRunningIt) {
  const std::string local(200000, 'a');
  const auto r = validate("CreatePatientSchema", {{"email", local + "@mail.uz"}});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.field_errors.contains("email"));
}

// Tab, newline and carriage return lie outside the excluded ranges, so multi-line notes pass,
// while NUL, escape and DEL are refused.
TEST(Validation, ControlCharacterPatternsAreScannedAtAnyLength) {
  using tulpor::validation::detail::excluded_ascii;
  const auto lines = excluded_ascii(R"(^[^\x00-\x08\x0B\x0C\x0E-\x1F\x7F]*$)");
  ASSERT_TRUE(lines.has_value());
  EXPECT_TRUE(lines->test(0x00) && lines->test(0x1B) && lines->test(0x7F));
  EXPECT_FALSE(lines->test('\t') || lines->test('\n') || lines->test('\r') || lines->test('a'));
  // Anything else is left to the regex engine.
  for (const char* other : {"^[^a-z]*$", "^[^\\x00-\\x1F]+$", "^[0-9]*$", "^[^]*$", "^[^\\x80]*$"})
    EXPECT_FALSE(excluded_ascii(other).has_value()) << other;

  // 5000 Cyrillic letters are 10000 bytes, far beyond what the regex engine is given.
  std::string instructions;
  for (int i = 0; i < 5000; ++i)
    instructions += "\xD0\x96";  // Ж
  const json item = {{"medication_name_snapshot", "X"}};
  const json body = {{"patient_id", "11111111-2222-4333-8444-555555555555"},
                     {"items", json::array({item})},
                     {"instructions", instructions + "\nikkinchi qator"}};
  EXPECT_FALSE(validate("CreatePrescriptionSchema", body).ok);  // 5015 characters
  json fits = body;
  // 4000 letters plus a newline and 15 characters stay under the limit that 5015 exceeded. At over
  // 8000 bytes the text is far beyond kMaxPatternInput, so it passes only because this pattern is
  // scanned rather than given to the regex engine.
  fits["instructions"] = instructions.substr(0, 4000 * 2) + "\nikkinchi\tqator";
  EXPECT_TRUE(validate("CreatePrescriptionSchema", fits).ok);
  // A trailing NUL keeps the length under the limit, so the only failure is the pattern's own
  // message: the scan still refuses excluded characters in long texts.
  fits["instructions"] = instructions.substr(0, 4000 * 2) + std::string(1, '\0');
  EXPECT_EQ(validate("CreatePrescriptionSchema", fits).field_errors,
            json({{"instructions", {"Matnda ruxsat etilmagan boshqaruv belgisi bor"}}}));
}

// An unknown schema name throws instead of returning a failed result.
TEST(Validation, UnknownRecordNamesThrow) {
  EXPECT_THROW(validate("NoSuchSchema", json::object()), std::out_of_range);
  EXPECT_FALSE(tulpor::validation::schema_names().empty());
}

// The expectations pin JavaScript's counting: UTF-16 units, not UTF-8 bytes or code points, so
// "Oʻ" is three bytes yet counts 2.
TEST(Validation, LengthsCountAsJavaScriptDoes) {
  using tulpor::validation::detail::utf16_length;
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("Ab"), 2u);
  EXPECT_EQ(utf16_length("Oʻ"), 2u);                // U+02BB: one unit
  EXPECT_EQ(utf16_length("\xF0\x9F\x98\x80"), 2u);  // an emoji: a surrogate pair
  // "Ж" is one character: a two-character minimum is not met by it alone.
  EXPECT_FALSE(validate("CreatePatientSchema", {{"full_name", "Ж"}}).ok);
  // A single four-byte character counts as two units, so it meets the two-character minimum that a
  // lone "Ж" misses.
  EXPECT_TRUE(validate("CreatePatientSchema", {{"full_name", "\xF0\x9F\x98\x80"}}).ok);
}

}  // namespace
