#pragma once
// The administrative roles of the permission catalog (role_groups.administrative): they alone
// may correct money by hand and edit the safe's manual deposits.

#include <string_view>

#include "http/error.h"

namespace tulpor::api::money {

inline bool is_administrative(std::string_view role) {
  return role == "clinic_owner" || role == "clinic_admin" || role == "super_admin";
}

// 403 unless the role is administrative.
inline void require_administrative(std::string_view role) {
  if (!is_administrative(role))
    throw tulpor::http::ApiError::forbidden(
        "Bu amal faqat klinika administratori yoki egasi uchun");
}

}  // namespace tulpor::api::money
