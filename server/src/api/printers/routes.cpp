// The clinic's thermal printers: GET /thermal-printers (active and switched-off, not deleted),
// GET /thermal-printers/default?purpose=, POST (create), PATCH /:id, PATCH /:id/delete, and
// POST /thermal-printers/print (server printing to a network printer, see print_route.h); and
// PATCH /auth/clinic/receipt-settings, the clinic's receipt appearance.
//
// Reads and printing are open to every member of the clinic (every desk prints receipts and
// tickets and needs to know where); changes are for the administrative roles, and the receipt
// appearance for those who may edit the clinic's branding.
#include "api/routes.h"

#include <algorithm>
#include <array>

#include "api/middleware.h"
#include "api/money/roles.h"
#include "api/printers/print_route.h"
#include "api/printers/printer_fields.h"
#include "api/printers/printer_store.h"
#include "api/printers/receipt_settings.h"
#include "db/database.h"
#include "http/error.h"
#include "tulpor/validation/validation.h"

namespace tulpor::api::printers {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::Handler;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Raised by update and remove when their store call finds no printer with that id in the caller's
// clinic.
ApiError printer_not_found() {
  return {404, "PRINTER_NOT_FOUND", "Printer topilmadi"};
}

// Any signed-in member of a clinic.
Handler member(Handler handler) {
  // The clinic check runs before the handler, so the handlers below read *principal(ctx).clinic_id
  // directly. A signed-in user without a clinic gets 403.
  return [handler = std::move(handler)](RequestContext& ctx) {
    if (!principal(ctx).clinic_id)
      throw ApiError::forbidden();
    return handler(ctx);
  };
}

// A member whose role is administrative.
Handler administrator(Handler handler) {
  // Built on member, so the clinic check comes first and the role check second; the handler runs
  // only once require_administrative returns.
  return member([handler = std::move(handler)](RequestContext& ctx) {
    money::require_administrative(principal(ctx).role);
    return handler(ctx);
  });
}

Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  return Response::json(
      db.read([&](tulpor::db::Connection& c) { return list_printers(c, clinic); }));
}

Response default_of(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  // A missing or empty purpose means receipt, so a query without purpose looks up the receipt
  // printer.
  std::string purpose = ctx.query.get("purpose").value_or("");
  if (purpose.empty())
    purpose = "receipt";
  // Any other purpose is refused with 422 before the database is read: purpose=queue passes,
  // purpose=ticket fails.
  constexpr std::array<std::string_view, 4> kPurposes = {"receipt", "queue", "report", "label"};
  if (std::find(kPurposes.begin(), kPurposes.end(), purpose) == kPurposes.end())
    throw ApiError::validation({{"purpose", {tulpor::validation::rule_message("enum")}}});
  const auto printer =
      db.read([&](tulpor::db::Connection& c) { return default_printer(c, clinic, purpose); });
  // When the purpose has no default printer, the answer is JSON null with status 200, not a 404.
  return Response::json(printer ? *printer : json(nullptr));
}

Response create(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  // The body is laid over the new-printer defaults, with the last argument true here. In update
  // the same call receives the stored record and false.
  const json record = apply_printer_body(ctx.body, new_printer_defaults(), true);
  const std::string id = db.write([&](tulpor::db::Connection& c) {
    // If insert_printer throws, commit is never reached and the transaction ends without storing
    // anything.
    tulpor::db::Transaction tx(c);
    const std::string made = insert_printer(c, *who.clinic_id, who.user_id, record);
    tx.commit();
    return made;
  });
  return Response::json({{"id", id}}, 201);
}

Response update(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const auto saved = db.write([&](tulpor::db::Connection& c) -> std::optional<json> {
    tulpor::db::Transaction tx(c);
    auto current = load_printer(c, clinic, ctx.param("id"));
    if (!current)
      return std::nullopt;
    // The id is taken out of the stored record, so the body is applied only to the other fields,
    // and save_printer receives the id separately.
    const std::string id = current->at("id").get<std::string>();
    current->erase("id");
    const json record = apply_printer_body(ctx.body, *current, false);
    save_printer(c, clinic, id, record);
    // The row is read again inside the same transaction, so the response shows exactly what was
    // stored.
    auto stored = load_printer(c, clinic, id);
    tx.commit();
    return stored;
  });
  if (!saved)
    throw printer_not_found();
  return Response::json(*saved);
}

Response remove(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const bool removed = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // A false result from delete_printer becomes a 404 once the write has returned.
    const bool done = delete_printer(c, clinic, ctx.param("id"));
    tx.commit();
    return done;
  });
  if (!removed)
    throw printer_not_found();
  return Response::json({{"ok", true}});
}

Response save_receipt_appearance(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  // The body is validated before the write is opened, so a bad body gets 422 without touching the
  // database.
  const json settings = checked_receipt_settings(ctx.body);
  const bool saved = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const bool done = save_receipt_settings(c, clinic, settings);
    tx.commit();
    return done;
  });
  // This is the generic not_found, not PRINTER_NOT_FOUND, because here it is the clinic row that
  // was missing.
  if (!saved)
    throw ApiError::not_found();
  // The record is returned as stored, with blank texts already turned to null.
  return Response::json({{"receipt_settings", settings}});
}

}  // namespace

void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  // Adapts a function that takes the database into a handler. The handler holds db by reference,
  // so services must outlive the registered routes.
  const auto route = [&db](Response (*fn)(tulpor::db::Database&, RequestContext&)) {
    return [&db, fn](RequestContext& ctx) { return fn(db, ctx); };
  };
  signed_in.get("/thermal-printers", member(route(list)));
  signed_in.get("/thermal-printers/default", member(route(default_of)));
  signed_in.post("/thermal-printers", administrator(route(create)));
  // print takes all of services rather than only the database, so it is wrapped by hand instead of
  // through route.
  signed_in.post("/thermal-printers/print",
                 member([&services](RequestContext& ctx) { return print(services, ctx); }));
  signed_in.patch("/thermal-printers/:id", administrator(route(update)));
  signed_in.patch("/thermal-printers/:id/delete", administrator(route(remove)));
  // This route is guarded by the settings.edit_branding permission through needs, not by member or
  // administrator.
  signed_in.patch("/auth/clinic/receipt-settings",
                  needs("settings.edit_branding", route(save_receipt_appearance)));
}

}  // namespace tulpor::api::printers
