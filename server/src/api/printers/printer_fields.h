#pragma once
// The fields of a thermal printer body (create and update): types, enums, the LAN address and
// port, USB ids and the Bluetooth address, each refusal a 422 naming the field in Uzbek.

#include <nlohmann/json.hpp>
#include <string_view>

namespace tulpor::api::printers {

// A new printer's record before its body is applied: LAN, port 9100, 80 mm, receipt, CP1251,
// active, not default, no cutter, no drawer.
nlohmann::json new_printer_defaults();

// `base` with the body's fields applied and checked, the record as it will be stored (without
// id). On create `base` is new_printer_defaults() and `name` and `connection_type` are required.
nlohmann::json apply_printer_body(const nlohmann::json& body, nlohmann::json base, bool creating);

// An IPv4 address in dotted form, or a host name of letters, digits, "-" and ".".
bool is_printer_host(std::string_view text);

}  // namespace tulpor::api::printers
