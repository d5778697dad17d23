/*
 * Writes and reads the clinic's audit log. record() makes a fresh id and timestamp and has the
 * hash chain append a link over the event's columns. It then inserts the row with those same
 * values and the link, on the caller's connection, so the head's advance and the row commit
 * together. activity() reads the lines back through optional filters and reshapes each row into
 * the API's JSON, folding before and after into metadata.
 */
#include "audit/audit.h"

#include "audit/chain.h"
#include "auth/crypto.h"
#include "auth/principal.h"
#include "auth/service.h"
#include "db/connection.h"

namespace tulpor::audit {

using nlohmann::json;

namespace {

// A null JSON value becomes an absent field, so it is stored as SQL NULL and hashed as a missing
// field rather than as the text of a null; any other value is stored and hashed as its dumped
// text.
std::optional<std::string> dumped(const json& value) {
  return value.is_null() ? std::nullopt : std::optional(value.dump());
}

// SQL NULL gives JSON null; parsing runs with exceptions off, so stored text that does not parse
// does not throw here.
json parsed(tulpor::db::Statement& s, int col) {
  if (s.column_is_null(col))
    return nullptr;
  return json::parse(s.column_text(col), nullptr, false);
}

}  // namespace

// The name falls back to the e-mail when the user row is missing or its full_name is NULL or
// empty; an empty role becomes no role.
Actor actor_of(tulpor::db::Connection& c, const tulpor::auth::Principal& who) {
  auto s = c.prepare("SELECT full_name FROM users WHERE id = ?1");
  s.bind(1, who.user_id);
  std::string name = s.step() && !s.column_is_null(0) ? s.column_text(0) : std::string();
  if (name.empty())
    name = who.email;
  return {who.user_id, name, who.role.empty() ? std::nullopt : std::optional(who.role)};
}

// The id and timestamp are made once and used both for the hash and for the insert; if the stored
// values differed from the hashed ones, verification would report a content break at this row.
// chain::append advances the clinic's head, so the insert must commit in the same transaction or
// the head would count a row that does not exist.
std::string record(tulpor::db::Connection& c, const Event& e) {
  const std::string id = tulpor::auth::new_uuid();
  const std::string created_at = tulpor::auth::iso_now();
  const auto text = [](const std::string& v) { return std::optional<std::string>(v); };
  // The columns in the chain's order (docs/audit-chain.md).
  const auto link = chain::append(
      c, e.clinic_id,
      chain::event_content({text(id), text(e.clinic_id), e.actor.user_id, e.actor.name,
                            e.actor.role, text(e.action), text(e.resource_type), e.resource_id,
                            e.patient_id, e.summary, dumped(e.before), dumped(e.after),
                            dumped(e.metadata), text(created_at)}));
  auto s = c.prepare(
      "INSERT INTO audit_events (id, clinic_id, actor_user_id, actor_name, actor_role, action, "
      "resource_type, resource_id, patient_id, summary, before_data, after_data, metadata, "
      "created_at, chain_seq, chain_prev, chain_hash) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
      "?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
  s.bind(1, id).bind(2, e.clinic_id);
  s.bind_optional(3, e.actor.user_id);
  s.bind_optional(4, e.actor.name);
  s.bind_optional(5, e.actor.role);
  s.bind(6, e.action).bind(7, e.resource_type);
  s.bind_optional(8, e.resource_id);
  s.bind_optional(9, e.patient_id);
  s.bind_optional(10, e.summary);
  s.bind_optional(11, dumped(e.before));
  s.bind_optional(12, dumped(e.after));
  s.bind_optional(13, dumped(e.metadata));
  s.bind(14, created_at);
  s.bind(15, link.seq).bind(16, link.prev).bind(17, link.hash);
  s.step();
  return id;
}

// A NULL parameter makes its condition true, so each unset filter field drops out. The name and
// role prefer the values stored with the event, then the user's current name or e-mail and clinic
// role.
json activity(tulpor::db::Connection& c, const std::string& clinic_id, const ActivityFilter& f) {
  auto s = c.prepare(
      "SELECT a.id, a.action, a.resource_type, a.resource_id, a.summary, a.before_data, "
      "a.after_data, a.metadata, a.created_at, a.actor_user_id, "
      "COALESCE(a.actor_name, u.full_name, u.email), COALESCE(a.actor_role, m.role) "
      "FROM audit_events a LEFT JOIN users u ON u.id = a.actor_user_id "
      "LEFT JOIN clinic_members m ON m.user_id = a.actor_user_id AND m.clinic_id = a.clinic_id "
      "WHERE a.clinic_id = ?1 "
      "AND (CAST(?2 AS TEXT) IS NULL OR a.created_at >= ?2) "
      "AND (CAST(?3 AS TEXT) IS NULL OR a.created_at <= ?3) "
      "AND (CAST(?4 AS TEXT) IS NULL OR a.actor_user_id = ?4) "
      "AND (CAST(?5 AS TEXT) IS NULL OR a.action = ?5) "
      "AND (CAST(?6 AS TEXT) IS NULL OR a.resource_type = ?6) "
      "AND (CAST(?7 AS TEXT) IS NULL OR a.resource_id = ?7) "
      "AND (CAST(?8 AS TEXT) IS NULL OR a.patient_id = ?8) "
      "ORDER BY a.created_at DESC, a.id DESC LIMIT ?9");
  s.bind(1, clinic_id);
  s.bind_optional(2, f.from);
  s.bind_optional(3, f.to);
  s.bind_optional(4, f.actor);
  s.bind_optional(5, f.action);
  s.bind_optional(6, f.resource_type);
  s.bind_optional(7, f.resource_id);
  s.bind_optional(8, f.patient_id);
  // Ties on created_at are ordered by id, so repeated reads list lines in the same order.
  s.bind(9, f.limit);
  json out = json::array();
  while (s.step()) {
    // Metadata that is NULL or not an object starts as an empty object, then takes before and
    // after as keys when those columns hold values.
    json metadata = parsed(s, 7);
    if (!metadata.is_object())
      metadata = json::object();
    if (json before = parsed(s, 5); !before.is_null())
      metadata["before"] = std::move(before);
    if (json after = parsed(s, 6); !after.is_null())
      metadata["after"] = std::move(after);
    json summary = json::object();
    if (!s.column_is_null(4))
      summary["uz-Latn"] = s.column_text(4);
    // The actor stays null only when the line has neither an actor id nor a resolved name; a
    // missing name or role shows as an empty string.
    json actor = nullptr;
    if (!s.column_is_null(9) || !s.column_is_null(10))
      actor = {{"full_name", s.column_is_null(10) ? std::string() : s.column_text(10)},
               {"role", s.column_is_null(11) ? std::string() : s.column_text(11)}};
    out.push_back({{"id", s.column_text(0)},
                   {"action", s.column_text(1)},
                   {"resource_type", s.column_text(2)},
                   {"resource_id", s.column_is_null(3) ? json(nullptr) : json(s.column_text(3))},
                   {"summary_i18n", std::move(summary)},
                   {"metadata", std::move(metadata)},
                   {"created_at", s.column_text(8)},
                   {"actor", std::move(actor)}});
  }
  return out;
}

}  // namespace tulpor::audit
