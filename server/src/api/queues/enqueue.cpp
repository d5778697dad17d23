// POST /queues: puts an existing patient of the clinic in the day's queue with the next ticket.
// Every id of the body must be a row of the caller's clinic; a refusal stores nothing.
#include <algorithm>
#include <array>
#include <initializer_list>

#include "api/appointments/record.h"
#include "api/body_fields.h"
#include "api/middleware.h"
#include "api/queues/entry_record.h"
#include "api/queues/handlers.h"
#include "api/reception/queue_ticket.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::queues {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// The only values accepted for source; any other value is reported against source.
constexpr std::array<std::string_view, 4> kSources = {"reception", "referral", "kiosk", "online"};
// priority must lie between 0 and this value; a missing priority becomes 0.
constexpr std::int64_t kMaxPriority = 10;

bool is_hex_digit(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// "#rgb" or "#rrggbb": the colour is written into the boards' style attributes, so nothing else
// may pass.
bool is_ticket_color(std::string_view text) {
  // Example: "#0af" and "#00aaff" pass, while "00aaff" (no #), "#00aaf" (six characters) and
  // "#0ag" fail.
  if ((text.size() != 4 && text.size() != 7) || text[0] != '#')
    return false;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (!is_hex_digit(text[i]))
      return false;
  return true;
}

// Every field is read and checked before f.done(). Failures for source and ticket_color are
// reported through f.fail, together with the limit checks.
reception::QueueEntry read_request(const json& body) {
  BodyFields f(body);
  reception::QueueEntry e;
  auto patient_id = f.text("patient_id", {.required = true, .max = text_limits::kCode});
  e.doctor_id = f.text("doctor_id", {.max = text_limits::kCode});
  e.service_id = f.text("service_id", {.max = text_limits::kCode});
  e.appointment_id = f.text("appointment_id", {.max = text_limits::kCode});
  e.referral_id = f.text("referral_id", {.max = text_limits::kCode});
  e.priority = f.integer("priority", {.min = 0, .max = kMaxPriority}).value_or(0);
  if (auto source = f.text("source", {.max = 32})) {
    if (std::find(kSources.begin(), kSources.end(), *source) == kSources.end())
      f.fail("source", tulpor::validation::rule_message("enum"));
    else
      e.source = *source;
  }
  // The 32-character limit is checked first; a text within the limit but of the wrong shape fails
  // in the next check.
  e.ticket_color = f.text("ticket_color", {.max = 32});
  if (e.ticket_color && !is_ticket_color(*e.ticket_color))
    f.fail("ticket_color", "Rang #rgb yoki #rrggbb ko‘rinishida bo‘lishi kerak");
  e.notes = f.text("notes", {.max = text_limits::kNote, .lines = true});
  f.done();
  // patient_id was read with required set and is dereferenced only after f.done().
  e.patient_id = *patient_id;
  return e;
}

// The statement with `values` bound as ?1, ?2, ... returns a row.
bool exists(tulpor::db::Connection& c, const char* sql,
            std::initializer_list<std::string_view> values) {
  // Values are bound in list order from 1, so ?1, ?2 and ?3 in the SQL follow the order of the
  // initializer list.
  auto s = c.prepare(sql);
  int index = 1;
  for (const auto value : values)
    s.bind(index++, value);
  // true as soon as a first row exists; any further rows are not read.
  return s.step();
}

// 422 naming each id that is not a row of the caller's clinic (a visit or referral must also be
// the patient's own).
void check_references(tulpor::db::Connection& c, const std::string& clinic,
                      const reception::QueueEntry& e) {
  // Every reference is checked and its error collected, so one 422 can name several fields at
  // once.
  json errors = json::object();
  // An archived patient counts as missing.
  if (!exists(c, "SELECT 1 FROM patients WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS NULL",
              {clinic, e.patient_id}))
    errors["patient_id"] = {"Bemor topilmadi"};
  if (e.doctor_id && !appointments::active_doctor_name(c, clinic, *e.doctor_id))
    errors["doctor_id"] = {"Shifokor topilmadi yoki faol emas"};
  if (e.service_id && !exists(c,
                              "SELECT 1 FROM catalog_rows WHERE clinic_id = ?1 AND id = ?2 "
                              "AND entity = 'services' AND is_archived = 0",
                              {clinic, *e.service_id}))
    errors["service_id"] = {"Xizmat topilmadi yoki arxivlangan"};
  // The appointment and the referral must also match patient_id, so an id that belongs to another
  // patient of the same clinic is refused.
  if (e.appointment_id &&
      !exists(c, "SELECT 1 FROM appointments WHERE clinic_id = ?1 AND id = ?2 AND patient_id = ?3",
              {clinic, *e.appointment_id, e.patient_id}))
    errors["appointment_id"] = {"Bemorning bunday qabuli topilmadi"};
  if (e.referral_id &&
      !exists(c, "SELECT 1 FROM referrals WHERE clinic_id = ?1 AND id = ?2 AND patient_id = ?3",
              {clinic, *e.referral_id, e.patient_id}))
    errors["referral_id"] = {"Bemorning bunday yo‘llanmasi topilmadi"};
  if (!errors.empty())
    throw ApiError::validation(std::move(errors));
}

}  // namespace

Response enqueue(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  // The body is parsed before the write, so a malformed body gets 422 without touching the
  // database.
  reception::QueueEntry entry = read_request(ctx.body);
  entry.clinic_id = clinic;
  entry.created_by = who.user_id;
  const json row = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // The reference checks and the enqueue share one transaction, so a 422 thrown here leaves
    // before commit and nothing is stored.
    check_references(c, clinic, entry);
    const auto ticket = reception::enqueue(c, entry, tulpor::auth::iso_now());
    // Reads back the entry just written in this transaction, to return it with its joined doctor
    // and patient.
    auto made = load_entry(c, clinic, ticket.queue_id);
    tx.commit();
    return *made;
  });
  return Response::json(row, 201);
}

}  // namespace tulpor::api::queues
