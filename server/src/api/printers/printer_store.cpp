/*
 * Maps thermal_printers rows to JSON records and back. Reads and writes share the column order in
 * kColumns. Every read and update filters on clinic_id and on deleted_at IS NULL, so deleted
 * printers disappear without their rows being removed. Inserting or saving a default printer first
 * clears the default flag of the clinic's other printers with the same purpose, so each purpose
 * keeps a single default.
 */
#include "api/printers/printer_store.h"

#include "auth/crypto.h"
#include "auth/service.h"

namespace tulpor::api::printers {

namespace {

using nlohmann::json;
using tulpor::db::Connection;
using tulpor::db::Statement;

// row_of reads these columns by index 0..17, and bind_fields binds them as ?2..?18 in the same
// order. A change to one must be matched in the others.
constexpr const char* kColumns =
    "id, name, connection_type, ip_address, port, usb_vendor_id, usb_product_id, bt_mac, "
    "bt_name, paper_width_mm, is_default, is_active, location, has_cutter, has_cash_drawer, "
    "purpose, preset_key, encoding";

json row_of(const Statement& s) {
  const auto text = [&](int col) {
    // Nullable text columns become JSON null instead of an empty string, matching what bind_fields
    // turns back into SQL NULL.
    return s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
  };
  return {{"id", s.column_text(0)},
          {"name", s.column_text(1)},
          {"connection_type", s.column_text(2)},
          {"ip_address", text(3)},
          {"port", s.column_int(4)},
          {"usb_vendor_id", text(5)},
          {"usb_product_id", text(6)},
          {"bt_mac", text(7)},
          {"bt_name", text(8)},
          {"paper_width_mm", s.column_int(9)},
          {"is_default", s.column_int(10) != 0},
          {"is_active", s.column_int(11) != 0},
          {"location", text(12)},
          {"has_cutter", s.column_int(13) != 0},
          {"has_cash_drawer", s.column_int(14) != 0},
          {"purpose", s.column_text(15)},
          {"preset_key", text(16)},
          {"encoding", s.column_text(17)}};
}

// Binds the record's fields to ?2..?18 in the order of kColumns after the id.
void bind_fields(Statement& s, const json& r) {
  // r.at throws if a key is absent, so the record must carry every key, as a record built on
  // new_printer_defaults does. SQL NULL is stored for a JSON null.
  const auto text = [&](int at, const char* key) {
    if (r.at(key).is_null())
      s.bind_null(at);
    else
      s.bind(at, r.at(key).get<std::string>());
  };
  const auto flag = [&](int at, const char* key) {
    // Booleans are stored as 0 or 1 integers, and row_of turns nonzero back into true.
    s.bind(at, std::int64_t{r.at(key).get<bool>() ? 1 : 0});
  };
  text(2, "name");
  text(3, "connection_type");
  text(4, "ip_address");
  s.bind(5, r.at("port").get<std::int64_t>());
  text(6, "usb_vendor_id");
  text(7, "usb_product_id");
  text(8, "bt_mac");
  text(9, "bt_name");
  s.bind(10, r.at("paper_width_mm").get<std::int64_t>());
  flag(11, "is_default");
  flag(12, "is_active");
  text(13, "location");
  flag(14, "has_cutter");
  flag(15, "has_cash_drawer");
  text(16, "purpose");
  text(17, "preset_key");
  text(18, "encoding");
}

// Does nothing unless the record is a default. Otherwise it clears the flag on every other live
// printer of the same clinic and purpose: saving printer B as the default receipt printer unsets
// A's flag.
void clear_defaults(Connection& c, const std::string& clinic, const json& record,
                    const std::string& except_id) {
  if (!record.at("is_default").get<bool>())
    return;
  auto s = c.prepare(
      "UPDATE thermal_printers SET is_default = 0, updated_at = ?4 WHERE clinic_id = ?1 AND "
      "purpose = ?2 AND is_default = 1 AND id <> ?3 AND deleted_at IS NULL");
  s.bind(1, clinic).bind(2, record.at("purpose").get<std::string>()).bind(3, except_id);
  s.bind(4, tulpor::auth::iso_now());
  s.step();
}

}  // namespace

json list_printers(Connection& c, const std::string& clinic) {
  // Sorting by name without case, then by id, gives a stable order when two printers share a name.
  auto s = c.prepare(std::string("SELECT ") + kColumns +
                     " FROM thermal_printers WHERE clinic_id = ?1 AND deleted_at IS NULL "
                     "ORDER BY name COLLATE NOCASE, id");
  s.bind(1, clinic);
  json out = json::array();
  while (s.step())
    out.push_back(row_of(s));
  return out;
}

std::optional<json> load_printer(Connection& c, const std::string& clinic, const std::string& id) {
  auto s = c.prepare(std::string("SELECT ") + kColumns +
                     " FROM thermal_printers WHERE clinic_id = ?1 AND id = ?2 AND "
                     "deleted_at IS NULL");
  s.bind(1, clinic).bind(2, id);
  if (!s.step())
    return std::nullopt;
  return row_of(s);
}

std::optional<json> default_printer(Connection& c, const std::string& clinic,
                                    const std::string& purpose) {
  // An inactive default is not returned, so callers see nullopt rather than a switched-off
  // printer.
  auto s = c.prepare(std::string("SELECT ") + kColumns +
                     " FROM thermal_printers WHERE clinic_id = ?1 AND purpose = ?2 AND "
                     "is_default = 1 AND is_active = 1 AND deleted_at IS NULL");
  s.bind(1, clinic).bind(2, purpose);
  if (!s.step())
    return std::nullopt;
  return row_of(s);
}

std::string insert_printer(Connection& c, const std::string& clinic, const std::string& author,
                           const json& record) {
  const std::string id = tulpor::auth::new_uuid();
  // The id is fresh, so the exclusion matches no existing row and every other default of the
  // purpose is cleared.
  clear_defaults(c, clinic, record, id);
  auto s = c.prepare(std::string("INSERT INTO thermal_printers (") + kColumns +
                     ", clinic_id, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                     "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)");
  s.bind(1, id);
  bind_fields(s, record);
  s.bind(19, clinic).bind(20, author);
  s.step();
  return id;
}

void save_printer(Connection& c, const std::string& clinic, const std::string& id,
                  const json& record) {
  // The defaults are cleared before the update, in the same caller transaction, so the flag moves
  // to this printer with the save.
  clear_defaults(c, clinic, record, id);
  auto s = c.prepare(
      "UPDATE thermal_printers SET name = ?2, connection_type = ?3, ip_address = ?4, port = ?5, "
      "usb_vendor_id = ?6, usb_product_id = ?7, bt_mac = ?8, bt_name = ?9, paper_width_mm = ?10, "
      "is_default = ?11, is_active = ?12, location = ?13, has_cutter = ?14, has_cash_drawer = "
      "?15, purpose = ?16, preset_key = ?17, encoding = ?18, updated_at = ?20 WHERE id = ?1 AND "
      "clinic_id = ?19 AND deleted_at IS NULL");
  s.bind(1, id);
  bind_fields(s, record);
  s.bind(19, clinic).bind(20, tulpor::auth::iso_now());
  s.step();
}

bool delete_printer(Connection& c, const std::string& clinic, const std::string& id) {
  // Deleting also drops the default flag and uses one timestamp for deleted_at and updated_at.
  // changes() is 0 for an unknown id, another clinic's printer, or one already deleted.
  auto s = c.prepare(
      "UPDATE thermal_printers SET deleted_at = ?3, is_default = 0, updated_at = ?3 WHERE id = ?1 "
      "AND clinic_id = ?2 AND deleted_at IS NULL");
  s.bind(1, id).bind(2, clinic).bind(3, tulpor::auth::iso_now());
  s.step();
  return c.changes() > 0;
}

}  // namespace tulpor::api::printers
