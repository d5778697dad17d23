/*
 * Stores and lists the staff_notifications rows addressed to a clinic's administrators, and writes
 * audit events through the audit module. Both writers use the caller's connection and open no
 * transaction here. The reader maps each row to a JSON object, keeping absent optional texts as
 * null.
 */
#include "api/notifications/store.h"

#include <chrono>

#include "api/clinic/clinic_day.h"
#include "audit/audit.h"
#include "auth/crypto.h"
#include "db/connection.h"

namespace tulpor::api::notifications {

namespace {

using nlohmann::json;

std::string now_iso() {
  return tulpor::api::iso_utc(std::chrono::system_clock::now());
}

void bind_optional(tulpor::db::Statement& s, int index, const std::optional<std::string>& v) {
  // An absent optional text is stored as SQL NULL, which the reader turns back into JSON null.
  v ? s.bind(index, *v) : s.bind_null(index);
}

}  // namespace

void notify_administrators(tulpor::db::Connection& c, const std::string& clinic_id,
                           const Notice& notice) {
  auto s = c.prepare(
      "INSERT INTO staff_notifications (id, clinic_id, audience, kind, severity, title, body, "
      "ref_resource, ref_id, created_at) VALUES (?1, ?2, 'admin', ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  // Every notice gets a fresh id and the audience admin; read_at is not set, so it starts unread.
  s.bind(1, tulpor::auth::new_uuid()).bind(2, clinic_id).bind(3, notice.kind);
  s.bind(4, notice.severity).bind(5, notice.title);
  bind_optional(s, 6, notice.body);
  bind_optional(s, 7, notice.ref_resource);
  bind_optional(s, 8, notice.ref_id);
  s.bind(9, now_iso());
  s.step();
}

json administrator_notifications(tulpor::db::Connection& c, const std::string& clinic_id,
                                 bool unread_only, int limit) {
  // Binding 0 to ?2 disables the unread filter, while 1 keeps only rows whose read_at is null;
  // rowid DESC orders notices that share the same created_at text.
  auto s = c.prepare(
      "SELECT id, kind, severity, title, body, ref_resource, ref_id, CASE WHEN read_at IS NOT NULL "
      "THEN 1 ELSE 0 END, "
      "created_at FROM staff_notifications WHERE clinic_id = ?1 AND audience = 'admin' "
      "AND (?2 = 0 OR read_at IS NULL) ORDER BY created_at DESC, rowid DESC LIMIT ?3");
  s.bind(1, clinic_id).bind(2, std::int64_t{unread_only ? 1 : 0}).bind(3, std::int64_t{limit});
  json out = json::array();
  const auto text_or_null = [&](int i) {
    return s.column_is_null(i) ? json() : json(s.column_text(i));
  };
  while (s.step()) {
    out.push_back({{"id", s.column_text(0)},
                   {"kind", s.column_text(1)},
                   {"severity", s.column_text(2)},
                   {"title", s.column_text(3)},
                   {"body", text_or_null(4)},
                   {"ref_resource", text_or_null(5)},
                   {"ref_id", text_or_null(6)},
                   {"is_read", s.column_int(7) != 0},
                   {"created_at", s.column_text(8)}});
  }
  return out;
}

void record_audit(tulpor::db::Connection& c, const std::string& clinic_id,
                  const std::string& actor_user_id, const std::string& action,
                  const std::string& subject_type, const std::string& subject_id,
                  const json& details) {
  tulpor::audit::Event event;
  event.clinic_id = clinic_id;
  event.actor.user_id = actor_user_id;
  // The actor's full name, else e-mail; when the user row is missing or both are null, the event's
  // name is left as the Event default.
  auto name = c.prepare("SELECT COALESCE(full_name, email) FROM users WHERE id = ?1");
  name.bind(1, actor_user_id);
  if (name.step() && !name.column_is_null(0))
    event.actor.name = name.column_text(0);
  event.action = action;
  event.resource_type = subject_type;
  event.resource_id = subject_id;
  event.metadata = details;
  tulpor::audit::record(c, event);
}

}  // namespace tulpor::api::notifications
