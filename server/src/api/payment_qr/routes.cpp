// QR payments of the reception desk: POST /payment-qr (create an invoice), GET /:id/status,
// POST /:id/verify-pass (the customer's pass code), POST /:id/cancel. Every route needs
// cashier.accept_payment and sees only the caller's clinic; the provider is services.qr_gateway.
#include "api/routes.h"

#include <chrono>

#include "api/body_fields.h"
#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "api/money/fields.h"
#include "api/payment_qr/gateway.h"
#include "api/payment_qr/public_address.h"
#include "api/payment_qr/store.h"
#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"

namespace tulpor::api::payment_qr {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

constexpr const char* kPermission = "cashier.accept_payment";
constexpr std::int64_t kDefaultLifetimeSec = 300;
constexpr std::int64_t kMinLifetimeSec = 1;
constexpr std::int64_t kMaxLifetimeSec = 3600;
constexpr std::int64_t kMaxAmountUzs = 1'000'000'000'000;  // a trillion so'm

ApiError invoice_not_found() {
  return ApiError(404, "NOT_FOUND", "To‘lov topilmadi");
}

ApiError conflict(std::string message) {
  return ApiError(409, "INVALID_STATE", std::move(message));
}

// Why a non-pending invoice cannot be paid or withdrawn, in the desk's words.
std::string closed_message(const std::string& status) {
  if (status == "succeeded")
    return "Bu to‘lov allaqachon qabul qilingan";
  if (status == "expired")
    return "To‘lov muddati tugadi";
  if (status == "canceled")
    return "To‘lov bekor qilingan";
  return "To‘lov bajarilmadi";
}

// True when the clinic has a row `id` in `table` (a fixed name from this file, never input).
bool clinic_has(tulpor::db::Connection& c, const char* table, const std::string& clinic_id,
                const std::string& id, const char* extra = "") {
  auto s = c.prepare(std::string("SELECT 1 FROM ") + table + " WHERE clinic_id = ?1 AND id = ?2" +
                     extra);
  s.bind(1, clinic_id).bind(2, id);
  return s.step();
}

// The invoice as it stands now: a pending one past its expiry is stored as expired first.
Invoice current_invoice(tulpor::db::Database& db, const std::string& clinic_id,
                        const std::string& id) {
  auto invoice = db.read([&](tulpor::db::Connection& c) { return find_invoice(c, clinic_id, id); });
  if (!invoice)
    throw invoice_not_found();
  if (!is_due(*invoice, tulpor::auth::iso_now()))
    return *invoice;
  // The work may run more than once (a retried transaction): each run starts from the invoice as
  // read above and answers the invoice as its own transaction left it.
  return db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    Invoice now = *invoice;
    expire_if_due(c, now);
    tx.commit();
    return now;
  });
}

struct CreateBody {
  std::string provider;
  std::string flow;
  std::int64_t amount_uzs = 0;
  std::optional<std::string> patient_id;
  std::optional<std::string> shift_id;
  std::optional<std::string> transaction_id;
  std::optional<std::string> idempotency_key;
  std::int64_t lifetime_sec = kDefaultLifetimeSec;
};

CreateBody read_create_body(const RequestContext& ctx) {
  BodyFields f(ctx.body);
  CreateBody out;
  out.provider = money::choice(f, "provider", {"click", "payme"}, true).value_or("");
  out.flow =
      money::choice(f, "flow", {"merchant_qr", "customer_scan"}, false).value_or("merchant_qr");
  out.amount_uzs =
      f.integer("amount_uzs", {.required = true, .min = 1, .max = kMaxAmountUzs}).value_or(0);
  out.patient_id = f.text("patient_id", {.max = text_limits::kCode});
  out.shift_id = f.text("shift_id", {.max = text_limits::kCode});
  out.transaction_id = f.text("transaction_id", {.max = text_limits::kCode});
  out.idempotency_key = f.text("idempotency_key", {.max = 128});
  out.lifetime_sec = f.integer("expires_in_sec", {.min = kMinLifetimeSec, .max = kMaxLifetimeSec})
                         .value_or(kDefaultLifetimeSec);
  f.done();
  return out;
}

// 422 naming the fields whose rows are not the clinic's.
void check_references(tulpor::db::Database& db, const std::string& clinic, const CreateBody& b) {
  json errors = json::object();
  db.read([&](tulpor::db::Connection& c) {
    if (b.patient_id &&
        !clinic_has(c, "patients", clinic, *b.patient_id, " AND archived_at IS NULL"))
      errors["patient_id"] = {"Bemor topilmadi"};
    if (b.shift_id && !clinic_has(c, "shifts", clinic, *b.shift_id))
      errors["shift_id"] = {"Smena topilmadi"};
    if (b.transaction_id && !clinic_has(c, "transactions", clinic, *b.transaction_id))
      errors["transaction_id"] = {"To‘lov yozuvi topilmadi"};
  });
  if (!errors.empty())
    throw ApiError::validation(std::move(errors));
}

// A repeated request with the same key answers the invoice it made; the same key for another
// payment is refused.
std::optional<Response> replay(tulpor::db::Database& db, const std::string& clinic,
                               const CreateBody& b) {
  if (!b.idempotency_key)
    return std::nullopt;
  auto existing = db.read([&](tulpor::db::Connection& c) {
    return find_by_idempotency_key(c, clinic, *b.idempotency_key);
  });
  if (!existing)
    return std::nullopt;
  if (existing->provider != b.provider || existing->flow != b.flow ||
      existing->amount_uzs != b.amount_uzs)
    throw ApiError(409, "IDEMPOTENCY_CONFLICT", "Bu so‘rov kaliti boshqa to‘lov uchun ishlatilgan");
  return Response::json(invoice_json(current_invoice(db, clinic, existing->id)));
}

// No provider: the server was started without --payment-sandbox and no real adapter exists.
ApiError no_provider() {
  return ApiError(409, "PAYMENT_PROVIDER_NOT_CONFIGURED",
                  "QR to‘lov provayderi sozlanmagan: QR orqali to‘lov qabul qilib bo‘lmaydi");
}

Gateway& provider(Gateway* gateway) {
  if (!gateway)
    throw no_provider();
  return *gateway;
}

Response create(tulpor::db::Database& db, Gateway* configured, const std::string& public_url,
                RequestContext& ctx) {
  Gateway& gateway = provider(configured);
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const CreateBody body = read_create_body(ctx);
  check_references(db, clinic, body);
  if (auto answer = replay(db, clinic, body))
    return std::move(*answer);

  const auto now = std::chrono::system_clock::now();
  InvoiceRequest request;
  request.id = tulpor::auth::new_uuid();
  request.provider = body.provider;
  request.flow = body.flow;
  request.amount_uzs = body.amount_uzs;
  request.expires_at = iso_utc(now + std::chrono::seconds(body.lifetime_sec));
  request.public_base = public_base(public_url, ctx);
  const ProviderInvoice opened = gateway.create_invoice(request);

  Invoice invoice;
  invoice.id = request.id;
  invoice.clinic_id = clinic;
  invoice.provider = body.provider;
  invoice.flow = body.flow;
  invoice.status = "pending";
  invoice.amount_uzs = body.amount_uzs;
  invoice.patient_id = body.patient_id;
  invoice.shift_id = body.shift_id;
  invoice.transaction_id = body.transaction_id;
  invoice.idempotency_key = body.idempotency_key;
  invoice.qr_payload = opened.qr_payload;
  invoice.deep_link = opened.deep_link;
  invoice.provider_invoice_id = opened.provider_invoice_id;
  invoice.gateway = std::string(gateway.name());
  invoice.pass_code = opened.pass_code;
  invoice.expires_at = request.expires_at;
  invoice.created_by = who.user_id;
  invoice.created_at = iso_utc(now);
  invoice.updated_at = invoice.created_at;

  const bool inserted = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // Two requests with one key may both have missed the replay check above; the writer is
    // serialised, so this second look decides.
    if (invoice.idempotency_key && find_by_idempotency_key(c, clinic, *invoice.idempotency_key))
      return false;
    insert_invoice(c, invoice);
    tx.commit();
    return true;
  });
  if (!inserted) {
    gateway.cancel_invoice(invoice);
    if (auto answer = replay(db, clinic, body))
      return std::move(*answer);
  }
  return Response::json(invoice_json(invoice), 201);
}

Response status(tulpor::db::Database& db, RequestContext& ctx) {
  const Invoice invoice = current_invoice(db, *principal(ctx).clinic_id, ctx.param("id"));
  return Response::json(status_json(invoice));
}

// 4 to 8 digits, else 422.
std::string read_customer_token(const RequestContext& ctx) {
  BodyFields f(ctx.body);
  auto token = f.text("customer_token", {.required = true, .max = 8});
  if (token && (token->size() < 4 || token->find_first_not_of("0123456789") != std::string::npos))
    f.fail("customer_token", "Pass kod 4–8 ta raqamdan iborat bo‘lishi kerak");
  f.done();
  return *token;
}

Response verify_pass(tulpor::db::Database& db, Gateway* configured, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string token = read_customer_token(ctx);
  Invoice invoice = current_invoice(db, clinic, ctx.param("id"));
  // A paid invoice answers as paid again (the desk may retry after a lost answer); it is never
  // charged twice.
  if (invoice.status == "succeeded")
    return Response::json({{"status", invoice.status},
                           {"paid_at", invoice.paid_at ? json(*invoice.paid_at) : json()}});
  if (invoice.status != "pending")
    throw conflict(closed_message(invoice.status));
  if (invoice.flow != "customer_scan")
    throw conflict("Bu to‘lov Pass kod bilan tasdiqlanmaydi: bemor QR kodni skanerlaydi");

  const PassCheck check = provider(configured).verify_pass(invoice, token);
  invoice = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    Invoice now = find_invoice(c, clinic, invoice.id).value_or(invoice);
    if (check == PassCheck::Accepted)
      settle(c, now, Outcome::Succeeded);
    else
      count_wrong_pass(c, now);
    tx.commit();
    return now;
  });
  json out = {{"status", invoice.status},
              {"paid_at", invoice.paid_at ? json(*invoice.paid_at) : json(nullptr)}};
  if (invoice.status == "pending")
    out["attempts_left"] = kMaxPassAttempts - invoice.pass_attempts;
  return Response::json(out);
}

Response cancel(tulpor::db::Database& db, Gateway* gateway, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  Invoice invoice = current_invoice(db, clinic, ctx.param("id"));
  if (invoice.status == "pending") {
    // Without a provider (the server restarted without it) the invoice is only closed here.
    if (gateway)
      gateway->cancel_invoice(invoice);
    invoice = db.write([&](tulpor::db::Connection& c) {
      tulpor::db::Transaction tx(c);
      Invoice now = invoice;
      settle(c, now, Outcome::Canceled);
      tx.commit();
      return now;
    });
  }
  if (invoice.status == "succeeded")
    throw conflict("To‘langan to‘lovni bekor qilib bo‘lmaydi");
  // Canceled, expired or failed: nothing can be paid any more, which is what the desk asked.
  return Response::json(status_json(invoice));
}

}  // namespace

void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  Gateway* gateway = services.qr_gateway;  // null: no provider configured
  const std::string public_url = services.public_url;
  signed_in.post("/payment-qr", needs(kPermission, [&db, gateway, public_url](RequestContext& ctx) {
                   return create(db, gateway, public_url, ctx);
                 }));
  signed_in.get("/payment-qr/:id/status",
                needs(kPermission, [&db](RequestContext& ctx) { return status(db, ctx); }));
  signed_in.post("/payment-qr/:id/verify-pass",
                 needs(kPermission, [&db, gateway](RequestContext& ctx) {
                   return verify_pass(db, gateway, ctx);
                 }));
  signed_in.post("/payment-qr/:id/cancel", needs(kPermission, [&db, gateway](RequestContext& ctx) {
                   return cancel(db, gateway, ctx);
                 }));
}

}  // namespace tulpor::api::payment_qr
