// The shared vital-sign cases (packages/schemas/src/vitals/cases.json, which the interface's
// thresholds.test.ts runs too) through the server's rules: both sides must give the same answers.
#include "api/doctor/vital_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tulpor::api::doctor {
namespace {

using nlohmann::json;

// The path is built from TULPOR_SOURCE_DIR. If the file can't be read, json::parse throws and the
// test fails.
json shared_cases() {
  std::ifstream in(std::string(TULPOR_SOURCE_DIR) + "/packages/schemas/src/vitals/cases.json");
  return json::parse(in);
}

// JSON null or any non-number becomes nullopt, meaning a missing measurement.
std::optional<double> number(const json& j) {
  return j.is_number() ? std::optional<double>(j.get<double>()) : std::nullopt;
}

TEST(VitalRules, ClassifyTheSharedCasesAsTheInterfaceDoes) {
  const json cases = shared_cases();
  // Requiring more than 20 cases stops an emptied file from passing without checking anything.
  ASSERT_GT(cases["classify"].size(), 20u);
  for (const auto& c : cases["classify"]) {
    // A non-numeric value is passed as NaN.
    const double value = c[1].is_number() ? c[1].get<double>() : std::nan("");
    EXPECT_EQ(level_name(classify_vital(c[0].get<std::string>(), value)), c[2].get<std::string>())
        << c;
  }
}

TEST(VitalRules, BodyMassIndexOfTheSharedCases) {
  for (const auto& c : shared_cases()["bmi"]) {
    const auto bmi = compute_bmi(number(c[0]), number(c[1]));
    if (c[2].is_null()) {
      EXPECT_FALSE(bmi) << c;
      continue;
    }
    ASSERT_TRUE(bmi) << c;
    // Exact equality means the server must round BMI to the same value the shared file holds.
    EXPECT_EQ(bmi->value, c[2].get<double>()) << c;
    EXPECT_EQ(bmi->category, c[3].get<std::string>()) << c;
    EXPECT_EQ(level_name(bmi->level), c[4].get<std::string>()) << c;
  }
}

TEST(VitalRules, CriticalValuesOfTheSharedCasesInTheirOrder) {
  for (const auto& c : shared_cases()["critical"]) {
    const json& values = c[0];
    json got = json::array();
    // Kinds absent from the case's object look up as nullopt. Results are compared, in order, as
    // [kind, label, value] triples.
    for (const auto& v : critical_vitals([&](const std::string& kind) {
           return values.contains(kind) ? number(values[kind]) : std::nullopt;
         }))
      got.push_back({v.kind, v.label, v.value});
    EXPECT_EQ(got, c[1]) << values;
  }
}

}  // namespace
}  // namespace tulpor::api::doctor
