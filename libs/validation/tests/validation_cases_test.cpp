// validation-cases.json, the table the TypeScript validator runs too: the same verdict, the same
// failing fields and, for a valid body, the same record read.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tulpor/validation/validation.h"

namespace {

using nlohmann::json;

// Parses the shared table once, on first use, from the file named by TULPOR_VALIDATION_CASES. The
// instantiation below calls this while tests are being registered, so a missing or malformed file
// fails before any test runs.
const json& cases() {
  static const json table = [] {
    std::ifstream in(TULPOR_VALIDATION_CASES);
    return json::parse(in).at("cases");
  }();
  return table;
}

class SharedCase : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SharedCase, SameVerdictAsTheInterface) {
  const json& c = cases().at(GetParam());
  SCOPED_TRACE(c.at("name").get<std::string>());
  // For a valid body the whole output record must match. For an invalid one only the set of
  // failing field names is compared, each with at least one message.
  const auto result = tulpor::validation::validate(c.at("schema").get<std::string>(), c.at("body"));
  ASSERT_EQ(result.ok, c.at("valid").get<bool>()) << result.field_errors;
  if (result.ok) {
    EXPECT_EQ(result.value, c.at("output"));
    return;
  }
  std::set<std::string> expected, got;
  // A case without "fields" expects no field errors.
  for (const auto& f : c.value("fields", json::array()))
    expected.insert(f.get<std::string>());
  for (const auto& [field, messages] : result.field_errors.items()) {
    got.insert(field);
    EXPECT_FALSE(messages.empty()) << field;
  }
  EXPECT_EQ(got, expected) << result.field_errors;
}

// Gives each instance a unique, readable name: the index keeps cases with the same name apart, and
// every character that is not a letter or digit becomes an underscore, so case 3 "empty email"
// becomes "3_empty_email".
std::string case_name(const ::testing::TestParamInfo<std::size_t>& info) {
  std::string name;
  for (const char ch : cases().at(info.param).at("name").get<std::string>())
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return std::to_string(info.param) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Table, SharedCase, ::testing::Range<std::size_t>(0, cases().size()),
                         case_name);

}  // namespace
