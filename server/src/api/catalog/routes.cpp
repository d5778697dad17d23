// The clinic's catalog: GET /catalog/:entity (a page, search, archived rows on request), POST,
// PATCH /catalog/:entity/:id (optimistic with ?version=), DELETE (archive), POST .../restore and
// GET .../history; and the lookups (lookups.cpp). Every change is one transaction together with
// its history row; every statement is scoped by the caller's clinic.
#include "api/routes.h"

#include <limits>

#include "api/catalog/access.h"
#include "api/catalog/display_name.h"
#include "api/catalog/entities.h"
#include "api/catalog/lookups.h"
#include "api/catalog/store.h"
#include "api/catalog/validate.h"
#include "api/middleware.h"
#include "api/request_params.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::catalog {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// History pages default to 100 entries and list pages to 50 rows; both are capped at 500.
constexpr std::int64_t kDefaultPageSize = 50;
constexpr std::int64_t kMaxPageSize = 500;
constexpr std::int64_t kDefaultHistorySize = 100;

constexpr const char* kUnknownEntity = "Katalog bo‘limi topilmadi";
constexpr const char* kRowNotFound = "Katalog yozuvi topilmadi";
constexpr const char* kStaleVersion =
    "Yozuv boshqa foydalanuvchi tomonidan o‘zgartirilgan. Sahifani yangilang.";

// rules points into the static rule table, so a Target never owns its rules.
struct Target {
  std::string clinic_id;
  std::string entity;
  const EntityRules* rules;
};

// A malformed key gives a 404. A well-formed key without its own entry is served with the generic
// rules rather than refused.
Target target_of(const RequestContext& ctx) {
  const auto key = normalize_entity_key(ctx.param("entity"));
  if (!key)
    throw ApiError(404, "NOT_FOUND", kUnknownEntity);
  return {*principal(ctx).clinic_id, *key, &rules_for(*key)};
}

ApiError row_not_found() {
  return ApiError(404, "NOT_FOUND", kRowNotFound);
}

// An empty error object means every field passed.
void throw_if_invalid(json errors) {
  if (!errors.empty())
    throw ApiError::validation(std::move(errors));
}

Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const Target t = target_of(ctx);
  ListQuery query;
  // Pages start at 1. A missing key gives the first page, and zero or a negative value is a 422.
  query.page = query_count(ctx, "page", 1, std::numeric_limits<std::int32_t>::max());
  query.page_size = query_count(ctx, "pageSize", kDefaultPageSize, kMaxPageSize);
  query.search = fold_for_search(query_text(ctx, "q"));
  query.include_archived = query_flag(ctx, "includeArchived");
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    return list_rows(c, *t.rules, t.clinic_id, t.entity, query);
  }));
}

// The order matters: defaults fill absent fields before check_fields runs, so defaults are checked
// like sent values. The insert runs in one transaction, and the answer is 201 with the served row.
Response create(tulpor::db::Database& db, RequestContext& ctx) {
  const Target t = target_of(ctx);
  json fields = writable_fields(*t.rules, ctx.body);
  apply_defaults(*t.rules, fields);
  throw_if_invalid(check_fields(*t.rules, fields));
  const std::string author = principal(ctx).user_id;
  const StoredRow made = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    StoredRow row = insert_row(c, *t.rules, t.clinic_id, t.entity, fields, author);
    tx.commit();
    return row;
  });
  return Response::json(served(*t.rules, made), 201);
}

Response update(tulpor::db::Database& db, RequestContext& ctx) {
  const Target t = target_of(ctx);
  // 0: no version given, the update goes ahead whatever the row's version is.
  const std::int64_t expected =
      query_count(ctx, "version", 0, std::numeric_limits<std::int64_t>::max());
  // query_count rejects values below 1, so version=0 is a 422 and 0 can only mean the key was
  // absent.
  const json changes = writable_fields(*t.rules, ctx.body);
  const std::string author = principal(ctx).user_id;
  const StoredRow saved = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // The row is read inside the write transaction, so the version check and the change work on
    // the same row.
    const auto before = find_row(c, t.clinic_id, t.entity, ctx.param("id"));
    if (!before)
      throw row_not_found();
    if (expected != 0 && expected != before->version)
      throw ApiError(409, "VERSION_CONFLICT", kStaleVersion,
                     json{{"current_version", before->version}});
    // The changes are laid over the stored fields and the merged row is checked as a whole, so a
    // PATCH may leave required fields out. Defaults are not applied again here.
    json fields = before->fields;
    for (const auto& [key, value] : changes.items())
      fields[key] = value;
    throw_if_invalid(check_fields(*t.rules, fields));
    StoredRow after =
        change_row(c, *t.rules, *before, fields, Change::Update, std::nullopt, author);
    tx.commit();
    return after;
  });
  return Response::json(served(*t.rules, saved));
}

// Archive or restore: a new version when the mark changes, nothing when it is already so.
Response set_archived(tulpor::db::Database& db, RequestContext& ctx, bool archive) {
  const Target t = target_of(ctx);
  std::optional<std::string> reason;
  // Only archiving takes a reason, and a blank reason is kept as none.
  if (archive) {
    if (auto text = query_text(ctx, "reason", text_limits::kNote); !text.empty())
      reason = std::move(text);
  }
  const std::string author = principal(ctx).user_id;
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const auto before = find_row(c, t.clinic_id, t.entity, ctx.param("id"));
    if (!before)
      throw row_not_found();
    // A row already in the wanted state is left as it is and no change is written, yet the answer
    // is still 204.
    if (before->is_archived != archive) {
      change_row(c, *t.rules, *before, before->fields, archive ? Change::Archive : Change::Restore,
                 reason, author);
      tx.commit();
    }
  });
  return Response::no_content();
}

Response history(tulpor::db::Database& db, RequestContext& ctx) {
  const Target t = target_of(ctx);
  const std::int64_t page = query_count(ctx, "page", 1, std::numeric_limits<std::int32_t>::max());
  const std::int64_t size = query_count(ctx, "pageSize", kDefaultHistorySize, kMaxPageSize);
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    // The row has to exist in the caller's clinic, so an unknown id, or one that belongs to
    // another clinic, gives a 404 rather than an empty history.
    if (!find_row(c, t.clinic_id, t.entity, ctx.param("id")))
      throw row_not_found();
    return history_of(c, *t.rules, t.clinic_id, ctx.param("id"), page, size);
  }));
}

}  // namespace

// Reading needs any one of catalog_readers, and every change needs kCatalogWriter. DELETE archives
// the row instead of removing it, and POST .../restore undoes that. The lookups are mounted on the
// same group.
void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.get("/catalog/:entity",
                needs_any(catalog_readers(), [&db](RequestContext& ctx) { return list(db, ctx); }));
  signed_in.get(
      "/catalog/:entity/:id/history",
      needs_any(catalog_readers(), [&db](RequestContext& ctx) { return history(db, ctx); }));
  signed_in.post("/catalog/:entity",
                 needs(kCatalogWriter, [&db](RequestContext& ctx) { return create(db, ctx); }));
  signed_in.patch("/catalog/:entity/:id",
                  needs(kCatalogWriter, [&db](RequestContext& ctx) { return update(db, ctx); }));
  signed_in.del("/catalog/:entity/:id", needs(kCatalogWriter, [&db](RequestContext& ctx) {
                  return set_archived(db, ctx, true);
                }));
  signed_in.post("/catalog/:entity/:id/restore", needs(kCatalogWriter, [&db](RequestContext& ctx) {
                   return set_archived(db, ctx, false);
                 }));
  register_lookups(signed_in, db);
}

}  // namespace tulpor::api::catalog
