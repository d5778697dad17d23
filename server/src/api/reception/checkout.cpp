// POST /reception/checkout: one visit taken in at the desk, written in one database
// transaction — the patient (registered here when new), the payment transaction with its lines
// and legs, its ledger posting, and with a doctor the visit and its queue entry with a ticket.
// docs/reception.md describes the contract.
#include "api/appointments/record.h"
#include "api/middleware.h"
#include "api/money/author.h"
#include "api/patients/record.h"
#include "api/reception/checkout_request.h"
#include "api/reception/handlers.h"
#include "api/reception/payment_methods.h"
#include "api/reception/pricing.h"
#include "api/reception/qr_payment.h"
#include "api/reception/queue_ticket.h"
#include "api/reception/receipt_number.h"
#include "api/reception/transaction_store.h"
#include "api/shifts/shift_record.h"
#include "audit/audit.h"
#include "auth/crypto.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::reception {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// One register name is shared by the open-shift lookup, the posting's register, the cash drawer
// account and the transaction row, so all of them name the same drawer.
constexpr const char* kRegister = "reception";

json text_or_null(const std::optional<std::string>& value) {
  return value ? json(*value) : json(nullptr);
}

// The legs the money was paid in: the split as sent, else one leg of the chosen method for the
// whole paid amount, none when nothing is paid.
std::vector<PaymentLeg> paid_legs(const CheckoutRequest& req) {
  // A split sent by the client wins, and read_checkout has already dropped its zero legs and
  // matched their sum to paid_uzs. With no split and 50000 paid in cash, this yields one cash leg
  // of 50000.
  if (!req.legs.empty())
    return req.legs;
  if (req.paid_uzs == 0)
    return {};
  return {{req.payment_method, req.paid_uzs}};
}

// With no legs, a sale that is fully owed is stored as kDebtMethod, while a sale of 0 keeps the
// method the client sent.
std::string stored_method(const CheckoutRequest& req, const std::vector<PaymentLeg>& legs) {
  // Nothing paid: "debt" when something is owed; a sale of 0 keeps the method chosen.
  if (legs.empty())
    return req.debt_uzs > 0 ? std::string(kDebtMethod) : req.payment_method;
  // Any two legs of different methods, for example a cash leg and a leg of another method, make
  // the whole sale kMixedMethod. Legs that all use one method store that method.
  for (const auto& leg : legs)
    if (leg.method != legs.front().method)
      return std::string(kMixedMethod);
  return legs.front().method;
}

// An existing patient must be found in this clinic or the checkout is refused with 422. Otherwise
// a new patient is inserted from the fields and name that read_checkout already checked.
std::string patient_of(tulpor::db::Connection& c, const std::string& clinic,
                       const CheckoutRequest& req) {
  if (req.patient_id) {
    if (!patients::load_patient(c, clinic, *req.patient_id))
      throw ApiError::validation({{"patient.id", {"Bemor topilmadi"}}}, "Bemor topilmadi");
    return *req.patient_id;
  }
  return patients::insert_patient(c, clinic, req.new_patient, req.new_patient_full_name);
}

// A discount needs the right to give one and a reason; checked before anything is read or written.
void check_discount(const tulpor::auth::Principal& who, const CheckoutRequest& req) {
  // The check uses the discounts as sent in the items, before any pricing, so it costs no database
  // read.
  bool discounted = false;
  for (const auto& item : req.items)
    discounted = discounted || item.discount_uzs > 0;
  if (!discounted)
    return;
  // Lacking the right is a 403. Lacking a reason is a 422 on discount_reason, which read_checkout
  // has already bounded to 3..500 characters when present.
  if (!who.can("reception.discount"))
    throw ApiError(403, "FORBIDDEN",
                   "Chegirma berish huquqingiz yo‘q. Chegirmani administrator beradi");
  if (!req.discount_reason)
    throw ApiError::validation({{"discount_reason", {"Chegirma sababini yozing (kamida 3 belgi)"}}},
                               "Chegirma sababini yozing");
}

ApiError no_open_shift() {
  return ApiError(409, "NO_OPEN_SHIFT", "Smena yopiq. Avval smenani oching.");
}

// The name the receipt prints as the cashier: the shift operator who holds the drawer (the
// person who proved themselves with a PIN), else the signed-in user.
std::string cashier_name_of(tulpor::db::Connection& c,
                            const std::optional<shifts::OpenShift>& shift,
                            const money::Author& author) {
  // The operator's name is used only when a shift is open and the name is not empty. Otherwise the
  // receipt falls back to the author's name.
  if (shift) {
    auto s = c.prepare("SELECT full_name FROM shift_operators WHERE id = ?1");
    s.bind(1, shift->operator_id);
    if (s.step() && !s.column_text(0).empty())
      return s.column_text(0);
  }
  return author.name;
}

// The posting of a sale: revenue −total against the drawer (cash legs), the providers' clearing
// accounts (other legs) and the patient's debt (the unpaid part). `shift_id` is null for a sale
// where nothing was paid and no shift was open: nothing entered a drawer.
tulpor::ledger::Posting checkout_posting(
    const std::string& clinic, const std::optional<std::string>& shift_id,
    const std::string& transaction_id, const std::string& method, const std::string& patient_id,
    std::int64_t total, std::int64_t debt, const std::vector<PaymentLeg>& legs,
    const std::optional<std::string>& notes, const money::Author& author) {
  // reverses_posting_id is null because this is a sale posting in its own right, not a reversal of
  // another one.
  tulpor::ledger::Posting p{.clinic_id = clinic,
                            .register_ = kRegister,
                            .shift_id = shift_id,
                            .kind = std::string(tulpor::ledger::kPayment),
                            .method = method,
                            .ref_type = "transaction",
                            .ref_id = transaction_id,
                            .reason = notes,
                            .author_id = author.id,
                            .author_name = author.name,
                            .reverses_posting_id = std::nullopt,
                            .entries = {}};
  // Revenue takes minus the total, and the lines below add back paid plus owed. For total 100000
  // with 60000 in cash and 40000 owed, the entries are -100000, +60000 and +40000, which sum to
  // zero. This balance holds because checkout requires paid + debt = total and the legs sum to
  // paid.
  p.entries.push_back({std::string(tulpor::ledger::kRevenue), -total});
  // Cash legs go to this register's drawer account, and every other method goes to the provider
  // account named by that method.
  for (const auto& leg : legs)
    p.entries.push_back({leg.method == "cash" ? tulpor::ledger::drawer(kRegister)
                                              : tulpor::ledger::provider(leg.method),
                         leg.amount_uzs});
  // A sale that is fully paid adds no debt entry.
  if (debt > 0)
    p.entries.push_back({tulpor::ledger::patient_debt(patient_id), debt});
  return p;
}

}  // namespace

// Body-only checks run before the write transaction starts: shape, something to do, and the right
// to discount. Everything that reads the store runs inside one db.write, and any throw there skips
// the commit.
Response checkout(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const CheckoutRequest req = read_checkout(ctx.body);
  // A checkout must either sell services or give a queue place. An empty cart without add_to_queue
  // is refused with 422.
  if (req.items.empty() && !req.add_to_queue)
    throw ApiError::validation({{"items", {"Xizmat tanlanmagan"}}}, "Xizmat tanlanmagan");
  check_discount(who, req);

  const json result = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const std::string now = tulpor::ledger::now_iso();
    // A new patient is inserted inside this transaction, so a later refusal, such as a wrong
    // total, leaves that patient uncommitted along with everything else.
    const std::string patient_id = patient_of(c, clinic, req);
    std::optional<std::string> doctor_name;
    // The doctor is checked only when one is named. The name found here is also returned in the
    // response.
    if (req.doctor_id) {
      doctor_name = appointments::active_doctor_name(c, clinic, *req.doctor_id);
      if (!doctor_name)
        throw ApiError::validation({{"doctor_id", {"Shifokor topilmadi yoki faol emas"}}});
    }

    // The cart is priced even when it is empty. For a queue-only visit the total is forced to 0,
    // so paid and debt must then both be 0.
    const PricedCart cart = price_cart(c, clinic, req.items);
    const bool sells = !req.items.empty();
    const std::int64_t total = sells ? cart.total_uzs : 0;
    // The check uses the priced total, not client figures. For a total of 120000, paid 100000 with
    // debt 20000 passes, while paid 100000 with debt 0 is refused with 422.
    if (req.paid_uzs + req.debt_uzs != total)
      throw ApiError::validation({{"paid_amount_uzs",
                                   {"To‘langan summa va qarz birgalikda jami summaga (" +
                                    format_uzs(total) + ") teng bo‘lishi kerak"}}});

    // One author is used as the posting's author and as the discount giver stored on the
    // transaction.
    const auto author = money::author_of(c, who);
    // Money taken needs the open shift whose drawer receives it. A sale where nothing is paid
    // (all owed, or a total of 0) enters no drawer: it is booked to the open shift when there is
    // one, else to none.
    std::optional<shifts::OpenShift> shift;
    // Only a sale looks up the shift, so a queue-only visit has no shift, no shift_id and a
    // cashier name taken from the author.
    if (sells) {
      shift = shifts::open_shift(c, clinic, kRegister);
      // An open shift is required only when money is actually paid. A fully owed sale or a sale of
      // 0 goes through without one.
      if (!shift && req.paid_uzs > 0)
        throw no_open_shift();
      // A client that names a shift is refused with 409 when that shift is not the open one,
      // rather than having the sale booked to another shift.
      if (req.shift_id && (!shift || *req.shift_id != shift->id))
        throw ApiError(409, "SHIFT_NOT_OPEN",
                       "Ko‘rsatilgan smena ochiq emas. Ochiq smenaga yozish uchun sahifani "
                       "yangilang");
    }
    const std::optional<std::string> shift_id =
        shift ? std::optional(shift->id) : std::optional<std::string>();
    const std::vector<PaymentLeg> legs = paid_legs(req);
    const std::string method = stored_method(req, legs);
    // A QR payment requires a sale and exactly one leg. The stored method is therefore that leg's
    // method, and it is passed with the paid amount to check_qr_invoice.
    if (req.provider_reference) {
      if (!sells)
        throw ApiError(409, "QR_PAYMENT_INVALID", "To‘lanadigan summa yo‘q: QR to‘lov kerak emas");
      if (legs.size() != 1)
        throw ApiError(409, "QR_PAYMENT_INVALID",
                       "QR to‘lov aralash to‘lov bilan birga qabul qilinmaydi");
      check_qr_invoice(c, clinic, *req.provider_reference, method, req.paid_uzs);
    }

    std::optional<std::string> appointment_id;
    std::optional<IssuedTicket> ticket;
    // The id is made up front so the appointment can name the transaction before its row is
    // inserted further down. The id is used only when something is sold.
    const std::string transaction_id = tulpor::auth::new_uuid();
    if (req.add_to_queue) {
      // The visit and the queue entry take the first cart line's service. With an empty cart, the
      // service id, name and price stay null.
      const PricedLine* first = cart.lines.empty() ? nullptr : &cart.lines.front();
      appointment_id = appointments::insert_appointment(
          c,
          {.clinic_id = clinic,
           .patient_id = patient_id,
           .doctor_id = req.doctor_id,
           .service_id = first ? std::optional(first->service_id) : std::nullopt,
           .service_name_snapshot = first ? std::optional(first->name) : std::nullopt,
           .service_price_snapshot = first ? std::optional(first->unit_price_uzs) : std::nullopt,
           .room_id = std::nullopt,
           .duration_min = 30,
           .status = "checked_in",
           .source = "reception",
           .scheduled_at = now,
           .checked_in_at = now,
           .transaction_id = sells ? std::optional(transaction_id) : std::nullopt,
           .reason = std::nullopt,
           .notes = req.notes,
           .created_by = who.user_id},
          now);
      // The issued ticket's number is stored on the transaction and returned with the queue id,
      // sequence and code.
      ticket = enqueue(c,
                       {.clinic_id = clinic,
                        .patient_id = patient_id,
                        .doctor_id = req.doctor_id,
                        .service_id = first ? std::optional(first->service_id) : std::nullopt,
                        .appointment_id = appointment_id,
                        .referral_id = std::nullopt,
                        .source = "reception",
                        .priority = 0,
                        .ticket_color = std::nullopt,
                        .notes = req.notes,
                        .created_by = who.user_id},
                       now);
    }

    // The cashier name is resolved after the shift lookup, because it depends on whether a shift
    // is open.
    const std::string cashier_name = cashier_name_of(c, shift, author);
    std::optional<std::int64_t> receipt_no;
    if (sells) {
      std::optional<std::string> posting_id;
      // A sale of nothing (free services, a full discount) moves no money and books no posting.
      if (total > 0)
        posting_id = tulpor::ledger::post(
            c, checkout_posting(clinic, shift_id, transaction_id, method, patient_id, total,
                                req.debt_uzs, legs, req.notes, author));
      // The transaction row is inserted after the posting so it can carry posting_id. Its discount
      // fields are filled only when the priced cart has a discount.
      insert_transaction(
          c,
          {.id = transaction_id,
           .clinic_id = clinic,
           .register_ = kRegister,
           .shift_id = shift_id,
           .patient_id = patient_id,
           .appointment_id = appointment_id,
           .doctor_id = req.doctor_id,
           .payment_method = method,
           .total_uzs = total,
           .paid_uzs = req.paid_uzs,
           .debt_uzs = req.debt_uzs,
           .notes = req.notes,
           .discount_uzs = cart.discount_uzs,
           .discount_reason = cart.discount_uzs > 0 ? req.discount_reason : std::nullopt,
           .discount_by = cart.discount_uzs > 0 ? std::optional(author.id) : std::nullopt,
           .discount_by_name = cart.discount_uzs > 0 ? std::optional(author.name) : std::nullopt,
           .provider_reference = req.provider_reference,
           .ticket_no = ticket ? std::optional(ticket->ticket_no) : std::nullopt,
           .posting_id = posting_id,
           .cashier_id = who.user_id,
           .cashier_name = cashier_name,
           .created_at = now},
          cart.lines, legs);
      // The receipt number is assigned only for a sale, once its transaction row exists.
      receipt_no = assign_receipt_no(c, clinic, transaction_id);
      // The QR invoice is marked used with this transaction id on the same connection, inside this
      // transaction.
      if (req.provider_reference)
        mark_qr_invoice_used(c, clinic, *req.provider_reference, transaction_id);
    }

    // One object serves as both the response and the audit record's after-state, so the two always
    // agree. Fields tied to a sale are null for a queue-only visit.
    json out = {
        {"patient_id", patient_id},
        {"transaction_id", sells ? json(transaction_id) : json(nullptr)},
        {"receipt_no", receipt_no ? json(*receipt_no) : json(nullptr)},
        {"total_uzs", total},
        {"paid_uzs", req.paid_uzs},
        {"debt_uzs", req.debt_uzs},
        {"payment_method", sells ? json(method) : json(nullptr)},
        {"status", sells ? json(payment_status(req.paid_uzs, req.debt_uzs)) : json(nullptr)},
        {"appointment_id", text_or_null(appointment_id)},
        {"queue_id", ticket ? json(ticket->queue_id) : json(nullptr)},
        {"queue_seq", ticket ? json(ticket->queue_seq) : json(nullptr)},
        {"ticket_no", ticket ? json(ticket->ticket_no) : json(nullptr)},
        {"ticket_code", ticket ? json(ticket->ticket_code) : json(nullptr)},
        {"shift_id", shift ? json(shift->id) : json(nullptr)},
        {"discount_uzs", sells ? cart.discount_uzs : 0},
        {"discount_reason",
         sells && cart.discount_uzs > 0 ? text_or_null(req.discount_reason) : json(nullptr)},
        {"discount_by_name", sells && cart.discount_uzs > 0 ? json(author.name) : json(nullptr)},
        {"doctor_name", text_or_null(doctor_name)},
        {"doctor_specialty", nullptr},
        {"cashier_name", cashier_name}};
    // A sale is audited as its transaction, and a queue-only visit as its appointment.
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, who),
                              .action = "reception.checkout",
                              .resource_type = sells ? "transaction" : "appointment",
                              .resource_id = sells ? std::optional(transaction_id) : appointment_id,
                              .patient_id = patient_id,
                              .summary = "Qabulxona to'lovi: " + format_uzs(total),
                              .before = nullptr,
                              .after = out,
                              .metadata = nullptr});
    // The commit comes last, so the audit entry and every write above stand or fall together.
    tx.commit();
    return out;
  });
  return Response::json(result, 201);
}

}  // namespace tulpor::api::reception
