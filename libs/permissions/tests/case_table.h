#pragma once
// effective-cases.json, the table of cases the TypeScript module runs too.

#include <nlohmann/json.hpp>

namespace tulpor::permissions::testing {

const nlohmann::json& case_table();

}  // namespace tulpor::permissions::testing
