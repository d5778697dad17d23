/*
 * Reads and writes clinic-scoped rows of shift_schedules and shift_schedule_assignments, and turns
 * a request body into ScheduleFields. Parsing runs the read_* helpers over one BodyFields, which
 * gathers failures and reports them together at done(). The routes then pass the result to
 * insert_schedule, which needs every field, or to update_schedule, which writes only the fields
 * given. Every query filters by clinic_id, and archived schedules are hidden from load, update,
 * archive and the day listing. Callers reload a row through load_schedule after writing it;
 * row_json builds it by column index in kColumns order.
 */
#include "api/shift_schedules/record.h"

#include <algorithm>
#include <chrono>

#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "auth/crypto.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "http/input_guard.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::shift_schedules {

namespace {

using nlohmann::json;

// row_json reads by position, so this order and its indexes must change together.
constexpr const char* kColumns =
    "id, name_i18n, code, color, start_time, end_time, days_of_week, archived_at, created_at, "
    "updated_at";
// kMaxNameLength caps each trimmed name as counted by utf8_length; kMaxLocales caps the entries of
// the object, empty ones included.
constexpr std::size_t kMaxNameLength = 120;
constexpr std::size_t kMaxLocales = 10;

// json::parse with exceptions off yields a discarded value for bad text, and the fallback is
// returned instead, so one malformed stored row does not fail a listing.
json parsed_or(const std::string& text, json fallback) {
  auto value = json::parse(text, nullptr, false);
  return value.is_discarded() ? fallback : value;
}

json row_json(const tulpor::db::Statement& s) {
  const auto text_or_null = [&](int i) {
    return s.column_is_null(i) ? json(nullptr) : json(s.column_text(i));
  };
  return {{"id", s.column_text(0)},
          {"name_i18n", parsed_or(s.column_text(1), json::object())},
          {"code", text_or_null(2)},
          {"color", text_or_null(3)},
          {"start_time", s.column_text(4)},
          {"end_time", s.column_text(5)},
          {"days_of_week", parsed_or(s.column_text(6), json::array())},
          {"archived_at", text_or_null(7)},
          {"created_at", s.column_text(8)},
          {"updated_at", s.column_text(9)}};
}

// "HH:MM" becomes "HH:MM:00"; nullopt for anything that is not a time of day.
std::optional<std::string> normalized_time(const std::string& text) {
  if (is_time_of_day(text, true))
    return text;
  if (is_time_of_day(text, false))
    return text + ":00";
  return std::nullopt;
}

// For a create the key must be present. For a patch an absent key leaves out empty, so the column
// keeps its value, while a present key must still hold non-empty text no longer than 8.
void read_time(BodyFields& f, const char* key, bool required, std::optional<std::string>& out) {
  if (!required && !f.has(key))
    return;
  const auto text = f.text(key, {.required = true, .max = 8});
  if (!text)
    return;
  // On a bad value out stays nullopt, so the field counts as not given.
  out = normalized_time(*text);
  if (!out)
    f.fail(key, "Vaqt HH:MM yoki HH:MM:SS ko‘rinishida bo‘lishi kerak");
}

// Names are trimmed of spaces, tabs and line breaks and dropped if left empty; the result must
// still hold uz-Latn. {"uz-Latn": " A ", "ru": " "} becomes {"uz-Latn": "A"}, while {"uz-Latn": "
// "} fails. The first bad entry stops the loop, so one message is recorded.
void read_name(BodyFields& f, bool required, ScheduleFields& out) {
  if (!required && !f.has("name_i18n"))
    return;
  const auto value = f.value("name_i18n", true);
  if (!value)
    return;
  if (!value->is_object() || value->size() > kMaxLocales) {
    f.fail("name_i18n", "Nomi til → matn ko‘rinishidagi obyekt bo‘lishi kerak");
    return;
  }
  json names = json::object();
  for (const auto& [locale, name] : value->items()) {
    if (locale.empty() || locale.size() > 16 || !name.is_string()) {
      f.fail("name_i18n", "Nomi til → matn ko‘rinishidagi obyekt bo‘lishi kerak");
      return;
    }
    std::string text = name.get<std::string>();
    // For "  ab " first is 2 and the last non-space index is 3, so substr(2, 2) gives "ab".
    const auto first = text.find_first_not_of(" \t\r\n");
    text = first == std::string::npos
               ? ""
               : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (tulpor::http::has_control_character(text)) {
      f.fail("name_i18n", tulpor::validation::rule_message("control_character"));
      return;
    }
    if (utf8_length(text) > kMaxNameLength) {
      f.fail("name_i18n", "Nomi juda uzun (ko‘pi bilan 120 belgi)");
      return;
    }
    if (!text.empty())
      names[locale] = text;
  }
  if (!names.contains("uz-Latn")) {
    f.fail("name_i18n", "O‘zbekcha nomi majburiy");
    return;
  }
  out.name_i18n = std::move(names);
}

// Any bad element clears days, so it fails with the same message as an empty or non-array value.
// Up to 28 entries are accepted and duplicates collapsed: [5, 1, 5] sorts to [1, 5, 5] and is
// stored as [1, 5].
void read_days(BodyFields& f, bool required, ScheduleFields& out) {
  if (!required && !f.has("days_of_week"))
    return;
  const auto value = f.value("days_of_week", true);
  if (!value)
    return;
  std::vector<int> days;
  const bool list = value->is_array() && !value->empty() && value->size() <= 7 * 4;
  if (list)
    for (const auto& d : *value) {
      // The range is checked on the 64-bit value before get<int>(), so a huge integer is rejected,
      // not narrowed.
      if (!d.is_number_integer() || d.get<std::int64_t>() < 1 || d.get<std::int64_t>() > 7) {
        days.clear();
        break;
      }
      days.push_back(d.get<int>());
    }
  if (days.empty()) {
    f.fail("days_of_week",
           "Kamida bitta kun tanlang: 1 (dushanba) dan 7 (yakshanba) gacha butun sonlar ro‘yxati");
    return;
  }
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  out.days_of_week = std::move(days);
}

std::string now_text() {
  return iso_utc(std::chrono::system_clock::now());
}

// Reads four consecutive columns from first: id, full_name, role and a nullable color;
// schedules_for_date passes 2, list_assignments 5.
json operator_of(const tulpor::db::Statement& s, int first) {
  return {{"id", s.column_text(first)},
          {"full_name", s.column_text(first + 1)},
          {"role", s.column_text(first + 2)},
          {"color", s.column_is_null(first + 3) ? json(nullptr) : json(s.column_text(first + 3))}};
}

}  // namespace

json list_schedules(tulpor::db::Connection& c, const std::string& clinic_id,
                    bool include_archived) {
  // ?2 = 1 lifts the archived filter. Zero-padded HH:MM:SS text sorts chronologically. Among equal
  // start times, a schedule without a uz-Latn name comes first through coalesce to '', and id
  // makes the order repeatable.
  auto s =
      c.prepare(std::string("SELECT ") + kColumns +
                " FROM shift_schedules WHERE clinic_id = ?1 AND (?2 = 1 OR archived_at IS "
                "NULL) ORDER BY start_time, " +
                "coalesce(" + tulpor::db::dialect::json_member(c.engine(), "name_i18n", "uz-Latn") +
                ", ''), id");
  s.bind(1, clinic_id).bind(2, std::int64_t{include_archived ? 1 : 0});
  json out = json::array();
  while (s.step())
    out.push_back(row_json(s));
  return out;
}

std::optional<json> load_schedule(tulpor::db::Connection& c, const std::string& clinic_id,
                                  const std::string& id) {
  auto s = c.prepare(std::string("SELECT ") + kColumns +
                     " FROM shift_schedules WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS "
                     "NULL");
  s.bind(1, clinic_id).bind(2, id);
  if (!s.step())
    return std::nullopt;
  return row_json(s);
}

// All readers run before done(), so several bad fields are reported at once. With creating false
// only keys in the body are set, which lets update_schedule keep the rest.
ScheduleFields parse_schedule_body(const json& body, bool creating) {
  BodyFields f(body);
  ScheduleFields out;
  read_name(f, creating, out);
  // The outer optional says the key was sent; the inner one holds the text, or nothing to clear
  // the column. The hex check below applies only when text was given.
  if (f.has("code"))
    out.code = f.text("code", {.max = 16});
  if (f.has("color")) {
    out.color = f.text("color");
    if (*out.color && !is_hex_color(**out.color))
      f.fail("color", "Rang #rrggbb ko‘rinishida bo‘lishi kerak");
  }
  read_time(f, "start_time", creating, out.start_time);
  read_time(f, "end_time", creating, out.end_time);
  read_days(f, creating, out);
  f.done();
  return out;
}

// Needs a body parsed with creating true: name, times and days are read with value(), which throws
// if one is absent. Absent and cleared code or color both reach bind_optional as nullopt, and
// binding ?9 twice makes created_at equal updated_at.
std::string insert_schedule(tulpor::db::Connection& c, const std::string& clinic_id,
                            const ScheduleFields& fields) {
  const std::string id = tulpor::auth::new_uuid();
  auto s = c.prepare(
      "INSERT INTO shift_schedules (id, clinic_id, name_i18n, code, color, start_time, end_time, "
      "days_of_week, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)");
  s.bind(1, id).bind(2, clinic_id).bind(3, fields.name_i18n.value().dump());
  s.bind_optional(4, fields.code.value_or(std::nullopt));
  s.bind_optional(5, fields.color.value_or(std::nullopt));
  s.bind(6, fields.start_time.value()).bind(7, fields.end_time.value());
  s.bind(8, json(fields.days_of_week.value()).dump()).bind(9, now_text());
  s.step();
  return id;
}

bool update_schedule(tulpor::db::Connection& c, const std::string& clinic_id, const std::string& id,
                     const ScheduleFields& fields) {
  // Each column keeps its value unless its "given" flag is set.
  auto s = c.prepare(
      "UPDATE shift_schedules SET "
      "name_i18n = CASE WHEN ?3 <> 0 THEN ?4 ELSE name_i18n END, "
      "code = CASE WHEN ?5 <> 0 THEN ?6 ELSE code END, "
      "color = CASE WHEN ?7 <> 0 THEN ?8 ELSE color END, "
      "start_time = CASE WHEN ?9 <> 0 THEN ?10 ELSE start_time END, "
      "end_time = CASE WHEN ?11 <> 0 THEN ?12 ELSE end_time END, "
      "days_of_week = CASE WHEN ?13 <> 0 THEN ?14 ELSE days_of_week END, "
      "updated_at = ?15 WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL");
  // Each field binds a 0/1 given flag and a value that the CASE writes only when the flag is set.
  // A cleared code or color has flag 1 and nullopt, which clears the column. A patch with no
  // fields still sets updated_at, so an existing row gives true.
  const auto flag = [](bool given) { return std::int64_t{given ? 1 : 0}; };
  s.bind(1, clinic_id).bind(2, id);
  s.bind(3, flag(fields.name_i18n.has_value()));
  s.bind(4, fields.name_i18n.value_or(json::object()).dump());
  s.bind(5, flag(fields.code.has_value()));
  s.bind_optional(6, fields.code.value_or(std::nullopt));
  s.bind(7, flag(fields.color.has_value()));
  s.bind_optional(8, fields.color.value_or(std::nullopt));
  s.bind(9, flag(fields.start_time.has_value()));
  s.bind(10, fields.start_time.value_or("00:00:00"));
  s.bind(11, flag(fields.end_time.has_value()));
  s.bind(12, fields.end_time.value_or("00:00:00"));
  s.bind(13, flag(fields.days_of_week.has_value()));
  s.bind(14, json(fields.days_of_week.value_or(std::vector<int>{})).dump());
  s.bind(15, now_text());
  s.step();
  return c.changes() == 1;
}

// Only unarchived rows match, so a second archive returns false.
bool archive_schedule(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& id) {
  auto s = c.prepare(
      "UPDATE shift_schedules SET archived_at = ?3, updated_at = ?3 "
      "WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL");
  s.bind(1, clinic_id).bind(2, id).bind(3, now_text());
  s.step();
  return c.changes() == 1;
}

json schedules_for_date(tulpor::db::Connection& c, const std::string& clinic_id,
                        const std::string& ymd) {
  const std::int64_t weekday = iso_weekday(ymd);
  // iso_weekday numbers days the way days_of_week does. Both sides are cast to TEXT so the match
  // holds whatever type the dialect's array values take: weekday 3 keeps a row with [1, 3, 5], not
  // one with [6, 7].
  auto s = c.prepare(
      "SELECT id, name_i18n, code, color, start_time, end_time FROM shift_schedules "
      "WHERE clinic_id = ?1 AND archived_at IS NULL AND EXISTS (SELECT 1 FROM " +
      tulpor::db::dialect::json_array_values(c.engine(), "shift_schedules.days_of_week", "d") +
      " WHERE CAST(d.value AS TEXT) = CAST(?2 AS TEXT)) ORDER BY start_time, " + "coalesce(" +
      tulpor::db::dialect::json_member(c.engine(), "name_i18n", "uz-Latn") + ", ''), id");
  s.bind(1, clinic_id).bind(2, weekday);
  json out = json::array();
  while (s.step())
    out.push_back({{"id", s.column_text(0)},
                   {"name_i18n", parsed_or(s.column_text(1), json::object())},
                   {"code", s.column_is_null(2) ? json(nullptr) : json(s.column_text(2))},
                   {"color", s.column_is_null(3) ? json(nullptr) : json(s.column_text(3))},
                   {"start_time", s.column_text(4)},
                   {"end_time", s.column_text(5)},
                   {"operators", json::array()}});

  // Reads the active operators of every assignment in the clinic; rows for schedules not in out
  // match nothing below. The ORDER BY carries into each schedule's list, so primary operators come
  // first.
  auto ops = c.prepare(
      "SELECT a.schedule_id, a.is_primary, o.id, o.full_name, o.role, o.color "
      "FROM shift_schedule_assignments a JOIN shift_operators o "
      "ON o.id = a.operator_id AND o.clinic_id = a.clinic_id "
      "WHERE a.clinic_id = ?1 AND o.archived_at IS NULL AND o.is_active = 1 "
      "ORDER BY a.is_primary DESC, o.sort_order, o.full_name COLLATE NOCASE, o.id");
  ops.bind(1, clinic_id);
  while (ops.step()) {
    const std::string schedule = ops.column_text(0);
    for (auto& item : out)
      if (item["id"] == schedule)
        item["operators"].push_back(
            {{"operator", operator_of(ops, 2)}, {"is_primary", ops.column_int(1) != 0}});
  }
  return out;
}

json list_assignments(tulpor::db::Connection& c, const std::string& clinic_id,
                      const std::string& schedule_id) {
  auto s = c.prepare(
      "SELECT a.id, a.schedule_id, a.operator_id, a.is_primary, a.created_at, o.id, o.full_name, "
      "o.role, o.color, o.is_active, o.archived_at FROM shift_schedule_assignments a "
      "JOIN shift_operators o ON o.id = a.operator_id AND o.clinic_id = a.clinic_id "
      "WHERE a.clinic_id = ?1 AND a.schedule_id = ?2 "
      "ORDER BY a.is_primary DESC, o.sort_order, o.full_name COLLATE NOCASE, a.id");
  s.bind(1, clinic_id).bind(2, schedule_id);
  json out = json::array();
  while (s.step()) {
    // Unlike schedules_for_date, this list keeps inactive and archived operators, so both states
    // are added to the operator object.
    json op = operator_of(s, 5);
    op["is_active"] = s.column_int(9) != 0;
    op["archived_at"] = s.column_is_null(10) ? json(nullptr) : json(s.column_text(10));
    out.push_back({{"id", s.column_text(0)},
                   {"schedule_id", s.column_text(1)},
                   {"operator_id", s.column_text(2)},
                   {"is_primary", s.column_int(3) != 0},
                   {"created_at", s.column_text(4)},
                   {"operator", std::move(op)}});
  }
  return out;
}

std::optional<json> load_assignment(tulpor::db::Connection& c, const std::string& clinic_id,
                                    const std::string& id) {
  auto s = c.prepare(
      "SELECT id, schedule_id, operator_id, is_primary, created_at FROM "
      "shift_schedule_assignments WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic_id).bind(2, id);
  if (!s.step())
    return std::nullopt;
  return json{{"id", s.column_text(0)},
              {"schedule_id", s.column_text(1)},
              {"operator_id", s.column_text(2)},
              {"is_primary", s.column_int(3) != 0},
              {"created_at", s.column_text(4)}};
}

// A repeated call returns the existing id with created false and rewrites is_primary only when it
// is given. A new row gets a fresh id, and is_primary stays false unless true was passed.
AssignResult assign_operator(tulpor::db::Connection& c, const std::string& clinic_id,
                             const std::string& schedule_id, const std::string& operator_id,
                             std::optional<bool> is_primary) {
  auto existing = c.prepare(
      "SELECT id FROM shift_schedule_assignments "
      "WHERE clinic_id = ?1 AND schedule_id = ?2 AND operator_id = ?3");
  existing.bind(1, clinic_id).bind(2, schedule_id).bind(3, operator_id);
  if (existing.step()) {
    AssignResult out{existing.column_text(0), false};
    if (is_primary) {
      auto s = c.prepare(
          "UPDATE shift_schedule_assignments SET is_primary = ?3 WHERE clinic_id = ?1 AND id = "
          "?2");
      s.bind(1, clinic_id).bind(2, out.id).bind(3, std::int64_t{*is_primary ? 1 : 0});
      s.step();
    }
    return out;
  }
  AssignResult out{tulpor::auth::new_uuid(), true};
  auto s = c.prepare(
      "INSERT INTO shift_schedule_assignments (id, clinic_id, schedule_id, operator_id, "
      "is_primary, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  s.bind(1, out.id).bind(2, clinic_id).bind(3, schedule_id).bind(4, operator_id);
  s.bind(5, std::int64_t{is_primary.value_or(false) ? 1 : 0}).bind(6, now_text());
  s.step();
  return out;
}

// Matches on clinic and assignment id alone, without looking at the schedule.
bool remove_assignment(tulpor::db::Connection& c, const std::string& clinic_id,
                       const std::string& id) {
  auto s = c.prepare("DELETE FROM shift_schedule_assignments WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic_id).bind(2, id);
  s.step();
  return c.changes() == 1;
}

}  // namespace tulpor::api::shift_schedules
