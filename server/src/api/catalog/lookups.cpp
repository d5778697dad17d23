/*
 * Serves the read-only lookups the desks fill their choices from. services reads all services rows
 * of the caller's clinic through list_rows as one page and reshapes each with bookable. doctors
 * and payroll_list both go through doctors_of: the first keeps only active members and adds a null
 * specialization, the second keeps every member. register_lookups mounts the three handlers on the
 * signed-in group behind needs_any, with each handler capturing the database by reference.
 */
#include "api/catalog/lookups.h"

#include <limits>

#include "api/catalog/access.h"
#include "api/catalog/display_name.h"
#include "api/catalog/entities.h"
#include "api/catalog/store.h"
#include "api/middleware.h"
#include "api/request_params.h"
#include "db/connection.h"
#include "db/database.h"

namespace tulpor::api::catalog {

namespace {

using nlohmann::json;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// A missing key and an explicit null both give the fallback, so {"duration_min": null} reads as 30
// in bookable.
json field_or(const json& row, const char* key, json fallback) {
  const auto it = row.find(key);
  return it == row.end() || it->is_null() ? std::move(fallback) : *it;
}

// A `services` row in the shape the desks book from.
json bookable(const json& row) {
  // row.at("id") throws when a row has no id. The other fields fall back to the values given here,
  // most of which match the defaults in the services rules.
  json out = {{"id", row.at("id")},
              {"name_i18n", field_or(row, "name_i18n", json::object())},
              {"price_uzs", field_or(row, "price_uzs", 0)},
              {"duration_min", field_or(row, "duration_min", 30)},
              {"doctor_required", field_or(row, "doctor_required", true)},
              {"category_id", field_or(row, "category_id", nullptr)},
              {"sort_order", field_or(row, "sort_order", 0)}};
  // description_i18n is sent only when it is an object; otherwise the key is left out rather than
  // sent as null.
  if (const auto it = row.find("description_i18n"); it != row.end() && it->is_object())
    out["description_i18n"] = *it;
  return out;
}

Response services(tulpor::db::Database& db, RequestContext& ctx) {
  ListQuery query;
  // The search text is folded the same way as in the catalog list, so matching works alike in
  // both.
  query.search = fold_for_search(query_text(ctx, "q"));
  if (auto category = query_text(ctx, "category"); !category.empty())
    query.category_id = std::move(category);
  // The largest page size takes in all matching rows, so the desks get the whole list without
  // paging.
  query.page_size = std::numeric_limits<std::int32_t>::max();
  // Dereferences the caller's clinic id, so the principal is expected to carry one.
  const std::string clinic = *principal(ctx).clinic_id;
  const json page = db.read([&](tulpor::db::Connection& c) {
    return list_rows(c, rules_for("services"), clinic, "services", query);
  });
  json out = json::array();
  for (const auto& row : page.at("items"))
    out.push_back(bookable(row));
  return Response::json(out);
}

// Members of the clinic with the base role "doctor", by name; `active_only` leaves out
// deactivated accounts.
json doctors_of(tulpor::db::Connection& c, const std::string& clinic_id, bool active_only) {
  // Binding ?2 to 0 switches the active filter off, and binding 1 keeps only members with active =
  // 1. Names sort case-insensitively, and the id breaks ties so the order is stable.
  auto s = c.prepare(
      "SELECT u.id, u.full_name, m.role FROM clinic_members m JOIN users u ON u.id = m.user_id "
      "WHERE m.clinic_id = ?1 AND m.role = 'doctor' AND (?2 = 0 OR m.active = 1) "
      "ORDER BY u.full_name COLLATE NOCASE, u.id");
  s.bind(1, clinic_id).bind(2, std::int64_t{active_only ? 1 : 0});
  json out = json::array();
  // phone and avatar_url are always null in this shape.
  while (s.step())
    out.push_back({{"id", s.column_text(0)},
                   {"full_name", s.column_text(1)},
                   {"role", s.column_text(2)},
                   {"phone", nullptr},
                   {"avatar_url", nullptr}});
  return out;
}

Response doctors(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  json list = db.read([&](tulpor::db::Connection& c) { return doctors_of(c, clinic, true); });
  // Only this desk lookup adds specialization, and it is always null.
  for (auto& doctor : list)
    doctor["specialization"] = nullptr;
  return Response::json(list);
}

// Every doctor profile, deactivated ones included (payroll keeps paying out what they earned).
// Doctors are sign-in accounts here; questionnaires without an account do not exist yet, so
// there is nothing to link and a read never writes.
Response payroll_list(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  return Response::json(
      db.read([&](tulpor::db::Connection& c) { return doctors_of(c, clinic, false); }));
}

}  // namespace

// The handlers hold db by reference, so the database must outlive the route group.
// /doctors/payroll-list needs a payroll right, not a desk right.
void register_lookups(tulpor::http::RouteGroup& signed_in, tulpor::db::Database& db) {
  signed_in.get("/services", needs_any(lookup_readers(),
                                       [&db](RequestContext& ctx) { return services(db, ctx); }));
  signed_in.get("/doctors", needs_any(lookup_readers(),
                                      [&db](RequestContext& ctx) { return doctors(db, ctx); }));
  signed_in.get("/doctors/payroll-list",
                needs_any(payroll_list_readers(),
                          [&db](RequestContext& ctx) { return payroll_list(db, ctx); }));
}

}  // namespace tulpor::api::catalog
