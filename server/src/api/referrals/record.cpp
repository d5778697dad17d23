/*
 * Reads and writes referrals. select_sql builds one SELECT of the referral's own columns followed
 * by its patient, its doctor and three catalog targets, and read_row walks that result by
 * position, so load_referral and list_referrals share one JSON shape. insert_referral creates a
 * pending referral, and move_status changes the status only from an expected one.
 */
#include "api/referrals/record.h"

#include <array>

#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/dialect.h"

namespace tulpor::api::referrals {

namespace {

using nlohmann::json;

// The referral's own columns, served under their names, in this order.
constexpr std::array<const char*, 27> kColumns = {"id",
                                                  "clinic_id",
                                                  "patient_id",
                                                  "appointment_id",
                                                  "stay_id",
                                                  "doctor_id",
                                                  "referral_kind",
                                                  "urgency",
                                                  "status",
                                                  "target_service_id",
                                                  "target_diagnostic_type_id",
                                                  "target_lab_test_id",
                                                  "target_room_id",
                                                  "target_doctor_id",
                                                  "target_specialty",
                                                  "clinical_indication",
                                                  "notes",
                                                  "received_at",
                                                  "fulfilled_transaction_id",
                                                  "fulfilled_at",
                                                  "fulfilled_by",
                                                  "completed_at",
                                                  "canceled_at",
                                                  "cancel_reason",
                                                  "created_by",
                                                  "created_at",
                                                  "updated_at"};

// Catalog targets: the row's display name and price, from the clinic's rows of that entity.
std::string target_join(const char* alias, const char* column, const char* entity) {
  // alias, column and entity are spliced into the SQL text, and each call here passes literals.
  // The join matches only catalog rows of the referral's clinic and of that entity, so an id that
  // points at another entity yields no target.
  return std::string(" LEFT JOIN catalog_rows ") + alias + " ON " + alias + ".id = r." + column +
         " AND " + alias + ".clinic_id = r.clinic_id AND " + alias + ".entity = '" + entity + "'";
}

std::string select_sql(tulpor::db::Engine engine) {
  // Each catalog row keeps its price inside a JSON data column, which is read per engine through
  // the dialect helper.
  const auto price = [engine](const char* alias) {
    return tulpor::db::dialect::json_member(engine, std::string(alias) + ".data", "price_uzs");
  };
  // The own columns take positions 0 to 26. Patient id, name and phone follow at 27 to 29, doctor
  // id and name at 30 and 31, then id, name and price for the service at 32, the diagnostic type
  // at 35 and the lab test at 38; read_row depends on exactly this order.
  std::string sql = "SELECT ";
  for (const char* col : kColumns)
    sql += std::string("r.") + col + ", ";
  // The doctor's name falls back to the email when full_name is an empty string.
  sql +=
      "p.id, p.full_name, p.phone, u.id, CASE WHEN u.full_name = '' THEN u.email ELSE "
      "u.full_name END, s.id, s.display_name, " +
      price("s") + ", d.id, d.display_name, " + price("d") + ", l.id, l.display_name, " +
      price("l") +
      " FROM referrals r "
      "LEFT JOIN patients p ON p.id = r.patient_id AND p.clinic_id = r.clinic_id "
      "LEFT JOIN users u ON u.id = r.doctor_id" +
      target_join("s", "target_service_id", "services") +
      target_join("d", "target_diagnostic_type_id", "diagnostic-types") +
      target_join("l", "target_lab_test_id", "lab-tests");
  return sql;
}

json nullable_text(const tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
}

// A target is null when its joined id is null, which covers both no target set and no matching
// catalog row; a missing price becomes 0.
json target(const tulpor::db::Statement& s, int col) {
  if (s.column_is_null(col))
    return nullptr;
  return {{"id", s.column_text(col)},
          {"name", s.column_text(col + 1)},
          {"price_uzs", s.column_is_null(col + 2) ? 0 : s.column_int(col + 2)}};
}

json read_row(const tulpor::db::Statement& s) {
  json out = json::object();
  int col = 0;
  // Every own column is served as text or null, whatever its stored type.
  for (const char* name : kColumns)
    out[name] = nullable_text(s, col++);
  out["patient"] = s.column_is_null(col) ? json(nullptr)
                                         : json{{"id", s.column_text(col)},
                                                {"full_name", s.column_text(col + 1)},
                                                {"phone", nullable_text(s, col + 2)}};
  col += 3;
  out["doctor"] = s.column_is_null(col)
                      ? json(nullptr)
                      : json{{"id", s.column_text(col)}, {"full_name", s.column_text(col + 1)}};
  col += 2;
  out["service"] = target(s, col);
  out["diagnostic"] = target(s, col + 3);
  out["lab"] = target(s, col + 6);
  return out;
}

// A key that is missing or holds anything but a string, such as a number or JSON null, counts as
// absent.
std::optional<std::string> text_field(const json& fields, const char* key) {
  const auto it = fields.find(key);
  if (it == fields.end() || !it->is_string())
    return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::optional<json> load_referral(tulpor::db::Connection& c, const std::string& clinic_id,
                                  const std::string& id) {
  // Returns nullopt when the id is not a referral of this clinic.
  auto s = c.prepare(select_sql(c.engine()) + " WHERE r.clinic_id = ?1 AND r.id = ?2");
  s.bind(1, clinic_id).bind(2, id);
  if (!s.step())
    return std::nullopt;
  return read_row(s);
}

json list_referrals(tulpor::db::Connection& c, const std::string& clinic_id, const ListFilter& f) {
  // Each filter is a bound value; an absent one (NULL) lets every row through. Rows of the same
  // millisecond keep their insertion order (rowid).
  auto s = c.prepare(select_sql(c.engine()) +
                     " WHERE r.clinic_id = ?1 AND (CAST(?2 AS TEXT) IS NULL OR r.status = ?2) "
                     "AND (CAST(?3 AS TEXT) IS NULL OR r.referral_kind = ?3) "
                     "AND (CAST(?4 AS TEXT) IS NULL OR r.patient_id = ?4) AND (CAST(?5 AS TEXT) IS "
                     "NULL OR r.doctor_id = ?5) "
                     "AND (CAST(?6 AS TEXT) IS NULL OR r.target_specialty = ?6 COLLATE NOCASE) "
                     "AND (CAST(?7 AS TEXT) IS NULL OR r.target_doctor_id = ?7) "
                     "ORDER BY r.created_at DESC, r.rowid DESC LIMIT ?8");
  s.bind(1, clinic_id);
  s.bind_optional(2, f.status);
  s.bind_optional(3, f.kind);
  s.bind_optional(4, f.patient_id);
  s.bind_optional(5, f.doctor_id);
  s.bind_optional(6, f.specialty);
  s.bind_optional(7, f.target_doctor_id);
  s.bind(8, f.limit);
  json out = json::array();
  while (s.step())
    out.push_back(read_row(s));
  return out;
}

std::string insert_referral(tulpor::db::Connection& c, const std::string& clinic_id,
                            const json& fields, const std::string& doctor_id,
                            const std::string& author_id) {
  const std::string id = tulpor::auth::new_uuid();
  const std::string now = tulpor::auth::iso_now();
  auto s = c.prepare(
      "INSERT INTO referrals (id, clinic_id, patient_id, appointment_id, stay_id, doctor_id, "
      "referral_kind, urgency, status, target_service_id, target_diagnostic_type_id, "
      "target_lab_test_id, target_room_id, target_doctor_id, target_specialty, "
      "clinical_indication, notes, created_by, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, "
      "?5, ?6, ?7, ?8, 'pending', ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?18)");
  // fields.at and get throw when patient_id or referral_kind is missing or not a string, so both
  // must be present as strings; the other fields are optional.
  s.bind(1, id).bind(2, clinic_id).bind(3, fields.at("patient_id").get<std::string>());
  s.bind_optional(4, text_field(fields, "appointment_id"));
  s.bind_optional(5, text_field(fields, "stay_id"));
  s.bind(6, doctor_id).bind(7, fields.at("referral_kind").get<std::string>());
  // Urgency defaults to "routine" when it is absent or not a string, and status is always written
  // as 'pending'.
  s.bind(8, text_field(fields, "urgency").value_or("routine"));
  // These eight keys bind ?9 through ?16 in list order, which must match the column order of the
  // INSERT.
  int index = 9;
  for (const char* key :
       {"target_service_id", "target_diagnostic_type_id", "target_lab_test_id", "target_room_id",
        "target_doctor_id", "target_specialty", "clinical_indication", "notes"})
    s.bind_optional(index++, text_field(fields, key));
  // ?18 fills both created_at and updated_at, so a new referral starts with equal stamps.
  s.bind(17, author_id).bind(18, now);
  s.step();
  return id;
}

std::optional<std::string> status_of(tulpor::db::Connection& c, const std::string& clinic_id,
                                     const std::string& id) {
  // Returns nullopt when the referral is not in this clinic.
  auto s = c.prepare("SELECT status FROM referrals WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic_id).bind(2, id);
  if (!s.step())
    return std::nullopt;
  return s.column_text(0);
}

// Works as a compare-and-set: the row changes only while its status still equals from, so a false
// return means no referral of this clinic with that id was in that status. For example, pending to
// received stamps received_at and received_by and leaves the other stamps as they were.
bool move_status(tulpor::db::Connection& c, const std::string& clinic_id, const std::string& id,
                 const std::string& from, const std::string& to, const std::string& user_id,
                 const std::optional<std::string>& reason) {
  // Each target status stamps its own when and who (and a cancel its reason).
  auto s = c.prepare(
      "UPDATE referrals SET status = ?4, updated_at = ?5, "
      "received_at = CASE WHEN ?4 = 'received' THEN ?5 ELSE received_at END, "
      "received_by = CASE WHEN ?4 = 'received' THEN ?6 ELSE received_by END, "
      "completed_at = CASE WHEN ?4 = 'completed' THEN ?5 ELSE completed_at END, "
      "completed_by = CASE WHEN ?4 = 'completed' THEN ?6 ELSE completed_by END, "
      "canceled_at = CASE WHEN ?4 = 'canceled' THEN ?5 ELSE canceled_at END, "
      "canceled_by = CASE WHEN ?4 = 'canceled' THEN ?6 ELSE canceled_by END, "
      "cancel_reason = CASE WHEN ?4 = 'canceled' THEN ?7 ELSE cancel_reason END "
      "WHERE clinic_id = ?1 AND id = ?2 AND status = ?3");
  s.bind(1, clinic_id).bind(2, id).bind(3, from).bind(4, to).bind(5, tulpor::auth::iso_now());
  s.bind(6, user_id);
  // reason is bound on every call but is written only when the target is canceled.
  s.bind_optional(7, reason);
  s.step();
  return c.changes() == 1;
}

}  // namespace tulpor::api::referrals
