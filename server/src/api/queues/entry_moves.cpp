/*
 * Changes the state of queue rows through conditional UPDATEs. status_of reads an entry's current
 * state. move_entry changes the state only while the row is still in the expected one, and stamps
 * the matching time column. call_first_waiting picks the next waiting entry and calls it in a
 * single statement, returning its id.
 */
#include "api/queues/entry_moves.h"

#include "db/connection.h"

namespace tulpor::api::queues {

std::optional<std::string> status_of(tulpor::db::Connection& c, const std::string& clinic_id,
                                     const std::string& id) {
  auto s = c.prepare("SELECT status FROM queues WHERE clinic_id = ?1 AND id = ?2");
  s.bind(1, clinic_id).bind(2, id);
  if (!s.step())
    return std::nullopt;
  return s.column_text(0);
}

bool move_entry(tulpor::db::Connection& c, const std::string& clinic_id, const std::string& id,
                const std::string& from, const std::string& to, const std::string& now,
                const std::optional<std::string>& skip_reason) {
  // Only the column of the new state gets the time: moving to 'serving' sets accepted_at and
  // updated_at. Moving to 'left' stores ?6 as skip_reason, which may be null; every other move
  // keeps the stored reason.
  auto s = c.prepare(
      "UPDATE queues SET status = ?4, updated_at = ?5, "
      "called_at = CASE WHEN ?4 = 'called' THEN ?5 ELSE called_at END, "
      "accepted_at = CASE WHEN ?4 = 'serving' THEN ?5 ELSE accepted_at END, "
      "completed_at = CASE WHEN ?4 = 'served' THEN ?5 ELSE completed_at END, "
      "left_at = CASE WHEN ?4 = 'left' THEN ?5 ELSE left_at END, "
      "skip_reason = CASE WHEN ?4 = 'left' THEN ?6 ELSE skip_reason END "
      "WHERE clinic_id = ?1 AND id = ?2 AND status = ?3");
  s.bind(1, clinic_id).bind(2, id).bind(3, from).bind(4, to).bind(5, now);
  s.bind_optional(6, skip_reason);
  s.step();
  // Exactly one row must change. If the entry's status is not `from`, or the id belongs to another
  // clinic, no row changes and the result is false.
  return c.changes() == 1;
}

std::optional<std::string> call_first_waiting(tulpor::db::Connection& c,
                                              const std::string& clinic_id, const std::string& date,
                                              const std::optional<std::string>& doctor_id,
                                              const std::string& now) {
  // The choice and the move are one statement, and the outer WHERE checks the state again.
  auto s = c.prepare(
      "UPDATE queues SET status = 'called', called_at = ?4, updated_at = ?4 "
      "WHERE clinic_id = ?1 AND status = 'waiting' AND id = ("
      "  SELECT id FROM queues WHERE clinic_id = ?1 AND queue_date = ?2 AND status = 'waiting' "
      "  AND (CAST(?3 AS TEXT) IS NULL OR doctor_id = ?3) ORDER BY priority DESC, queue_seq ASC "
      "LIMIT 1) "
      "RETURNING id");
  s.bind(1, clinic_id).bind(2, date);
  s.bind_optional(3, doctor_id);
  s.bind(4, now);
  std::optional<std::string> called;
  // RETURNING yields at most one row here; the loop reads the statement to its end.
  while (s.step())
    called = s.column_text(0);
  return called;
}

}  // namespace tulpor::api::queues
