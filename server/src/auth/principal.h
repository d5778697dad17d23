#pragma once
// The signed-in caller of a clinic API request, as the authentication middleware found it.

#include <optional>
#include <string>

#include "auth/permissions.h"

namespace tulpor::auth {

struct Principal {
  std::string user_id;
  std::string email;
  std::string session_id;
  std::optional<std::string> clinic_id;  // the token's clinic; none before the new-clinic wizard
  std::string role;           // the member's base role as stored now; empty without a clinic
  PermissionMap permissions;  // effective permissions, from the stored role and maps

  bool can(std::string_view key) const { return clinic_id && holds(permissions, key); }
};

}  // namespace tulpor::auth
