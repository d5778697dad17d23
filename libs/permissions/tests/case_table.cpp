/*
 * Loads the shared case table once, from the path compiled in as TULPOR_PERMISSIONS_CASES; a file
 * that cannot be opened throws std::runtime_error.
 */
#include "case_table.h"

#include <fstream>
#include <stdexcept>

namespace tulpor::permissions::testing {

const nlohmann::json& case_table() {
  static const nlohmann::json table = [] {
    std::ifstream file(TULPOR_PERMISSIONS_CASES);
    if (!file) {
      throw std::runtime_error("cannot open " TULPOR_PERMISSIONS_CASES);
    }
    return nlohmann::json::parse(file);
  }();
  return table;
}

}  // namespace tulpor::permissions::testing
