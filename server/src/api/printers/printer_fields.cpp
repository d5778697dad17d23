/*
 * Checks thermal-printer bodies and merges them into a record. apply_printer_body works on its own
 * copy of the base record. Each field present in the body is checked through BodyFields and
 * written into the copy; absent fields keep the base value. Refusals are collected per key until
 * f.done(). Small helpers check hosts, IPv4 addresses, MAC addresses and hex USB ids. The rule
 * that a LAN printer needs an address is checked on the merged record, not just the body.
 */
#include "api/printers/printer_fields.h"

#include <array>
#include <cctype>
#include <string>

#include "api/body_fields.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::printers {

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 3> kConnections = {"lan", "usb", "bluetooth"};
constexpr std::array<std::string_view, 4> kPurposes = {"receipt", "queue", "report", "label"};
constexpr std::array<std::string_view, 3> kEncodings = {"CP1251", "UTF-8", "CP866"};

// Requires exactly count hex digits in either case. For count 4, "04b8" passes, while "4b8" and
// "04b8a" fail.
bool hex_digits(std::string_view text, std::size_t count) {
  if (text.size() != count)
    return false;
  for (const char ch : text)
    if (!std::isxdigit(static_cast<unsigned char>(ch)))
      return false;
  return true;
}

// "AA:BB:CC:DD:EE:FF" (either case, ":" or "-").
bool is_mac_address(std::string_view text) {
  // 17 characters are six hex pairs plus five separators. The separators sit at positions 2, 5, 8,
  // 11 and 14, and mixing ':' with '-' is accepted.
  if (text.size() != 17)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i % 3 == 2) {
      if (text[i] != ':' && text[i] != '-')
        return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  return true;
}

bool is_ipv4(std::string_view text) {
  int parts = 0;
  std::size_t i = 0;
  while (i <= text.size()) {
    const std::size_t end = std::min(text.find('.', i), text.size());
    const std::string_view part = text.substr(i, end - i);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0'))
      return false;
    int value = 0;
    for (const char ch : part) {
      if (ch < '0' || ch > '9')
        return false;
      value = value * 10 + (ch - '0');
    }
    if (value > 255)
      return false;
    ++parts;
    i = end + 1;
  }
  return parts == 4;
}

// One of `allowed`, else the enum refusal; absent keeps `current`.
template <std::size_t N>
void enum_field(BodyFields& f, json& record, const char* key,
                const std::array<std::string_view, N>& allowed, bool required) {
  // A missing required key is reported by f.text itself. A missing optional key returns nullopt
  // and leaves the record unchanged.
  const auto text = f.text(key, {.required = required});
  if (!text)
    return;
  for (const std::string_view a : allowed) {
    if (*text == a) {
      record[key] = *text;
      return;
    }
  }
  f.fail(key, tulpor::validation::rule_message("enum"));
}

// A text that may be cleared with null or blank; absent keeps the current value.
void nullable_text(BodyFields& f, json& record, const char* key, std::size_t max) {
  // The has() test keeps an absent key from clearing the value. The failed() test keeps a too-long
  // text from overwriting it. A null or blank value, for which text is nullopt, stores null.
  if (!f.has(key))
    return;
  const auto text = f.text(key, {.max = max});
  if (f.failed(key))
    return;
  record[key] = text ? json(*text) : json(nullptr);
}

void flag(BodyFields& f, json& record, const char* key) {
  if (const auto value = f.boolean(key))
    record[key] = *value;
}

}  // namespace

bool is_printer_host(std::string_view text) {
  if (text.empty() || text.size() > 253)
    return false;
  // Only letters and '-' make a name non-numeric. "1.2.3" is therefore judged as IPv4 and refused,
  // not taken as a host name.
  bool all_numeric = true;
  for (const char ch : text) {
    const bool ok = std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '.';
    if (!ok)
      return false;
    if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '-')
      all_numeric = false;
  }
  // Digits and dots only must be a real IPv4 address (so "192.168.1.300" is refused).
  if (all_numeric)
    return is_ipv4(text);
  // Host names may not start with '.' or '-', end with '.', or contain an empty label such as
  // "a..b".
  if (text.front() == '.' || text.back() == '.' || text.front() == '-' ||
      text.find("..") != std::string_view::npos)
    return false;
  return true;
}

json new_printer_defaults() {
  return {{"name", ""},
          {"connection_type", "lan"},
          {"ip_address", nullptr},
          {"port", 9100},
          {"usb_vendor_id", nullptr},
          {"usb_product_id", nullptr},
          {"bt_mac", nullptr},
          {"bt_name", nullptr},
          {"paper_width_mm", 80},
          {"is_default", false},
          {"is_active", true},
          {"location", nullptr},
          {"has_cutter", false},
          {"has_cash_drawer", false},
          {"purpose", "receipt"},
          {"preset_key", nullptr},
          {"encoding", "CP1251"}};
}

json apply_printer_body(const json& body, json record, bool creating) {
  BodyFields f(body);
  // name is also required when an update sends the key, so an update cannot set it to null or
  // blank.
  if (const auto name = f.text("name", {.required = creating || f.has("name"), .max = 100}))
    record["name"] = *name;
  enum_field(f, record, "connection_type", kConnections, creating);
  enum_field(f, record, "purpose", kPurposes, false);
  enum_field(f, record, "encoding", kEncodings, false);

  // A null or blank value clears the address. A malformed host is refused with an example, and the
  // record keeps its old value.
  if (f.has("ip_address")) {
    const auto ip = f.text("ip_address", {.max = 253});
    if (ip && !is_printer_host(*ip))
      f.fail("ip_address", "IP manzil yoki tarmoq nomi noto'g'ri (masalan: 192.168.1.100)");
    else if (!f.failed("ip_address"))
      record["ip_address"] = ip ? json(*ip) : json(nullptr);
  }
  // A null port is ignored rather than refused, and the current port is kept.
  if (f.has("port") && !f.is_null("port")) {
    if (const auto port = f.integer("port", {.min = 1, .max = 65535}))
      record["port"] = *port;
  }
  for (const char* key : {"usb_vendor_id", "usb_product_id"}) {
    if (!f.has(key))
      continue;
    // The max of 4 keeps long input out, and hex_digits then requires exactly four hex digits.
    // Null or blank clears the id.
    const auto id = f.text(key, {.max = 4});
    if (id && !hex_digits(*id, 4))
      f.fail(key, "To'rtta o'n oltilik raqam bo'lishi kerak (masalan: 04b8)");
    else if (!f.failed(key))
      record[key] = id ? json(*id) : json(nullptr);
  }
  if (f.has("bt_mac")) {
    const auto mac = f.text("bt_mac", {.max = 17});
    if (mac && !is_mac_address(*mac))
      f.fail("bt_mac", "MAC manzil AA:BB:CC:DD:EE:FF ko'rinishida bo'lishi kerak");
    else if (!f.failed("bt_mac"))
      record["bt_mac"] = mac ? json(*mac) : json(nullptr);
  }
  nullable_text(f, record, "bt_name", 100);
  nullable_text(f, record, "location", 200);
  nullable_text(f, record, "preset_key", 100);

  // Only 58 and 80 are accepted. Any other number is refused and the current width is kept.
  if (const auto width = f.integer("paper_width_mm")) {
    if (*width == 58 || *width == 80)
      record["paper_width_mm"] = *width;
    else
      f.fail("paper_width_mm", "Qog'oz kengligi 58 yoki 80 mm bo'lishi kerak");
  }
  for (const char* key : {"is_default", "is_active", "has_cutter", "has_cash_drawer"})
    flag(f, record, key);

  // A network printer needs its address (checked on the record as it will be stored, so an
  // update that switches to LAN without one is refused too).
  if (record["connection_type"] == "lan" && record["ip_address"].is_null() &&
      !f.failed("ip_address") && !f.failed("connection_type"))
    f.fail("ip_address", "LAN printer uchun IP manzil kiritilishi shart");
  // By this point every field has been checked, including the cross-field LAN address rule, so any
  // refusal collected so far can be reported.
  f.done();
  return record;
}

}  // namespace tulpor::api::printers
