/*
 * Reads queue rows into the JSON the clinic API returns. Each query starts from the shared kSelect
 * with its two left joins, and read_row reads the columns by position. The select list and the
 * column numbers in read_row must therefore change together. load_entry fetches one entry,
 * list_entries the filtered day in serving order, and count_in_line only a count.
 */
#include "api/queues/entry_record.h"

#include <cstdint>
#include <limits>

#include "db/connection.h"

namespace tulpor::api::queues {

namespace {

using nlohmann::json;

constexpr const char* kSelect =
    "SELECT q.id, q.queue_date, q.ticket_no, q.ticket_code, q.ticket_color, q.status, "
    "q.priority, q.doctor_id, u.id, coalesce(nullif(u.full_name, ''), u.email), q.patient_id, "
    "p.id, p.full_name, q.service_id, q.appointment_id, q.referral_id, q.source, q.queue_seq, "
    "q.joined_at, q.called_at, q.accepted_at, q.completed_at, q.left_at, q.skip_reason, q.notes "
    "FROM queues q LEFT JOIN users u ON u.id = q.doctor_id "
    "LEFT JOIN patients p ON p.id = q.patient_id AND p.clinic_id = q.clinic_id ";

constexpr const char* kServingOrder = " ORDER BY q.priority DESC, q.queue_seq ASC";

json text_or_null(const tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
}

// A null id column means the join found no row, and the result is null; otherwise the name comes
// from the next column.
json person(const tulpor::db::Statement& s, int col) {
  if (s.column_is_null(col))
    return nullptr;
  return {{"id", s.column_text(col)}, {"full_name", s.column_text(col + 1)}};
}

json read_row(const tulpor::db::Statement& s) {
  json out = {{"id", s.column_text(0)},
              {"queue_date", s.column_text(1)},
              {"ticket_no", text_or_null(s, 2)},
              {"ticket_code", text_or_null(s, 3)},
              {"ticket_color", text_or_null(s, 4)},
              {"status", s.column_text(5)},
              {"priority", s.column_int(6)},
              {"doctor_id", text_or_null(s, 7)},
              {"doctor", person(s, 8)},
              {"patient_id", text_or_null(s, 10)},
              {"patient", person(s, 11)},
              {"service_id", text_or_null(s, 13)},
              {"appointment_id", text_or_null(s, 14)},
              {"referral_id", text_or_null(s, 15)},
              {"source", s.column_text(16)},
              {"queue_seq", s.column_is_null(17) ? json(nullptr) : json(s.column_int(17))}};
  // The seven names take columns 18 through 24 in select order.
  int col = 18;
  for (const char* name :
       {"joined_at", "called_at", "accepted_at", "completed_at", "left_at", "skip_reason", "notes"})
    out[name] = text_or_null(s, col++);
  return out;
}

}  // namespace

std::optional<json> load_entry(tulpor::db::Connection& c, const std::string& clinic_id,
                               const std::string& id) {
  auto s = c.prepare(std::string(kSelect) + "WHERE q.clinic_id = ?1 AND q.id = ?2");
  s.bind(1, clinic_id).bind(2, id);
  if (!s.step())
    return std::nullopt;
  return read_row(s);
}

json list_entries(tulpor::db::Connection& c, const std::string& clinic_id,
                  const DayFilter& filter) {
  // An absent filter (NULL) lets every row through; without a limit, the largest LIMIT both
  // engines take (a negative one is refused by PostgreSQL).
  auto s = c.prepare(std::string(kSelect) +
                     "WHERE q.clinic_id = ?1 AND q.queue_date = ?2 "
                     "AND (CAST(?3 AS TEXT) IS NULL OR q.status = ?3) AND (CAST(?4 AS TEXT) IS "
                     "NULL OR q.doctor_id = ?4)" +
                     kServingOrder + " LIMIT ?5");
  s.bind(1, clinic_id).bind(2, filter.date);
  // An absent status or doctor is bound as NULL, which the CAST(... AS TEXT) IS NULL test lets
  // through.
  s.bind_optional(3, filter.status);
  s.bind_optional(4, filter.doctor_id);
  s.bind(5, filter.limit.value_or(std::numeric_limits<std::int64_t>::max()));
  json out = json::array();
  while (s.step())
    out.push_back(read_row(s));
  return out;
}

std::int64_t count_in_line(tulpor::db::Connection& c, const std::string& clinic_id,
                           const std::string& date) {
  auto s = c.prepare(
      "SELECT count(*) FROM queues WHERE clinic_id = ?1 AND queue_date = ?2 "
      "AND status IN ('waiting', 'called', 'serving')");
  s.bind(1, clinic_id).bind(2, date);
  s.step();
  return s.column_int(0);
}

}  // namespace tulpor::api::queues
