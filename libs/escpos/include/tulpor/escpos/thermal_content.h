#pragma once
// The printout document (`ThermalContent`) the interface describes a receipt with, and its
// parser. Every field is optional; JSON null counts as absent; fields not listed are ignored.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tulpor::escpos {

struct ReceiptLine {
  std::string text;
  std::string align;  // "left", "center", "right"; anything else prints left
  bool bold = false;
  bool double_size = false;  // JSON `double`
};

struct ReceiptItem {
  std::string name;
  double qty = 1;
  double amount = 0;  // the row's total in so'm
};

struct ThermalContent {
  std::optional<std::string> header;
  std::optional<std::string> subheader;
  std::optional<std::string> title;
  std::optional<std::vector<ReceiptLine>> lines;
  std::optional<std::vector<ReceiptItem>> items;
  std::optional<double> total_uzs;
  std::optional<double> paid_uzs;
  std::optional<double> debt_uzs;
  std::optional<std::string> footer;
  std::optional<bool> cut;
};

// Where a document breaks the types: the path of the offending field (for example
// "items[1].name") and the JSON type it should have.
struct ContentError {
  std::string path;
  std::string expected;  // "string", "number", "boolean", "object", "array"
};

// Reads a document. `value` must be a JSON object.
std::variant<ThermalContent, ContentError> parse_thermal_content(const nlohmann::json& value);

}  // namespace tulpor::escpos
