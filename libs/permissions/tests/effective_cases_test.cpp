// Runs every case of effective-cases.json through compute_effective, has_any and has_all; the
// TypeScript test runs the same table, so both sides agree case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "case_table.h"
#include "tulpor/permissions/permissions.h"

namespace tulpor::permissions {
namespace {

using nlohmann::json;

// A missing field gives a null pointer. A field present with JSON null gives a pointer to null,
// which compute_effective also ignores because it is not an object.
const json* map_of(const json& test_case, const char* name) {
  return test_case.contains(name) ? &test_case.at(name) : nullptr;
}

PermissionMap effective_of(const json& test_case) {
  return compute_effective(test_case.at("role").get<std::string>(), map_of(test_case, "custom"),
                           map_of(test_case, "override"));
}

// "doctor with patients.view denied" → "doctor_with_patients_view_denied", a test name.
std::string test_name(const json& test_case) {
  // Every character other than a letter or digit becomes '_', since GoogleTest parameter names may
  // hold only those and '_'. The cast keeps isalnum defined for bytes above 127.
  auto name = test_case.at("name").get<std::string>();
  std::ranges::replace_if(
      name, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
  return name;
}

std::string param_name(const ::testing::TestParamInfo<json>& case_info) {
  return test_name(case_info.param);
}

std::vector<json> cases_of(const char* section) {
  const auto& list = testing::case_table().at(section);
  return {list.begin(), list.end()};
}

class EffectiveCase : public ::testing::TestWithParam<json> {};

TEST_P(EffectiveCase, Matches) {
  const auto& test_case = GetParam();
  const auto result = effective_of(test_case);

  // Each check is optional, so a case names only what it asserts: expect for single keys, every
  // for all catalog keys, held for the full set of granted keys, and absent for keys that must be
  // missing from the map.
  if (test_case.contains("expect")) {
    for (const auto& [key, value] : test_case.at("expect").items()) {
      const auto found = result.find(key);
      // ASSERT, so the dereference below never reaches end().
      ASSERT_NE(found, result.end()) << key;
      EXPECT_EQ(found->second, value.get<bool>()) << key;
    }
  }
  if (test_case.contains("every")) {
    const auto every = test_case.at("every").get<bool>();
    for (const auto& key : all_permissions()) {
      EXPECT_EQ(result.at(key), every) << key;
    }
  }
  if (test_case.contains("held")) {
    auto expected = test_case.at("held").get<std::vector<std::string>>();
    // The map iterates in key order, so the expected list is sorted before comparing. held also
    // picks up granted keys that are not in the catalog.
    std::ranges::sort(expected);
    std::vector<std::string> held;
    for (const auto& [key, value] : result) {
      if (value) {
        held.push_back(key);
      }
    }
    EXPECT_EQ(held, expected);
  }
  if (test_case.contains("absent")) {
    for (const auto& key : test_case.at("absent")) {
      EXPECT_FALSE(result.contains(key.get<std::string>())) << key;
    }
  }
  // Whatever the maps hold, every catalog key must be present, as guaranteed by the all-false
  // seeding.
  for (const auto& key : all_permissions()) {
    EXPECT_TRUE(result.contains(key)) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EffectiveCase, ::testing::ValuesIn(cases_of("effective")),
                         param_name);

class CheckCase : public ::testing::TestWithParam<json> {};

TEST_P(CheckCase, Matches) {
  const auto& test_case = GetParam();
  const auto map = effective_of(test_case);
  const auto texts = test_case.at("keys").get<std::vector<std::string>>();
  // The string_views point into texts, which must outlive keys.
  const std::vector<std::string_view> keys(texts.begin(), texts.end());

  EXPECT_EQ(has_any(map, keys), test_case.at("any").get<bool>());
  EXPECT_EQ(has_all(map, keys), test_case.at("all").get<bool>());
}

INSTANTIATE_TEST_SUITE_P(Table, CheckCase, ::testing::ValuesIn(cases_of("checks")), param_name);

}  // namespace
}  // namespace tulpor::permissions
