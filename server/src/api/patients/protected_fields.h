#pragma once
// A patient's protected fields: what identifies or reaches the person outside the clinic (the
// identity document, the address, the phones and the e-mail). They are shown only to members
// holding "patients.view_phi", or "patients.edit" (who may edit a record sees what they edit).
// Everyone else gets them as null in every answer that carries patient data; the name, gender
// and date of birth (the age) stay, as the desks and wards need them to know the patient.

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "auth/principal.h"

namespace tulpor::api::patients {

inline constexpr std::array<std::string_view, 8> kProtectedFields = {
    "id_number", "id_type", "address", "city", "region", "phone", "secondary_phone", "email"};

inline bool sees_protected_fields(const tulpor::auth::Principal& who) {
  return who.can("patients.view_phi") || who.can("patients.edit");
}

// Sets the protected fields that `record` has to null.
inline void hide_protected_fields(nlohmann::json& record) {
  if (!record.is_object())
    return;
  for (const auto field : kProtectedFields) {
    const auto it = record.find(std::string(field));
    if (it != record.end())
      *it = nullptr;
  }
}

// The record as `who` may see it.
inline nlohmann::json shown_to(const tulpor::auth::Principal& who, nlohmann::json record) {
  if (!sees_protected_fields(who))
    hide_protected_fields(record);
  return record;
}

// The same for the patient object nested under `key` of each row (a row or a list of rows).
inline void hide_nested_for(const tulpor::auth::Principal& who, nlohmann::json& rows,
                            const char* key = "patient") {
  if (sees_protected_fields(who))
    return;
  if (rows.is_object() && rows.contains(key))
    hide_protected_fields(rows[key]);
  else if (rows.is_array())
    for (auto& row : rows)
      if (row.is_object() && row.contains(key))
        hide_protected_fields(row[key]);
}

}  // namespace tulpor::api::patients
