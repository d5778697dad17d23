#pragma once
// Notifications for a clinic's staff and the audit log, kept in the store (staff_notifications,
// audit_events). Writers run inside the caller's transaction, so a notice is stored exactly when the
// change it tells of is.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
}

namespace tulpor::api::notifications {

struct Notice {
  std::string kind;      // "pin_locked", ...
  std::string severity;  // "info" | "warning" | "urgent"
  std::string title;
  std::optional<std::string> body;
  std::optional<std::string> ref_resource;  // what it is about ("shift_operator", ...)
  std::optional<std::string> ref_id;
};

// Stores a notification for the clinic's administrative roles.
void notify_administrators(tulpor::db::Connection& c, const std::string& clinic_id,
                           const Notice& notice);

// The administrators' notifications of the clinic, newest first (at most `limit`):
// [{ id, kind, severity, title, body, ref_resource, ref_id, is_read, created_at }].
nlohmann::json administrator_notifications(tulpor::db::Connection& c, const std::string& clinic_id,
                                           bool unread_only, int limit);

// Appends one line to the clinic's audit log.
void record_audit(tulpor::db::Connection& c, const std::string& clinic_id,
                  const std::string& actor_user_id, const std::string& action,
                  const std::string& subject_type, const std::string& subject_id,
                  const nlohmann::json& details = nullptr);

}  // namespace tulpor::api::notifications
