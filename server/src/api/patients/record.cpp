/*
 * Reads, inserts, updates and archives rows of the patients table, always filtered by clinic and
 * skipping archived rows. The kTextFields list sets the order of the text columns: text_columns
 * builds the column list, insert_patient and save_patient number their placeholders in the same
 * order, and load_patient reads the columns back in that order from column 3. Adding a field to
 * that list therefore changes all three statements together. Writes also store two derived
 * columns, phone_digits from both phones and search_name folded from the full name, so both follow
 * every change to the name or the phones.
 */
#include "api/patients/record.h"

#include <array>
#include <cctype>

#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/search_fold.h"

namespace tulpor::api::patients {

namespace {

using nlohmann::json;

// The optional, nullable text fields of the record, in column order.
constexpr std::array<const char*, 16> kTextFields = {
    "first_name", "last_name",       "patronymic",      "dob",
    "gender",     "phone",           "secondary_phone", "email",
    "id_number",  "id_type",         "address",         "city",
    "region",     "referral_source", "referral_notes",  "referral_partner_id"};

// Each name gets a leading ", " so the result can follow a fixed column directly, e.g. "full_name,
// first_name, last_name, …".
std::string text_columns() {
  std::string out;
  for (const char* f : kTextFields)
    out += std::string(", ") + f;
  return out;
}

// A key that is absent or not a string, a number for instance, is stored as NULL instead of
// raising an error.
void bind_text_or_null(tulpor::db::Statement& s, int index, const json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || !it->is_string())
    s.bind_null(index);
  else
    s.bind(index, it->get_ref<const std::string&>());
}

std::string trimmed(const json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || !it->is_string())
    return {};
  const auto& text = it->get_ref<const std::string&>();
  // Spaces, tabs, CR and LF are trimmed at both ends. For example "  Ali \n" becomes "Ali", and a
  // value made only of blanks gives an empty string, which callers skip.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void append_digits(std::string& out, const json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || !it->is_string())
    return;
  std::string digits;
  // The cast to unsigned char matters because std::isdigit is undefined for the negative char
  // values that UTF-8 bytes produce. For example "+998 (90) 123-45-67" keeps "998901234567".
  for (const char ch : it->get_ref<const std::string&>())
    if (std::isdigit(static_cast<unsigned char>(ch)))
      digits += ch;
  // A phone with no digits adds nothing, so no stray separator appears.
  if (digits.empty())
    return;
  if (!out.empty())
    out += ' ';
  out += digits;
}

}  // namespace

// Blank parts are skipped. For example last " Toshmatov", first "Bekzod" and patronymic "" give
// "Toshmatov Bekzod".
std::string compose_full_name(const json& record) {
  std::string out;
  for (const char* key : {"last_name", "first_name", "patronymic"}) {
    const auto part = trimmed(record, key);
    if (part.empty())
      continue;
    if (!out.empty())
      out += ' ';
    out += part;
  }
  return out;
}

// For example phone "90-123" and secondary "91 555" give "90123 91555", and only a secondary "91
// 555" gives "91555".
std::string phone_digits(const json& record) {
  std::string out;
  append_digits(out, record, "phone");
  append_digits(out, record, "secondary_phone");
  return out;
}

std::optional<json> load_patient(tulpor::db::Connection& c, const std::string& clinic_id,
                                 const std::string& id) {
  // Columns 0–2 are fixed, the 16 text fields are 3–18, then tags is 19, loyalty_points 20,
  // created_at 21 and updated_at 22.
  auto s = c.prepare("SELECT id, clinic_id, full_name" + text_columns() +
                     ", tags, loyalty_points, created_at, updated_at FROM patients "
                     "WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL");
  s.bind(1, clinic_id).bind(2, id);
  if (!s.step())
    return std::nullopt;
  json out = {
      {"id", s.column_text(0)}, {"clinic_id", s.column_text(1)}, {"full_name", s.column_text(2)}};
  int col = 3;
  for (const char* f : kTextFields) {
    out[f] = s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
    ++col;
  }
  // Parsing without exceptions turns bad JSON into a non-array value, which is then replaced by an
  // empty list.
  out["tags"] = json::parse(s.column_text(col++), nullptr, false);
  if (!out["tags"].is_array())
    out["tags"] = json::array();
  out["loyalty_points"] = s.column_int(col++);
  out["created_at"] = s.column_text(col++);
  out["updated_at"] = s.column_text(col++);
  return out;
}

std::string insert_patient(tulpor::db::Connection& c, const std::string& clinic_id,
                           const json& fields, const std::string& full_name) {
  const std::string id = tulpor::auth::new_uuid();
  const std::string now = tulpor::auth::iso_now();
  std::string placeholders;
  // The text fields take ?8 to ?23 and search_name takes ?24.
  for (std::size_t i = 0; i < kTextFields.size(); ++i)
    placeholders += ", ?" + std::to_string(i + 8);
  const int search_index = static_cast<int>(kTextFields.size()) + 8;
  auto s = c.prepare(
      "INSERT INTO patients (id, clinic_id, full_name, phone_digits, tags, created_at, "
      "updated_at" +
      text_columns() + ", search_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7" + placeholders + ", ?" +
      std::to_string(search_index) + ")");
  s.bind(1, id).bind(2, clinic_id).bind(3, full_name).bind(4, phone_digits(fields));
  s.bind(5, fields.value("tags", json::array()).dump()).bind(6, now).bind(7, now);
  int index = 8;
  for (const char* f : kTextFields)
    bind_text_or_null(s, index++, fields, f);
  s.bind(search_index, tulpor::db::search_fold(full_name));
  s.step();
  return id;
}

void save_patient(tulpor::db::Connection& c, const std::string& clinic_id, const json& record) {
  std::string sets;
  for (std::size_t i = 0; i < kTextFields.size(); ++i)
    sets += std::string(", ") + kTextFields[i] + " = ?" + std::to_string(i + 7);
  const int search_index = static_cast<int>(kTextFields.size()) + 7;
  auto s = c.prepare(
      "UPDATE patients SET full_name = ?3, phone_digits = ?4, tags = ?5, updated_at = ?6" + sets +
      ", search_name = ?" + std::to_string(search_index) +
      " WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL");
  // at() throws when the record has no full_name or id, so callers pass a whole loaded record.
  const std::string full_name = record.at("full_name").get<std::string>();
  s.bind(1, clinic_id).bind(2, record.at("id").get<std::string>());
  s.bind(3, full_name).bind(4, phone_digits(record));
  s.bind(5, record.value("tags", json::array()).dump()).bind(6, tulpor::auth::iso_now());
  int index = 7;
  for (const char* f : kTextFields)
    bind_text_or_null(s, index++, record, f);
  s.bind(search_index, tulpor::db::search_fold(full_name));
  s.step();
}

bool archive_patient(tulpor::db::Connection& c, const std::string& clinic_id,
                     const std::string& id) {
  // The same ?3 sets both archived_at and updated_at to one instant.
  const std::string now = tulpor::auth::iso_now();
  auto s = c.prepare(
      "UPDATE patients SET archived_at = ?3, updated_at = ?3 "
      "WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL");
  s.bind(1, clinic_id).bind(2, id).bind(3, now);
  s.step();
  // An id that is already archived, absent, or in another clinic matches no row, so zero changes
  // gives false.
  return c.changes() == 1;
}

}  // namespace tulpor::api::patients
