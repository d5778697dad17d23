/*
 * Issues queue tickets. enqueue takes the clinic's calendar day, draws the next sequence from
 * next_seq, formats it with ticket_number and inserts a waiting queue row carrying those numbers.
 */
#include "api/reception/queue_ticket.h"

#include "api/clinic/clinic_day.h"
#include "auth/crypto.h"
#include "db/connection.h"

namespace tulpor::api::reception {

namespace {

std::int64_t next_seq(tulpor::db::Connection& c, const std::string& clinic,
                      const std::string& day) {
  // One upsert both creates the day's counter at 1 and raises an existing one, and RETURNING hands
  // back the value it wrote, so no separate read can see a stale count.
  auto s = c.prepare(
      "INSERT INTO queue_day_counters (clinic_id, queue_date, last_seq) VALUES (?1, ?2, 1) "
      "ON CONFLICT (clinic_id, queue_date) DO UPDATE SET last_seq = queue_day_counters.last_seq + "
      "1 "
      "RETURNING last_seq");
  s.bind(1, clinic).bind(2, day);
  s.step();
  return s.column_int(0);
}

}  // namespace

std::string ticket_number(std::int64_t seq) {
  std::string digits = std::to_string(seq);
  // Pads only up to three digits: 7 becomes "007", 42 becomes "042", and 1000 stays "1000".
  if (digits.size() < 3)
    digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

IssuedTicket enqueue(tulpor::db::Connection& c, const QueueEntry& entry, const std::string& now) {
  IssuedTicket t;
  t.queue_id = tulpor::auth::new_uuid();
  t.queue_date = clinic_today(c, entry.clinic_id);
  t.queue_seq = next_seq(c, entry.clinic_id, t.queue_date);
  t.ticket_no = ticket_number(t.queue_seq);
  t.ticket_code = "N-" + t.ticket_no;
  // The same time, ?15, fills both joined_at and updated_at.
  auto s = c.prepare(
      "INSERT INTO queues (id, clinic_id, queue_date, patient_id, doctor_id, service_id, "
      "appointment_id, referral_id, source, ticket_no, ticket_code, ticket_color, queue_seq, "
      "priority, status, joined_at, notes, created_by, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, "
      "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 'waiting', ?15, ?16, ?17, ?15)");
  s.bind(1, t.queue_id).bind(2, entry.clinic_id).bind(3, t.queue_date).bind(4, entry.patient_id);
  s.bind_optional(5, entry.doctor_id);
  s.bind_optional(6, entry.service_id);
  s.bind_optional(7, entry.appointment_id);
  s.bind_optional(8, entry.referral_id);
  s.bind(9, entry.source).bind(10, t.ticket_no).bind(11, t.ticket_code);
  s.bind_optional(12, entry.ticket_color);
  s.bind(13, t.queue_seq).bind(14, entry.priority).bind(15, now);
  s.bind_optional(16, entry.notes);
  s.bind_optional(17, entry.created_by);
  s.step();
  return t;
}

}  // namespace tulpor::api::reception
