/*
 * Turns shift_operators rows into the JSON the clinic API returns, and parses, validates and
 * writes operator bodies. Reads share one column list, kColumns, which row_json reads by position,
 * so the two must change together. parse_operator_body collects every field error in BodyFields
 * before done() reports them. It returns OperatorFields, whose nested optionals tell
 * update_operator which columns to leave, set or clear. Every query filters by clinic_id, and the
 * update and archive writes touch only unarchived rows and report success by the change count.
 */
#include "api/shift_operators/record.h"

#include <chrono>

#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "api/shift_operators/pin.h"
#include "auth/crypto.h"
#include "db/connection.h"

namespace tulpor::api::shift_operators {

namespace {

using nlohmann::json;

// pin_hash is not in this list, so no query built on it returns the hash; row_json reads these
// columns by index 0 to 11.
constexpr const char* kColumns =
    "id, full_name, phone, role, color, is_active, sort_order, profile_id, pin_locked_until, "
    "archived_at, created_at, updated_at";

// Columns that may be NULL become JSON null rather than an empty string; is_active becomes a bool
// from the stored integer.
json row_json(const tulpor::db::Statement& s) {
  const auto text_or_null = [&](int i) {
    return s.column_is_null(i) ? json(nullptr) : json(s.column_text(i));
  };
  return {{"id", s.column_text(0)},
          {"full_name", s.column_text(1)},
          {"phone", text_or_null(2)},
          {"role", s.column_text(3)},
          {"color", text_or_null(4)},
          {"is_active", s.column_int(5) != 0},
          {"sort_order", s.column_int(6)},
          {"profile_id", text_or_null(7)},
          {"pin_locked_until", text_or_null(8)},
          {"archived_at", text_or_null(9)},
          {"created_at", s.column_text(10)},
          {"updated_at", s.column_text(11)}};
}

// Exact match against kOperatorRoles, so "Cashier" with a capital is refused.
bool known_role(const std::string& role) {
  for (const char* r : kOperatorRoles)
    if (role == r)
      return true;
  return false;
}

// True when clinic_members has a row for this user in this clinic; used to check profile_id.
bool clinic_member(tulpor::db::Connection& c, const std::string& clinic_id,
                   const std::string& user_id) {
  auto s = c.prepare("SELECT 1 FROM clinic_members WHERE clinic_id = ?1 AND user_id = ?2");
  s.bind(1, clinic_id).bind(2, user_id);
  return s.step();
}

std::string now_text() {
  return iso_utc(std::chrono::system_clock::now());
}

// A present value that is not a string of 4 to 8 digits records a format error against pin. In
// every failing case nullopt means there is no usable PIN.
std::optional<std::string> read_pin(BodyFields& f) {
  const auto given = f.value("pin", true);
  if (!given)
    return std::nullopt;
  if (given->is_string() && valid_pin_format(given->get_ref<const std::string&>()))
    return given->get<std::string>();
  f.fail("pin", "PIN 4 tadan 8 tagacha raqamdan iborat bo‘lishi kerak");
  return std::nullopt;
}

}  // namespace

// The 422 for a bad or missing pin comes from f.done(), so value() is reached with a PIN in hand.
std::string parse_pin_body(const json& body) {
  BodyFields f(body);
  auto pin = read_pin(f);
  f.done();
  return pin.value();
}

// Binding 1 to ?2 turns off the archived filter. Ties in sort_order are broken by name,
// case-insensitively, and then by id, so the order is stable.
json list_operators(tulpor::db::Connection& c, const std::string& clinic_id,
                    bool include_archived) {
  auto s = c.prepare(std::string("SELECT ") + kColumns +
                     " FROM shift_operators WHERE clinic_id = ?1 AND (?2 = 1 OR archived_at IS "
                     "NULL) ORDER BY sort_order, full_name COLLATE NOCASE, id");
  s.bind(1, clinic_id).bind(2, std::int64_t{include_archived ? 1 : 0});
  json out = json::array();
  while (s.step())
    out.push_back(row_json(s));
  return out;
}

// Archived operators are excluded, which is why the routes answer 404 for an id once it is
// archived.
std::optional<json> load_operator(tulpor::db::Connection& c, const std::string& clinic_id,
                                  const std::string& id) {
  auto s = c.prepare(std::string("SELECT ") + kColumns +
                     " FROM shift_operators WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS "
                     "NULL");
  s.bind(1, clinic_id).bind(2, id);
  if (!s.step())
    return std::nullopt;
  return row_json(s);
}

// For updates, only keys present in the body are read, so an absent key leaves its optional empty
// and the column unchanged. A null phone, color or profile_id gives an inner nullopt that clears
// the column. When creating, full_name is read even if absent, so its required check fires.
OperatorFields parse_operator_body(tulpor::db::Connection& c, const std::string& clinic_id,
                                   const json& body, bool creating, std::string* pin) {
  BodyFields f(body);
  OperatorFields out;
  if (creating || f.has("full_name"))
    out.full_name = f.text("full_name", {.required = true, .min = 2, .max = 120});
  if (f.has("phone"))
    out.phone = f.text("phone", {.max = 40});
  if (f.has("role")) {
    out.role = f.text("role", {.required = true});
    if (out.role && !known_role(*out.role))
      f.fail("role",
             "Rol quyidagilardan biri bo‘lishi kerak: cashier, receptionist, manager, admin");
  }
  if (f.has("color")) {
    out.color = f.text("color");
    // **out.color is the text inside both optionals; a cleared color skips the hex check.
    if (*out.color && !is_hex_color(**out.color))
      f.fail("color", "Rang #rrggbb ko‘rinishida bo‘lishi kerak");
  }
  if (f.has("is_active"))
    out.is_active = f.boolean("is_active", true);
  if (f.has("sort_order"))
    out.sort_order =
        f.integer("sort_order", {.required = true, .min = -1'000'000, .max = 1'000'000});
  if (f.has("profile_id")) {
    out.profile_id = f.text("profile_id", {.max = text_limits::kCode});
    // A cleared profile_id skips the membership query.
    if (*out.profile_id && !clinic_member(c, clinic_id, **out.profile_id))
      f.fail("profile_id", "Xodim klinikada topilmadi");
  }
  // The PIN is read only when creating. `pin` may be null, in which case a valid PIN is checked
  // but not handed back.
  if (creating) {
    const auto given = read_pin(f);
    if (given && pin)
      *pin = *given;
  } else if (f.has("pin")) {
    f.fail("pin", "PIN alohida amal bilan yangilanadi");
  }
  f.done();
  return out;
}

// Absent fields take defaults: role cashier, active, sort_order 0, and NULL phone, color and
// profile_id. created_at and updated_at share ?11. full_name.value() expects a body parsed with
// creating set.
std::string insert_operator(tulpor::db::Connection& c, const std::string& clinic_id,
                            const OperatorFields& fields, const std::string& pin_hash) {
  const std::string id = tulpor::auth::new_uuid();
  const std::string now = now_text();
  auto s = c.prepare(
      "INSERT INTO shift_operators (id, clinic_id, full_name, phone, role, color, is_active, "
      "sort_order, profile_id, pin_hash, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11)");
  s.bind(1, id).bind(2, clinic_id).bind(3, fields.full_name.value());
  s.bind_optional(4, fields.phone.value_or(std::nullopt));
  s.bind(5, fields.role.value_or("cashier"));
  s.bind_optional(6, fields.color.value_or(std::nullopt));
  s.bind(7, std::int64_t{fields.is_active.value_or(true) ? 1 : 0});
  s.bind(8, fields.sort_order.value_or(0));
  s.bind_optional(9, fields.profile_id.value_or(std::nullopt));
  s.bind(10, pin_hash).bind(11, now);
  s.step();
  return id;
}

bool update_operator(tulpor::db::Connection& c, const std::string& clinic_id, const std::string& id,
                     const OperatorFields& fields) {
  // Each column keeps its value unless its "given" flag is set.
  auto s = c.prepare(
      "UPDATE shift_operators SET "
      "full_name = CASE WHEN ?3 <> 0 THEN ?4 ELSE full_name END, "
      "phone = CASE WHEN ?5 <> 0 THEN ?6 ELSE phone END, "
      "role = CASE WHEN ?7 <> 0 THEN ?8 ELSE role END, "
      "color = CASE WHEN ?9 <> 0 THEN ?10 ELSE color END, "
      "is_active = CASE WHEN ?11 <> 0 THEN ?12 ELSE is_active END, "
      "sort_order = CASE WHEN ?13 <> 0 THEN ?14 ELSE sort_order END, "
      "profile_id = CASE WHEN ?15 <> 0 THEN ?16 ELSE profile_id END, "
      "updated_at = ?17 "
      "WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL");
  s.bind(1, clinic_id).bind(2, id);
  // Each field binds a flag and a value. A body with only phone: null sets ?5 to 1 and binds NULL
  // to ?6, clearing phone, while the other columns keep their values through their ELSE branches.
  const auto flag = [](bool given) { return std::int64_t{given ? 1 : 0}; };
  s.bind(3, flag(fields.full_name.has_value()));
  s.bind_optional(4, fields.full_name);
  s.bind(5, flag(fields.phone.has_value()));
  s.bind_optional(6, fields.phone.value_or(std::nullopt));
  s.bind(7, flag(fields.role.has_value()));
  s.bind_optional(8, fields.role);
  s.bind(9, flag(fields.color.has_value()));
  s.bind_optional(10, fields.color.value_or(std::nullopt));
  s.bind(11, flag(fields.is_active.has_value()));
  // When is_active is absent, ?11 is 0 and this bound value is never used.
  s.bind(12, flag(fields.is_active.value_or(true)));
  s.bind(13, flag(fields.sort_order.has_value()));
  s.bind(14, fields.sort_order.value_or(0));
  s.bind(15, flag(fields.profile_id.has_value()));
  s.bind_optional(16, fields.profile_id.value_or(std::nullopt));
  s.bind(17, now_text());
  s.step();
  // updated_at is always set, so a body with no fields still changes one row and returns true for
  // an existing operator.
  return c.changes() == 1;
}

// Only the first call changes anything; a second archive finds archived_at set and returns false.
bool archive_operator(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& id) {
  auto s = c.prepare(
      "UPDATE shift_operators SET archived_at = ?3, updated_at = ?3 "
      "WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL");
  s.bind(1, clinic_id).bind(2, id).bind(3, now_text());
  s.step();
  return c.changes() == 1;
}

}  // namespace tulpor::api::shift_operators
