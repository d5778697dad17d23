#pragma once
// Checking a catalog row's fields against its entity's rules (entities.h).

#include <nlohmann/json.hpp>

#include "api/catalog/entities.h"

namespace tulpor::api::catalog {

// The fields of a request body that the row may take: a copy without the keys the server owns
// (id, version, is_archived, time stamps and authors, and the derived `name` of entities that
// are served with one). Throws ApiError 422 when the body is not a JSON object.
nlohmann::json writable_fields(const EntityRules& rules, const nlohmann::json& body);

// Gives every absent field that has a default its default (a new row).
void apply_defaults(const EntityRules& rules, nlohmann::json& fields);

// Checks the whole row (after defaults or after an update's merge) and normalises it in place
// (a select's "" becomes null, a whole number sent as 5.0 becomes 5, a weekday number its text).
// Besides the entity's own fields, every other field named "*_uzs" is money. Returns
// { field: [messages] }, empty when the row is fine.
nlohmann::json check_fields(const EntityRules& rules, nlohmann::json& fields);

}  // namespace tulpor::api::catalog
