/*
 * Serves the sandbox payment page and its two actions. Each request goes through load(), which in
 * one write transaction finds the invoice, applies its expiry and, for an action, settles it if it
 * is still pending. view_of turns the result into a PayPageView, and html() wraps the rendered
 * page in headers that forbid framing and outside resources. An unknown id, an id longer than 64
 * bytes and an invoice from another gateway all get the same 404 page.
 */
#include "sandbox/routes.h"

#include "api/payment_qr/gateway.h"
#include "api/payment_qr/store.h"
#include "db/connection.h"
#include "db/database.h"
#include "sandbox/pay_page.h"

namespace tulpor::sandbox {

namespace {

using tulpor::api::payment_qr::Invoice;
using tulpor::api::payment_qr::Outcome;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Every sandbox response carries the page's hash-based policy, so the inline style of the rendered
// page is the only style a browser will apply.
Response html(std::string body, unsigned status = 200) {
  Response r;
  r.status = status;
  r.content_type = "text/html; charset=utf-8";
  r.body = std::move(body);
  r.header("Content-Security-Policy", pay_page_security_policy());
  r.header("Referrer-Policy", "no-referrer");
  r.header("X-Frame-Options", "DENY");
  return r;
}

Response not_found() {
  return html(render_message_page("To‘lov topilmadi"), 404);
}

// Falls back to the generic "Klinika" when no clinic row matches.
std::string clinic_name(tulpor::db::Connection& c, const std::string& clinic_id) {
  auto s = c.prepare("SELECT name FROM clinics WHERE id = ?1");
  s.bind(1, clinic_id);
  return s.step() ? s.column_text(0) : std::string("Klinika");
}

struct Loaded {
  Invoice invoice;
  std::string clinic;
};

PayPageView view_of(const Loaded& loaded) {
  PayPageView v;
  v.invoice_id = loaded.invoice.id;
  v.provider_label = tulpor::api::payment_qr::provider_label(loaded.invoice.provider);
  v.clinic_name = loaded.clinic;
  v.amount_uzs = loaded.invoice.amount_uzs;
  v.status = loaded.invoice.status;
  // The pass code is shown only for the customer_scan flow; other flows leave it unset even when
  // the invoice has one.
  if (loaded.invoice.flow == "customer_scan")
    v.pass_code = loaded.invoice.pass_code;
  return v;
}

// The sandbox's invoice with its expiry applied, or nullopt (unknown, or not a sandbox one).
// With `outcome`, settles a pending one in the same transaction; `changed` tells whether it did.
std::optional<Loaded> load(tulpor::db::Database& db, const tulpor::api::payment_qr::Gateway& gw,
                           const std::string& id, std::optional<Outcome> outcome, bool& changed) {
  changed = false;
  // Checked before any database work: a gateway without a local page serves nothing, and ids over
  // 64 bytes are refused at once.
  if (!gw.has_local_payment_page() || id.size() > 64)
    return std::nullopt;
  // The work may run more than once (a retried transaction): what it found and changed is
  // returned, and only the run that committed is told to the caller.
  auto result = db.write([&](tulpor::db::Connection& c) -> std::pair<std::optional<Loaded>, bool> {
    tulpor::db::Transaction tx(c);
    auto invoice = tulpor::api::payment_qr::find_invoice_by_id(c, id);
    if (!invoice || invoice->gateway != gw.name())
      return {std::nullopt, false};
    // Runs before the pending check below, so any status change it makes is seen by that check.
    tulpor::api::payment_qr::expire_if_due(c, *invoice);
    bool settled = false;
    if (outcome && invoice->status == "pending")
      settled = tulpor::api::payment_qr::settle(c, *invoice, *outcome);
    Loaded out{*invoice, clinic_name(c, invoice->clinic_id)};
    tx.commit();
    return {std::move(out), settled};
  });
  changed = result.second;
  return std::move(result.first);
}

Response page(tulpor::db::Database& db, const tulpor::api::payment_qr::Gateway& gw,
              RequestContext& ctx) {
  bool changed = false;
  const auto loaded = load(db, gw, ctx.param("id"), std::nullopt, changed);
  if (!loaded)
    return not_found();
  return html(render_pay_page(view_of(*loaded)));
}

Response act(tulpor::db::Database& db, const tulpor::api::payment_qr::Gateway& gw,
             RequestContext& ctx, Outcome outcome) {
  bool changed = false;
  const auto loaded = load(db, gw, ctx.param("id"), outcome, changed);
  if (!loaded)
    return not_found();
  PayPageView view = view_of(*loaded);
  // changed is true only when this request's settle took effect; a repeated click, or an action on
  // an invoice that is no longer pending, falls through to the 409 below and shows the current
  // state.
  if (changed) {
    view.notice = outcome == Outcome::Succeeded ? "To‘lov qabul qilindi" : "To‘lov rad etildi";
    view.notice_is_error = outcome != Outcome::Succeeded;
    return html(render_pay_page(view));
  }
  view.notice = "Bu to‘lovni endi o‘zgartirib bo‘lmaydi";
  view.notice_is_error = true;
  return html(render_pay_page(view), 409);
}

}  // namespace

// The handlers capture the database and the gateway by reference, so services must outlive the
// router.
void register_routes(tulpor::http::Router& router, tulpor::api::Services& services) {
  auto& db = services.db;
  const auto& gw = *services.qr_gateway;
  auto group = router.group("/sandbox/pay");
  group.get("/:id", [&db, &gw](RequestContext& ctx) { return page(db, gw, ctx); });
  group.post("/:id/confirm",
             [&db, &gw](RequestContext& ctx) { return act(db, gw, ctx, Outcome::Succeeded); });
  group.post("/:id/fail",
             [&db, &gw](RequestContext& ctx) { return act(db, gw, ctx, Outcome::Failed); });
}

}  // namespace tulpor::sandbox
