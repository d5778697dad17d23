#pragma once
// The clinic's audit log: who did what, when, to which record, with the record before and after.
// Append-only (the store refuses UPDATE and DELETE of its rows). record() runs on the caller's
// connection inside the caller's transaction, so an action and its line commit together:
//
//   tulpor::db::Transaction tx(c);
//   ... change the record ...
//   audit::record(c, {.clinic_id = clinic, .actor = audit::actor_of(c, who),
//                     .action = "patient.updated", .resource_type = "patient",
//                     .resource_id = id, .before = old_row, .after = new_row});
//   tx.commit();

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
}
namespace tulpor::auth {
struct Principal;
}

namespace tulpor::audit {

struct Actor {
  std::optional<std::string> user_id;  // none: the system itself
  std::optional<std::string> name;
  std::optional<std::string> role;
};

struct Event {
  std::string clinic_id;
  Actor actor;
  std::string action;         // dotted code: "reception.checkout", "transaction.edited", ...
  std::string resource_type;  // "transaction", "patient", ...
  std::optional<std::string> resource_id;
  std::optional<std::string> patient_id;  // the patient the record belongs to, for filtering
  std::optional<std::string> summary;     // one line in Uzbek
  nlohmann::json before = nullptr;
  nlohmann::json after = nullptr;
  nlohmann::json metadata = nullptr;  // anything else worth keeping (reason, amounts, ...)
};

// The signed-in caller as an actor: id, full name (else e-mail) and base role.
Actor actor_of(tulpor::db::Connection& c, const tulpor::auth::Principal& who);

// Appends one line; returns its id.
std::string record(tulpor::db::Connection& c, const Event& event);

struct ActivityFilter {
  std::int64_t limit = 100;
  std::optional<std::string> from;  // ISO moments
  std::optional<std::string> to;
  std::optional<std::string> actor;  // user id
  std::optional<std::string> action;
  std::optional<std::string> resource_type;
  std::optional<std::string> resource_id;
  std::optional<std::string> patient_id;
};

// The clinic's lines newest first: [{ id, action, resource_type, resource_id, summary_i18n,
// metadata { before?, after?, ... }, created_at, actor { full_name, role } | null }].
nlohmann::json activity(tulpor::db::Connection& c, const std::string& clinic_id,
                        const ActivityFilter& filter);

}  // namespace tulpor::audit
