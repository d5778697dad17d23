/*
 * Reads a JSON object into a ThermalContent one field at a time. Each field helper treats a
 * missing key and JSON null alike, as absent. A present value of the wrong type throws a Refusal
 * that carries the dotted path. Array fields go through array_field, which checks that each
 * element is an object and passes it, with an indexed path, to read_line or read_item.
 * parse_thermal_content catches the first Refusal and returns it as the ContentError, so parsing
 * stops at the first bad field.
 */
#include "tulpor/escpos/thermal_content.h"

#include <string_view>

namespace tulpor::escpos {

namespace {

using nlohmann::json;

// Thrown inside the parser only; parse_thermal_content turns it into a ContentError.
struct Refusal {
  ContentError error;
};

// Returns a pointer into `object`, or nullptr when the key is missing or holds null, so every
// caller handles both the same way.
const json* field(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null())
    return nullptr;
  return &*it;
}

// Top-level fields pass an empty base, so their path is the bare name; join("items[1]", "name")
// gives "items[1].name".
std::string join(std::string_view base, std::string_view name) {
  return std::string(base) + (base.empty() ? "" : ".") + std::string(name);
}

std::optional<std::string> string_field(const json& o, const char* name, std::string_view at) {
  const json* v = field(o, name);
  if (v == nullptr)
    return std::nullopt;
  if (!v->is_string())
    throw Refusal{{join(at, name), "string"}};
  return v->get<std::string>();
}

// is_number accepts integer, unsigned and floating JSON numbers alike; all three are read as
// double.
std::optional<double> number_field(const json& o, const char* name, std::string_view at) {
  const json* v = field(o, name);
  if (v == nullptr)
    return std::nullopt;
  if (!v->is_number())
    throw Refusal{{join(at, name), "number"}};
  return v->get<double>();
}

std::optional<bool> boolean_field(const json& o, const char* name, std::string_view at) {
  const json* v = field(o, name);
  if (v == nullptr)
    return std::nullopt;
  if (!v->is_boolean())
    throw Refusal{{join(at, name), "boolean"}};
  return v->get<bool>();
}

// A missing or null required field reports the same "string" error as a wrong type.
std::string required_string(const json& o, const char* name, std::string_view at) {
  auto s = string_field(o, name, at);
  if (!s)
    throw Refusal{{join(at, name), "string"}};
  return std::move(*s);
}

// The elements of an array field, each checked to be an object; `read` builds one entry.
template <typename T, typename Read>
std::optional<std::vector<T>> array_field(const json& o, const char* name, Read read) {
  const json* v = field(o, name);
  if (v == nullptr)
    return std::nullopt;
  // The path is the bare name because array_field is called only for top-level fields here.
  if (!v->is_array())
    throw Refusal{{name, "array"}};
  std::vector<T> out;
  out.reserve(v->size());
  for (std::size_t i = 0; i < v->size(); ++i) {
    // For example "lines[0]"; read passes it on, so an error inside an element reads
    // "lines[0].text".
    const std::string at = std::string(name) + "[" + std::to_string(i) + "]";
    const json& element = (*v)[i];
    if (!element.is_object())
      throw Refusal{{at, "object"}};
    // If read throws, the partly built vector is dropped along with the whole document.
    out.push_back(read(element, at));
  }
  return out;
}

ReceiptLine read_line(const json& o, const std::string& at) {
  ReceiptLine line;
  line.text = required_string(o, "text", at);
  // Any string is kept as given; the renderer prints unknown alignments as left.
  line.align = string_field(o, "align", at).value_or("left");
  line.bold = boolean_field(o, "bold", at).value_or(false);
  line.double_size = boolean_field(o, "double", at).value_or(false);
  return line;
}

ReceiptItem read_item(const json& o, const std::string& at) {
  ReceiptItem item;
  item.name = required_string(o, "name", at);
  // Defaults match the struct's own: quantity 1, amount 0.
  item.qty = number_field(o, "qty", at).value_or(1);
  item.amount = number_field(o, "amount", at).value_or(0);
  return item;
}

}  // namespace

std::variant<ThermalContent, ContentError> parse_thermal_content(const json& value) {
  // A non-object has no field to blame, so the path is empty.
  if (!value.is_object())
    return ContentError{"", "object"};
  try {
    ThermalContent c;
    // Fields are read in this fixed order, so when several are wrong the one reported is the first
    // in this sequence.
    c.header = string_field(value, "header", "");
    c.subheader = string_field(value, "subheader", "");
    c.title = string_field(value, "title", "");
    c.lines = array_field<ReceiptLine>(value, "lines", read_line);
    c.items = array_field<ReceiptItem>(value, "items", read_item);
    c.total_uzs = number_field(value, "total_uzs", "");
    c.paid_uzs = number_field(value, "paid_uzs", "");
    c.debt_uzs = number_field(value, "debt_uzs", "");
    c.footer = string_field(value, "footer", "");
    c.cut = boolean_field(value, "cut", "");
    return c;
  } catch (const Refusal& r) {
    return r.error;
  }
}

}  // namespace tulpor::escpos
