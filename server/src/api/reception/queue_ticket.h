#pragma once
// Queue entries of the clinic's day and their tickets. Ticket and sequence numbers come from
// queue_day_counters, raised inside the caller's write transaction, so two checkouts never get
// the same number and a rolled-back checkout gives its number back.
//
// queue_seq counts the clinic's entries of the day from 1; ticket_no is that number zero-padded
// to three digits ("001", "042", then "1000" and on); ticket_code is "N-" + ticket_no.

#include <cstdint>
#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::reception {

struct QueueEntry {
  std::string clinic_id;
  std::string patient_id;
  std::optional<std::string> doctor_id;
  std::optional<std::string> service_id;
  std::optional<std::string> appointment_id;
  std::optional<std::string> referral_id;
  std::string source = "reception";
  std::int64_t priority = 0;  // above 0: served before the others of the day
  std::optional<std::string> ticket_color;
  std::optional<std::string> notes;
  std::optional<std::string> created_by;
};

struct IssuedTicket {
  std::string queue_id;
  std::string queue_date;
  std::int64_t queue_seq = 0;
  std::string ticket_no;
  std::string ticket_code;
};

// "001" for 1.
std::string ticket_number(std::int64_t seq);

// Inserts a waiting entry on the clinic's calendar day with the next number of that day.
IssuedTicket enqueue(tulpor::db::Connection& c, const QueueEntry& entry, const std::string& now);

}  // namespace tulpor::api::reception
