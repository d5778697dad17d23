// The journal: GET /journal/feed, /journal/summary, /journal/layout (+ overrides), the journal
// PIN (/journal/pin, /pin/verify, /pin/change), GET /audit/activity, the corrections of a payment
// guarded by the PIN (PATCH /transactions/:id/items, DELETE /transactions/:id) and the recycle
// bin (GET /trash, POST /trash/restore). docs/journal.md describes the contract.
#include "api/routes.h"

#include "api/appointments/moment.h"
#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "api/journal/corrections.h"
#include "api/journal/feed.h"
#include "api/journal/notes.h"
#include "api/journal/pin.h"
#include "api/journal/views.h"
#include "api/journal/void_entry.h"
#include "api/middleware.h"
#include "api/money/fields.h"
#include "api/money/limits.h"
#include "api/request_params.h"
#include "audit/audit.h"
#include "auth/principal.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/dialect.h"
#include "http/error.h"
#include "http/message_catalog.h"

namespace tulpor::api::journal {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Ceiling for the feed's `limit`, handed to query_count as the maximum, with 300 as the default
// when the parameter is absent.
constexpr std::int64_t kMaxFeedPage = 500;

// An empty parameter (absent, or nothing in its first 40 characters) means no bound. Otherwise the
// text must pass appointments::iso_moment, else a 422 naming the parameter. The returned value is
// what iso_moment produced, not the raw text.
std::optional<std::string> moment_query(const RequestContext& ctx, const char* key) {
  const std::string text = query_text(ctx, key, 40);
  if (text.empty())
    return std::nullopt;
  auto moment = appointments::iso_moment(text);
  if (!moment)
    throw ApiError::validation({{key, {"Vaqt noto'g'ri (ISO)"}}});
  return moment;
}

// Empty means both registers. Only "reception" and "inpatient" are accepted, and any other value
// is a 422.
std::optional<std::string> register_query(const RequestContext& ctx) {
  const std::string r = query_text(ctx, "register", 20);
  if (r.empty())
    return std::nullopt;
  if (r != "reception" && r != "inpatient")
    throw ApiError::validation({{"register", {"Kassa noto'g'ri"}}});
  return r;
}

std::optional<std::int64_t> amount_query(const RequestContext& ctx, const char* key) {
  const std::string text = query_text(ctx, key, 20);
  if (text.empty())
    return std::nullopt;
  std::int64_t v = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9' || v > money::kMaxAmountUzs)
      throw ApiError::validation({{key, {"Summa noto'g'ri"}}});
    v = v * 10 + (ch - '0');
  }
  if (v > money::kMaxAmountUzs)
    throw ApiError::validation({{key, {"Summa noto'g'ri"}}});
  return v;
}

// Builds a FeedQuery from the query string and runs read_feed in a read. The clinic always comes
// from the signed-in principal, never from the request.
Response feed(tulpor::db::Database& db, RequestContext& ctx) {
  FeedQuery q;
  q.clinic_id = *principal(ctx).clinic_id;
  q.from = moment_query(ctx, "from");
  q.to = moment_query(ctx, "to");
  q.register_ = register_query(ctx);
  // An empty source, or "all", leaves source_filter unset. Any other value must be one of the
  // seven names listed, else a 422.
  const std::string source = query_text(ctx, "source", 20);
  if (!source.empty() && source != "all") {
    static const std::vector<std::string_view> known = {
        "transactions", "pharmacy", "inpatient", "ledger", "appointments", "expenses", "shifts"};
    if (std::ranges::find(known, source) == known.end())
      throw ApiError::validation({{"source", {"Bo'lim noto'g'ri"}}});
    q.source_filter = source;
  }
  const std::string search = query_text(ctx, "search", 100);
  // Only ASCII A–Z are lowered; every other byte, including multi-byte UTF-8 letters, is copied
  // unchanged before like_contains builds the pattern.
  if (!search.empty()) {
    std::string lower;
    for (const char ch : search)
      lower += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    q.search = tulpor::db::dialect::like_contains(lower);
  }
  q.amount = amount_query(ctx, "amount");
  // An amount of 0 is treated as no amount filter at all, not as a search for zero.
  if (q.amount && *q.amount == 0)
    q.amount.reset();
  q.amount_tolerance = amount_query(ctx, "amount_tolerance").value_or(0);
  q.include_void = query_flag(ctx, "include_void");
  q.limit = query_count(ctx, "limit", 300, kMaxFeedPage);
  // `before` is a paging cursor of up to 200 characters; text that decode_cursor rejects is a 422
  // rather than a first page.
  const std::string before = query_text(ctx, "before", 200);
  if (!before.empty()) {
    q.before = decode_cursor(before);
    if (!q.before)
      throw ApiError::validation({{"before", {"Sahifa belgisi noto'g'ri"}}});
  }
  q.language = tulpor::http::answer_language(ctx.header("Accept-Language"));
  return Response::json(db.read([&](tulpor::db::Connection& c) { return read_feed(c, q); }));
}

// Each missing bound is filled independently from the bounds of the clinic's current day. With
// only `from` given, the window runs from `from` to the end of today.
Response summary_route(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  auto from = moment_query(ctx, "from");
  auto to = moment_query(ctx, "to");
  const auto register_ = register_query(ctx);
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    // Without a period: the clinic's today (its calendar day, Asia/Tashkent by default).
    if (!from || !to) {
      const auto bounds = utc_bounds_of_day(clinic_time_zone(c, clinic), clinic_today(c, clinic));
      if (!from)
        from = bounds.first;
      if (!to)
        to = bounds.second;
    }
    return summary(c, clinic, *from, *to, register_);
  }));
}

Response pin_state(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  return Response::json(db.read([&](tulpor::db::Connection& c) {
    return json{{"initial_pin", initial_journal_pin(c)},
                {"changed", journal_pin_changed(c, clinic)}};
  }));
}

Response verify_pin(tulpor::db::Database& db, RequestContext& ctx) {
  BodyFields body(ctx.body);
  // pin_field must read the field before done() is called. The response says ok only because
  // require_journal_pin throws on any refusal.
  const auto pin = pin_field(body);
  body.done();
  require_journal_pin(db, *principal(ctx).clinic_id, *pin);
  return Response::json({{"ok", true}});
}

// Both fields are read before done(). The current PIN is checked first, so a wrong one is counted
// and nothing changes. The new PIN is stored in its own write, and the audit record follows in a
// separate write.
Response change_pin(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  const auto current = pin_field(body, "current_pin");
  const auto next = pin_field(body, "new_pin");
  body.done();
  require_journal_pin(db, clinic, *current);
  set_journal_pin(db, clinic, *next);
  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, who),
                              .action = "journal.pin_changed",
                              .resource_type = "clinic",
                              .resource_id = clinic,
                              .patient_id = std::nullopt,
                              .summary = "Jurnal PIN-kodi o'zgartirildi",
                              .before = nullptr,
                              .after = nullptr,
                              .metadata = nullptr});
    tx.commit();
  });
  return Response::json({{"ok", true}});
}

// limit defaults to 100 and is capped at 500. from and to go through the same ISO check as the
// feed.
Response activity(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  tulpor::audit::ActivityFilter f;
  f.limit = query_count(ctx, "limit", 100, 500);
  f.from = moment_query(ctx, "from");
  f.to = moment_query(ctx, "to");
  // Each text filter takes up to 100 characters, and an empty value means that field is not
  // filtered.
  const auto opt = [&](const char* key) {
    std::string v = query_text(ctx, key, 100);
    return v.empty() ? std::nullopt : std::optional(v);
  };
  f.actor = opt("actor");
  f.action = opt("action");
  f.resource_type = opt("resource_type");
  f.resource_id = opt("resource_id");
  f.patient_id = opt("patient_id");
  return Response::json(
      db.read([&](tulpor::db::Connection& c) { return tulpor::audit::activity(c, clinic, f); }));
}

}  // namespace

}  // namespace tulpor::api::journal

namespace tulpor::api::journal {

void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  signed_in.get("/journal/feed",
                needs("cashier.view", [&db](RequestContext& ctx) { return feed(db, ctx); }));
  signed_in.get("/journal/summary", needs("cashier.view", [&db](RequestContext& ctx) {
                  return summary_route(db, ctx);
                }));
  signed_in.get("/journal/layout", needs("cashier.view", [&db](RequestContext& ctx) {
                  const std::string clinic = *principal(ctx).clinic_id;
                  return Response::json(db.read(
                      [&](tulpor::db::Connection& c) { return effective_layout(c, clinic); }));
                }));
  signed_in.get(
      "/journal/layout/overrides", needs("settings.edit_clinic", [&db](RequestContext& ctx) {
        const std::string clinic = *principal(ctx).clinic_id;
        return Response::json(
            db.read([&](tulpor::db::Connection& c) { return layout_overrides(c, clinic); }));
      }));
  // Upsert and commit share one transaction. A validation failure thrown by upsert_layout_override
  // happens before tx.commit(), so nothing is committed.
  signed_in.post("/journal/layout/overrides",
                 needs("settings.edit_clinic", [&db](RequestContext& ctx) {
                   const std::string clinic = *principal(ctx).clinic_id;
                   return Response::json(db.write([&](tulpor::db::Connection& c) {
                     tulpor::db::Transaction tx(c);
                     json row = upsert_layout_override(c, clinic, ctx.body);
                     tx.commit();
                     return row;
                   }));
                 }));
  // Removing an override that does not exist answers {"ok": false} rather than a 404.
  signed_in.del("/journal/layout/overrides/:sourceKey",
                needs("settings.edit_clinic", [&db](RequestContext& ctx) {
                  const std::string clinic = *principal(ctx).clinic_id;
                  const bool removed = db.write([&](tulpor::db::Connection& c) {
                    tulpor::db::Transaction tx(c);
                    const bool done = delete_layout_override(c, clinic, ctx.param("sourceKey"));
                    tx.commit();
                    return done;
                  });
                  return Response::json({{"ok", removed}});
                }));
  signed_in.get("/journal/pin",
                administrative([&db](RequestContext& ctx) { return pin_state(db, ctx); }));
  // Verifying needs only cashier.view, while reading the PIN state and changing the PIN are
  // administrative.
  signed_in.post("/journal/pin/verify",
                 needs("cashier.view", [&db](RequestContext& ctx) { return verify_pin(db, ctx); }));
  signed_in.post("/journal/pin/change",
                 administrative([&db](RequestContext& ctx) { return change_pin(db, ctx); }));
  signed_in.get("/audit/activity",
                needs("audit.view", [&db](RequestContext& ctx) { return activity(db, ctx); }));
  // The payment corrections need cashier.void. The journal PIN check belongs to edit_items and
  // delete_transaction themselves.
  signed_in.patch("/transactions/:id/items", needs("cashier.void", [&db](RequestContext& ctx) {
                    return edit_items(db, ctx);
                  }));
  signed_in.del("/transactions/:id", needs("cashier.void", [&db](RequestContext& ctx) {
                  return delete_transaction(db, ctx);
                }));
  signed_in.get("/journal/notes/:refType/:refId",
                needs("cashier.view", [&db](RequestContext& ctx) { return list_notes(db, ctx); }));
  signed_in.post("/journal/notes", needs("cashier.view", [&db](RequestContext& ctx) {
                   return create_note(db, ctx);
                 }));
  signed_in.patch("/journal/notes/:id", needs("cashier.view", [&db](RequestContext& ctx) {
                    return update_note(db, ctx);
                  }));
  signed_in.del("/journal/notes/:id",
                needs("cashier.view", [&db](RequestContext& ctx) { return delete_note(db, ctx); }));
  signed_in.post("/journal/void",
                 needs("cashier.void", [&db](RequestContext& ctx) { return void_entry(db, ctx); }));
  // The recycle bin, both listing and restoring, is open only to administrative users of a clinic.
  signed_in.get("/trash",
                administrative([&db](RequestContext& ctx) { return list_trash(db, ctx); }));
  signed_in.post("/trash/restore", administrative([&db](RequestContext& ctx) {
                   return restore_from_trash(db, ctx);
                 }));
}

}  // namespace tulpor::api::journal
