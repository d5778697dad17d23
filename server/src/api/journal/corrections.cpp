/*
 * Corrects recorded payments from the journal, with every change guarded by the journal PIN:
 * editing a payment's lines and paid parts, moving it to the trash, listing the trash and bringing
 * a payment back. Each handler reads its body first, checks for edit and delete that the payment
 * exists, then checks the PIN, and only then opens one write transaction. Inside it the payment is
 * loaded again and its ledger posting reversed. Where money remains, a new posting is made and its
 * id stored on the row; the handler then writes an audit record. Restoring depends on deletion
 * keeping the reversed posting's id on the row.
 */
#include "api/journal/corrections.h"

#include <algorithm>

#include "api/appointments/record.h"
#include "api/body_fields.h"
#include "api/journal/pin.h"
#include "api/middleware.h"
#include "api/money/author.h"
#include "api/money/fields.h"
#include "api/money/limits.h"
#include "api/reception/checkout_request.h"
#include "api/reception/payment_methods.h"
#include "api/reception/pricing.h"
#include "api/reception/transaction_store.h"
#include "api/request_params.h"
#include "audit/audit.h"
#include "auth/crypto.h"
#include "auth/principal.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/dialect.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::journal {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

// Length bounds of the delete reason, used by reason_text.
constexpr std::size_t kMinReason = 3;
constexpr std::size_t kMaxReason = 500;
// The most lines an edit may send.
constexpr std::size_t kMaxLines = 200;

// One stored line of a payment; edit_items keeps a line without service_id unchanged.
struct StoredLine {
  std::optional<std::string> service_id;
  std::string name;
  std::int64_t quantity = 1;
  std::int64_t unit_price_uzs = 0;
  std::int64_t discount_uzs = 0;
  std::int64_t amount_uzs = 0;
};

// A payment row with its lines and paid parts. posting_id names the ledger posting currently
// booked for it, and deleted_at is set while it sits in the trash.
struct StoredPayment {
  std::string id;
  std::string register_;
  std::optional<std::string> shift_id;
  std::optional<std::string> patient_id;
  std::optional<std::string> doctor_id;
  std::string payment_method;
  std::int64_t total_uzs = 0;
  std::int64_t paid_uzs = 0;
  std::int64_t debt_uzs = 0;
  std::string status;
  bool is_void = false;
  std::optional<std::string> notes;
  std::optional<std::string> posting_id;
  std::optional<std::string> deleted_at;
  std::string created_at;
  std::optional<std::string> cashier_name;
  std::vector<StoredLine> lines;
  std::vector<reception::PaymentLeg> legs;
};

// A NULL column becomes nullopt instead of an empty text.
std::optional<std::string> opt_text(tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? std::nullopt : std::optional(s.column_text(col));
}

json text_or_null(const std::optional<std::string>& v) {
  return v ? json(*v) : json(nullptr);
}

// Only rows of kind 'payment' in the clinic are found, and other kinds read as missing. Lines come
// in stored position order, and paid parts in id order.
std::optional<StoredPayment> load_payment(tulpor::db::Connection& c, const std::string& clinic,
                                          const std::string& id) {
  auto s = c.prepare(
      "SELECT id, register, shift_id, patient_id, doctor_id, payment_method, total_uzs, paid_uzs, "
      "debt_uzs, status, is_void, notes, posting_id, deleted_at, created_at, cashier_name "
      "FROM transactions WHERE clinic_id = ?1 AND id = ?2 AND kind = 'payment'");
  s.bind(1, clinic).bind(2, id);
  if (!s.step())
    return std::nullopt;
  StoredPayment p{.id = s.column_text(0),
                  .register_ = s.column_text(1),
                  .shift_id = opt_text(s, 2),
                  .patient_id = opt_text(s, 3),
                  .doctor_id = opt_text(s, 4),
                  .payment_method = s.column_text(5),
                  .total_uzs = s.column_int(6),
                  .paid_uzs = s.column_int(7),
                  .debt_uzs = s.column_int(8),
                  .status = s.column_text(9),
                  .is_void = s.column_int(10) != 0,
                  .notes = opt_text(s, 11),
                  .posting_id = opt_text(s, 12),
                  .deleted_at = opt_text(s, 13),
                  .created_at = s.column_text(14),
                  .cashier_name = opt_text(s, 15),
                  .lines = {},
                  .legs = {}};
  auto items = c.prepare(
      "SELECT service_id, service_name_snapshot, quantity, unit_price_uzs, discount_uzs, "
      "final_amount_uzs FROM transaction_items WHERE transaction_id = ?1 ORDER BY position");
  items.bind(1, id);
  while (items.step())
    p.lines.push_back({opt_text(items, 0), items.column_text(1), items.column_int(2),
                       items.column_int(3), items.column_int(4), items.column_int(5)});
  auto legs = c.prepare(
      "SELECT method, amount_uzs FROM transaction_payments WHERE transaction_id = ?1 ORDER BY id");
  legs.bind(1, id);
  while (legs.step())
    p.legs.push_back({legs.column_text(0), legs.column_int(1)});
  return p;
}

// The snapshot written to the audit log as the before or after of an edit, delete or restore.
json payment_json(const StoredPayment& p) {
  json lines = json::array();
  for (const auto& l : p.lines)
    lines.push_back({{"service_id", text_or_null(l.service_id)},
                     {"name", l.name},
                     {"quantity", l.quantity},
                     {"unit_price_uzs", l.unit_price_uzs},
                     {"discount_uzs", l.discount_uzs},
                     {"amount_uzs", l.amount_uzs}});
  json legs = json::array();
  for (const auto& l : p.legs)
    legs.push_back({{"method", l.method}, {"amount_uzs", l.amount_uzs}});
  return {{"id", p.id},
          {"total_uzs", p.total_uzs},
          {"paid_uzs", p.paid_uzs},
          {"debt_uzs", p.debt_uzs},
          {"status", p.status},
          {"payment_method", p.payment_method},
          {"doctor_id", text_or_null(p.doctor_id)},
          {"notes", text_or_null(p.notes)},
          {"posting_id", text_or_null(p.posting_id)},
          {"items", std::move(lines)},
          {"payments", std::move(legs)}};
}

ApiError not_found() {
  return ApiError(404, "NOT_FOUND", "To'lov topilmadi");
}

// An id that is not a payment of the clinic is 404 before the PIN is checked, so that a PIN
// attempt is only ever counted against a real record.
void require_known_payment(tulpor::db::Database& db, const std::string& clinic,
                           const std::string& id) {
  // A separate read, outside the write transaction that later loads the payment again.
  const bool known = db.read([&](tulpor::db::Connection& c) {
    auto s = c.prepare(
        "SELECT 1 FROM transactions WHERE clinic_id = ?1 AND id = ?2 AND kind = 'payment'");
    s.bind(1, clinic).bind(2, id);
    return s.step();
  });
  if (!known)
    throw not_found();
}

// The stored method of legs: the one method, "mixed" for several, "debt" when nothing is paid.
std::string method_of(const std::vector<reception::PaymentLeg>& legs, const std::string& fallback) {
  // Example: no legs give the debt method, [cash, cash] gives "cash", and [cash, card] gives the
  // mixed method.
  if (legs.empty())
    return std::string(reception::kDebtMethod);
  for (const auto& l : legs)
    if (l.method != legs.front().method)
      return std::string(reception::kMixedMethod);
  return legs.empty() ? fallback : legs.front().method;
}

// The paid legs cut down to `limit`, taking from the last leg first.
std::vector<reception::PaymentLeg> cut_legs(std::vector<reception::PaymentLeg> legs,
                                            std::int64_t limit) {
  // Example: legs cash 60,000 and card 40,000 with limit 70,000 make paid 100,000, so the card
  // gives up 30,000 and keeps 10,000. With limit 50,000 the card drops to 0 and is erased, and
  // cash gives up 10,000.
  std::int64_t paid = 0;
  for (const auto& l : legs)
    paid += l.amount_uzs;
  // Stops once paid is at or under the limit, so legs already within it come back unchanged.
  for (auto it = legs.rbegin(); it != legs.rend() && paid > limit; ++it) {
    const std::int64_t take = std::min(it->amount_uzs, paid - limit);
    it->amount_uzs -= take;
    paid -= take;
  }
  std::erase_if(legs, [](const reception::PaymentLeg& l) { return l.amount_uzs == 0; });
  return legs;
}

// Builds a payment's ledger posting. Revenue gets -total; each paid leg goes to the register's
// drawer for cash, or to its method's provider account otherwise; the unpaid rest goes to the
// patient's debt. With debt = total - paid the entries sum to zero: total 100,000 with 70,000 cash
// gives -100,000, +70,000 and +30,000.
tulpor::ledger::Posting payment_posting(const std::string& clinic, const StoredPayment& p,
                                        std::int64_t total, std::int64_t debt,
                                        const std::vector<reception::PaymentLeg>& legs,
                                        const std::string& method,
                                        const std::optional<std::string>& reason,
                                        const money::Author& author) {
  tulpor::ledger::Posting posting{.clinic_id = clinic,
                                  .register_ = p.register_,
                                  .shift_id = p.shift_id,
                                  .kind = std::string(tulpor::ledger::kPayment),
                                  .method = method,
                                  .ref_type = "transaction",
                                  .ref_id = p.id,
                                  .reason = reason,
                                  .author_id = author.id,
                                  .author_name = author.name,
                                  .reverses_posting_id = std::nullopt,
                                  .entries = {}};
  posting.entries.push_back({std::string(tulpor::ledger::kRevenue), -total});
  for (const auto& leg : legs)
    posting.entries.push_back({leg.method == "cash" ? tulpor::ledger::drawer(p.register_)
                                                    : tulpor::ledger::provider(leg.method),
                               leg.amount_uzs});
  // The debt entry is added only for a payment tied to a patient.
  if (debt > 0 && p.patient_id)
    posting.entries.push_back({tulpor::ledger::patient_debt(*p.patient_id), debt});
  return posting;
}

// One line as sent in an edit. edit_items fills in its name from the catalog and computes its
// amount.
struct EditLine {
  std::string service_id;
  std::int64_t quantity = 1;
  std::int64_t unit_price_uzs = 0;
  std::int64_t discount_uzs = 0;
};

// Reads the items array and reports each bad line under "items.<i>" or "items.<i>.<field>",
// leaving it out. An empty result removes every stored line that has a service id.
std::vector<EditLine> read_lines(BodyFields& body) {
  std::vector<EditLine> out;
  const auto items = body.value("items", true);
  if (!items)
    return out;
  // A value that is not an array, or one with more than kMaxLines entries, fails the whole key,
  // and no line is read.
  if (!items->is_array() || items->size() > kMaxLines) {
    body.fail("items", "Xizmatlar ro'yxati noto'g'ri (ko'pi bilan 200 qator)");
    return out;
  }
  for (std::size_t i = 0; i < items->size(); ++i) {
    const std::string at = "items." + std::to_string(i);
    const auto& item = (*items)[i];
    if (!item.is_object()) {
      body.fail(at.c_str(), "Qator noto'g'ri");
      continue;
    }
    BodyFields line(item);
    EditLine l;
    const auto sid = line.text("service_id", {.required = true, .max = 64});
    const auto qty =
        line.integer("quantity", {.required = true, .min = 1, .max = reception::kMaxQuantity});
    const auto price = money::amount(line, "unit_price_uzs", {.required = true});
    const auto discount = money::amount(line, "discount_uzs");
    // Each failed field is copied onto the outer body under its full path, e.g.
    // "items.2.quantity".
    for (const char* key : {"service_id", "quantity", "unit_price_uzs", "discount_uzs"})
      if (line.failed(key))
        body.fail((at + "." + key).c_str(), "Qiymat noto'g'ri");
    if (!sid || !qty || !price)
      continue;
    l.service_id = *sid;
    l.quantity = *qty;
    l.unit_price_uzs = *price;
    l.discount_uzs = discount.value_or(0);
    // Example: 2 × 50,000 allows a discount of up to 100,000, so 100,001 is refused for that line.
    if (l.discount_uzs > l.unit_price_uzs * l.quantity) {
      body.fail((at + ".discount_uzs").c_str(), "Chegirma qator summasidan katta");
      continue;
    }
    out.push_back(l);
  }
  return out;
}

// Returns nullopt only when payments is absent, which makes edit_items cut the stored legs
// instead. A present key yields a vector even when it fails, with bad entries reported per index
// and left out.
std::optional<std::vector<reception::PaymentLeg>> read_legs(BodyFields& body) {
  const auto given = body.value("payments");
  if (!given)
    return std::nullopt;
  std::vector<reception::PaymentLeg> legs;
  // At most 20 legs.
  if (!given->is_array() || given->size() > 20) {
    body.fail("payments", "To'lov bo'laklari noto'g'ri");
    return legs;
  }
  for (std::size_t i = 0; i < given->size(); ++i) {
    const std::string at = "payments." + std::to_string(i);
    if (!(*given)[i].is_object()) {
      body.fail(at.c_str(), "Bo'lak noto'g'ri");
      continue;
    }
    BodyFields leg((*given)[i]);
    const auto method = leg.text("method", {.required = true, .max = 32});
    const auto amount = money::amount(leg, "amount_uzs", {.required = true});
    if (!method || !reception::is_payment_method(*method)) {
      body.fail((at + ".method").c_str(), "To'lov usuli noto'g'ri");
      continue;
    }
    if (!amount) {
      body.fail((at + ".amount_uzs").c_str(), "Summa noto'g'ri");
      continue;
    }
    // Zero-amount legs are dropped, so [{cash, 0}] counts as nothing paid.
    if (*amount > 0)
      legs.push_back({*method, *amount});
  }
  return legs;
}

// An empty result stands for a service not in the clinic's catalog, and edit_items refuses such a
// line.
std::string service_name(tulpor::db::Connection& c, const std::string& clinic,
                         const std::string& service_id) {
  auto s = c.prepare(
      "SELECT display_name FROM catalog_rows WHERE clinic_id = ?1 AND entity = 'services' AND "
      "id = ?2");
  s.bind(1, clinic).bind(2, service_id);
  return s.step() ? s.column_text(0) : std::string();
}

// Deletes all lines and paid parts of the transaction, then writes them again from the vectors,
// renumbering positions from 1 in vector order.
void replace_lines_and_legs(tulpor::db::Connection& c, const std::string& clinic,
                            const std::string& id, const std::vector<StoredLine>& lines,
                            const std::vector<reception::PaymentLeg>& legs) {
  auto drop_items = c.prepare("DELETE FROM transaction_items WHERE transaction_id = ?1");
  drop_items.bind(1, id);
  drop_items.step();
  auto drop_legs = c.prepare("DELETE FROM transaction_payments WHERE transaction_id = ?1");
  drop_legs.bind(1, id);
  drop_legs.step();
  auto item = c.prepare(
      "INSERT INTO transaction_items (transaction_id, clinic_id, position, service_id, "
      "service_name_snapshot, quantity, unit_price_uzs, discount_uzs, final_amount_uzs) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  std::int64_t position = 0;
  for (const auto& l : lines) {
    // reset lets the one prepared statement be bound and run again for each line.
    item.reset();
    item.bind(1, id).bind(2, clinic).bind(3, ++position);
    item.bind_optional(4, l.service_id);
    item.bind(5, l.name).bind(6, l.quantity).bind(7, l.unit_price_uzs);
    item.bind(8, l.discount_uzs).bind(9, l.amount_uzs);
    item.step();
  }
  auto leg = c.prepare(
      "INSERT INTO transaction_payments (transaction_id, clinic_id, method, amount_uzs) VALUES "
      "(?1, ?2, ?3, ?4)");
  for (const auto& l : legs) {
    leg.reset();
    leg.bind(1, id).bind(2, clinic).bind(3, l.method).bind(4, l.amount_uzs);
    leg.step();
  }
}

// The reason is required: 3 to 500 characters, with several lines allowed.
std::string reason_text(BodyFields& body) {
  const auto reason =
      body.text("reason", {.required = true, .min = kMinReason, .max = kMaxReason, .lines = true});
  // Covers a reason that read as nothing without a failure of its own, so a missing reason is
  // always reported.
  if (!reason && !body.failed("reason"))
    body.fail("reason", "Sabab kamida 3 belgidan iborat bo'lsin");
  return reason.value_or("");
}

// The summary stored as JSON text with a trash entry, so that list_trash can show a payment
// without reading its transaction.
json trash_summary(tulpor::db::Connection& c, const std::string& clinic, const StoredPayment& p) {
  std::optional<std::string> patient_name, doctor_name;
  // Names are looked up at delete time and stay null when the patient or doctor row is not found.
  if (p.patient_id) {
    auto s = c.prepare("SELECT full_name FROM patients WHERE clinic_id = ?1 AND id = ?2");
    s.bind(1, clinic).bind(2, *p.patient_id);
    if (s.step())
      patient_name = s.column_text(0);
  }
  if (p.doctor_id) {
    auto s = c.prepare("SELECT COALESCE(full_name, email) FROM users WHERE id = ?1");
    s.bind(1, *p.doctor_id);
    if (s.step())
      doctor_name = s.column_text(0);
  }
  json services = json::array();
  for (const auto& l : p.lines)
    services.push_back(
        {{"name", l.name}, {"type", nullptr}, {"qty", l.quantity}, {"amount", l.amount_uzs}});
  return {{"title", "To'lov " + reception::format_uzs(p.total_uzs)},
          {"occurred_at", p.created_at},
          {"patient_name", text_or_null(patient_name)},
          {"doctor_name", text_or_null(doctor_name)},
          {"shift_label", nullptr},
          {"services", std::move(services)},
          {"total_uzs", p.total_uzs},
          {"paid_uzs", p.paid_uzs},
          {"debt_uzs", p.debt_uzs}};
}

}  // namespace

// Replaces a payment's service lines and, optionally, its paid parts, then books its money again
// in the ledger.
Response edit_items(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::string id = ctx.param("id");
  BodyFields body(ctx.body);
  const auto pin = pin_field(body);
  const std::vector<EditLine> lines = read_lines(body);
  const auto notes = body.text("notes", {.max = text_limits::kNote, .lines = true});
  // has() tells whether doctor_id was sent at all. Sent without a value, it clears the doctor;
  // left out, it keeps the stored one.
  const bool doctor_given = body.has("doctor_id");
  const auto doctor_id = body.text("doctor_id", {.max = 64});
  const auto legs_given = read_legs(body);
  body.done();

  require_known_payment(db, clinic, id);
  require_journal_pin(db, clinic, *pin);

  const json result = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // Loaded again inside the transaction, because the earlier existence check ran in a separate
    // read.
    auto before = load_payment(c, clinic, id);
    if (!before)
      throw not_found();
    // A payment that is in the trash or void is refused with 409.
    if (before->deleted_at || before->is_void)
      throw ApiError(409, "TRANSACTION_NOT_EDITABLE",
                     "Bu to'lov bekor qilingan yoki Savatchada: tahrirlab bo'lmaydi");

    // Only a doctor id sent with a value is checked against the clinic's active doctors.
    if (doctor_given && doctor_id && !appointments::active_doctor_name(c, clinic, *doctor_id))
      throw ApiError::validation({{"doctor_id", {"Shifokor topilmadi yoki faol emas"}}});

    // Lines the payment holds without a service id stay as they are; the sent lines replace
    // every line that has one.
    std::vector<StoredLine> new_lines;
    for (const auto& l : before->lines)
      if (!l.service_id)
        new_lines.push_back(l);
    // Every unknown service is collected and reported together, each under its own index.
    json refused = json::object();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string name = service_name(c, clinic, lines[i].service_id);
      if (name.empty()) {
        refused["items." + std::to_string(i) + ".service_id"].push_back("Xizmat topilmadi");
        continue;
      }
      // Example: 3 × 40,000 with a discount of 20,000 gives 100,000.
      const std::int64_t amount =
          lines[i].unit_price_uzs * lines[i].quantity - lines[i].discount_uzs;
      new_lines.push_back({lines[i].service_id, name, lines[i].quantity, lines[i].unit_price_uzs,
                           lines[i].discount_uzs, amount});
    }
    if (!refused.empty())
      throw ApiError::validation(refused);
    // The total includes the kept lines that have no service id.
    std::int64_t total = 0;
    for (const auto& l : new_lines)
      total = money::checked_add(total, l.amount_uzs, "items");
    // An edit whose total exceeds kMaxAmountUzs is refused.
    if (total > money::kMaxAmountUzs)
      throw ApiError::validation({{"items", {"Jami summa juda katta"}}});

    std::vector<reception::PaymentLeg> legs;
    // Sent legs must not pay more than the new total. When none are sent, the stored legs are cut
    // down to the total, taking from the last leg first.
    if (legs_given) {
      legs = *legs_given;
      std::int64_t paid = 0;
      for (const auto& l : legs)
        paid = money::checked_add(paid, l.amount_uzs, "payments");
      if (paid > total)
        throw ApiError::validation({{"payments",
                                     {"To'langan summa jami summadan (" +
                                      reception::format_uzs(total) + ") ko'p bo'lmasin"}}});
    } else {
      legs = cut_legs(before->legs, total);
    }
    std::int64_t paid = 0;
    for (const auto& l : legs)
      paid += l.amount_uzs;
    // Whatever the legs do not cover becomes debt; e.g. a total of 120,000 with 70,000 paid leaves
    // 50,000.
    const std::int64_t debt = total - paid;
    const std::string method = method_of(legs, before->payment_method);
    const auto author = money::author_of(c, who);
    // The ledger reason is the notes when given and a fixed text otherwise; the audit metadata
    // below keeps the notes alone.
    const std::optional<std::string> reason =
        notes ? notes : std::optional<std::string>("Jurnalda tahrirlandi");

    // The old posting is reversed before the new one is posted, so afterwards only the new booking
    // stands for this payment.
    if (before->posting_id)
      tulpor::ledger::reverse(c, clinic, *before->posting_id, std::string(tulpor::ledger::kPayment),
                              reason, author.id, author.name);
    std::optional<std::string> posting_id;
    // A total of 0 makes no posting and leaves posting_id NULL.
    if (total > 0)
      posting_id = tulpor::ledger::post(
          c, payment_posting(clinic, *before, total, debt, legs, method, reason, author));

    auto update = c.prepare(
        "UPDATE transactions SET total_uzs = ?3, paid_uzs = ?4, debt_uzs = ?5, status = ?6, "
        "payment_method = ?7, doctor_id = ?8, notes = ?9, posting_id = ?10, discount_uzs = ?11 "
        "WHERE clinic_id = ?1 AND id = ?2");
    // The stored discount is the sum over all new lines, kept ones included.
    std::int64_t discount = 0;
    for (const auto& l : new_lines)
      discount += l.discount_uzs;
    update.bind(1, clinic).bind(2, id).bind(3, total).bind(4, paid).bind(5, debt);
    update.bind(6, reception::payment_status(paid, debt)).bind(7, method);
    // When doctor_id was sent, its value (possibly none) is written instead of the stored one.
    update.bind_optional(8, doctor_given ? doctor_id : before->doctor_id);
    update.bind_optional(9, notes ? notes : before->notes);
    update.bind_optional(10, posting_id);
    update.bind(11, discount);
    update.step();
    // Runs after the row update, with the same lines and legs the totals were computed from.
    replace_lines_and_legs(c, clinic, id, new_lines, legs);

    // Read back after the writes, so the audit "after" snapshot shows what was stored.
    const auto after = load_payment(c, clinic, id);
    tulpor::audit::record(
        c, {.clinic_id = clinic,
            .actor = tulpor::audit::actor_of(c, who),
            .action = "transaction.edited",
            .resource_type = "transaction",
            .resource_id = id,
            .patient_id = before->patient_id,
            .summary = "To'lov tahrirlandi: " + reception::format_uzs(before->total_uzs) + " → " +
                       reception::format_uzs(total),
            .before = payment_json(*before),
            .after = payment_json(*after),
            .metadata = {{"reason", text_or_null(notes)}}});
    // diff_uzs is the new total minus the old one, and is negative when the edit lowers it.
    json out = {{"ok", true},
                {"transaction_id", id},
                {"old_amount_uzs", before->total_uzs},
                {"new_amount_uzs", total},
                {"paid_uzs", paid},
                {"debt_uzs", debt},
                {"diff_uzs", total - before->total_uzs},
                {"items_count", static_cast<std::int64_t>(new_lines.size())}};
    // The commit comes last, after the audit record, so a throw anywhere above commits nothing.
    tx.commit();
    return out;
  });
  return Response::json(result);
}

// Moves a payment to the trash: its posting is reversed, the row is marked deleted, and a trash
// entry with a summary is written and audited.
Response delete_transaction(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::string id = ctx.param("id");
  // BodyFields keeps a reference: the body it reads must outlive it.
  const json payload = ctx.body.is_null() ? json::object() : ctx.body;
  BodyFields body(payload);
  const auto pin = pin_field(body);
  const std::string reason = reason_text(body);
  body.done();

  require_known_payment(db, clinic, id);
  require_journal_pin(db, clinic, *pin);

  const json result = db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    const auto p = load_payment(c, clinic, id);
    if (!p)
      throw not_found();
    // A payment already in the trash is refused with 409 before any ledger work.
    if (p->deleted_at)
      throw ApiError(409, "ALREADY_DELETED", "Bu to'lov allaqachon Savatchada");
    const auto author = money::author_of(c, who);
    const std::string now = tulpor::ledger::now_iso();
    // posting_id stays on the row after the reversal, because restore_from_trash reads that
    // posting's entries to book them again.
    if (p->posting_id)
      tulpor::ledger::reverse(c, clinic, *p->posting_id, std::string(tulpor::ledger::kPayment),
                              "Savatchaga o'chirildi: " + reason, author.id, author.name);
    auto mark = c.prepare(
        "UPDATE transactions SET deleted_at = ?3, deleted_by = ?4, deleted_by_name = ?5, "
        "delete_reason = ?6 WHERE clinic_id = ?1 AND id = ?2");
    // The deletion is a mark, not a DELETE, so lines, paid parts and the posting id remain for a
    // restore.
    mark.bind(1, clinic).bind(2, id).bind(3, now).bind(4, author.id).bind(5, author.name);
    mark.bind(6, reason);
    mark.step();
    // The trash id is returned and kept in the audit metadata, and restore_from_trash takes it as
    // its id.
    const std::string trash_id = tulpor::auth::new_uuid();
    auto bin = c.prepare(
        "INSERT INTO trash_entries (id, clinic_id, kind, source_id, reason, summary, deleted_at, "
        "deleted_by, deleted_by_name) VALUES (?1, ?2, 'transaction', ?3, ?4, ?5, ?6, ?7, ?8)");
    bin.bind(1, trash_id).bind(2, clinic).bind(3, id).bind(4, reason);
    bin.bind(5, trash_summary(c, clinic, *p).dump()).bind(6, now).bind(7, author.id);
    bin.bind(8, author.name);
    bin.step();
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, who),
                              .action = "transaction.deleted",
                              .resource_type = "transaction",
                              .resource_id = id,
                              .patient_id = p->patient_id,
                              .summary = "To'lov Savatchaga o'chirildi",
                              .before = payment_json(*p),
                              .after = nullptr,
                              .metadata = {{"reason", reason}, {"trash_id", trash_id}}});
    tx.commit();
    return json{{"ok", true}, {"kind", "transaction"}, {"source_id", id}, {"trash_id", trash_id}};
  });
  return Response::json(result);
}

// An empty kind lists all kinds; any other kind must be one of the three named.
Response list_trash(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string kind = query_text(ctx, "kind", 32);
  if (!kind.empty() && kind != "transaction" && kind != "pharmacy_sale" && kind != "inpatient")
    throw ApiError::validation({{"kind", {"Tur noto'g'ri"}}});
  const bool include_restored = query_flag(ctx, "include_restored");
  return db.read([&](tulpor::db::Connection& c) {
    // A NULL ?2 turns the kind filter off, and ?3 set to 1 also returns entries already restored.
    auto s = c.prepare(
        "SELECT id, kind, source_id, reason, summary, deleted_at, restored_at, deleted_by_name "
        "FROM trash_entries WHERE clinic_id = ?1 AND (CAST(?2 AS TEXT) IS NULL OR kind = ?2) "
        "AND (?3 <> 0 OR restored_at IS NULL) ORDER BY deleted_at DESC, id DESC LIMIT 500");
    s.bind(1, clinic);
    s.bind_optional(2, kind.empty() ? std::nullopt : std::optional(kind));
    s.bind(3, std::int64_t{include_restored ? 1 : 0});
    json out = json::array();
    // The summary is parsed with exceptions turned off, so one malformed stored summary does not
    // fail the whole list.
    while (s.step())
      out.push_back({{"id", s.column_text(0)},
                     {"kind", s.column_text(1)},
                     {"source_id", s.column_text(2)},
                     {"reason", s.column_text(3)},
                     {"summary", json::parse(s.column_text(4), nullptr, false)},
                     {"deleted_at", s.column_text(5)},
                     {"restored_at", text_or_null(opt_text(s, 6))},
                     {"deleted_by_name", text_or_null(opt_text(s, 7))}});
    return Response::json(out);
  });
}

// Brings a trashed payment back, found through its trash entry id.
Response restore_from_trash(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  const auto trash_id = body.text("id", {.required = true, .max = 64});
  const auto pin = pin_field(body);
  body.done();

  require_journal_pin(db, clinic, *pin);

  db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c);
    // Only an entry of the caller's clinic that is not yet restored is found.
    auto entry = c.prepare(
        "SELECT kind, source_id FROM trash_entries WHERE clinic_id = ?1 AND id = ?2 AND "
        "restored_at IS NULL");
    entry.bind(1, clinic).bind(2, *trash_id);
    if (!entry.step())
      throw ApiError(404, "NOT_FOUND", "Savatchada bunday yozuv yo'q");
    // Only payments can be restored; other kinds answer 409.
    if (entry.column_text(0) != "transaction")
      throw ApiError(409, "NOT_RESTORABLE", "Bu turdagi yozuvni hozircha qaytarib bo'lmaydi");
    const std::string id = entry.column_text(1);
    const auto p = load_payment(c, clinic, id);
    // The payment must still be marked deleted, so one already back in the journal is refused.
    if (!p || !p->deleted_at)
      throw ApiError(409, "NOT_RESTORABLE", "To'lov Savatchada emas");
    const auto author = money::author_of(c, who);
    std::optional<std::string> posting_id;
    // A payment without a posting, e.g. one with a total of 0, is restored without ledger work.
    if (p->posting_id) {
      // The payment's money booked again: the entries of its reversed posting as they were.
      tulpor::ledger::Posting again{.clinic_id = clinic,
                                    .register_ = p->register_,
                                    .shift_id = p->shift_id,
                                    .kind = std::string(tulpor::ledger::kPayment),
                                    .method = p->payment_method,
                                    .ref_type = "transaction",
                                    .ref_id = id,
                                    .reason = "Savatchadan qaytarildi",
                                    .author_id = author.id,
                                    .author_name = author.name,
                                    .reverses_posting_id = std::nullopt,
                                    .entries = {}};
      // Copies the account and amount of each entry of the posting the delete reversed, with the
      // sign unchanged, so the money comes back as it was first booked.
      auto lines =
          c.prepare("SELECT account, amount_uzs FROM ledger_entries WHERE posting_id = ?1");
      lines.bind(1, *p->posting_id);
      while (lines.step())
        again.entries.push_back({lines.column_text(0), lines.column_int(1)});
      posting_id = tulpor::ledger::post(c, again);
    }
    // Clears every deletion field and points posting_id at the new posting, or NULL when there is
    // none.
    const std::string now = tulpor::ledger::now_iso();
    auto mark = c.prepare(
        "UPDATE transactions SET deleted_at = NULL, deleted_by = NULL, deleted_by_name = NULL, "
        "delete_reason = NULL, posting_id = ?3 WHERE clinic_id = ?1 AND id = ?2");
    mark.bind(1, clinic).bind(2, id);
    mark.bind_optional(3, posting_id);
    mark.step();
    // The trash entry is kept and marked restored, so list_trash still shows it when
    // include_restored is set.
    auto done = c.prepare(
        "UPDATE trash_entries SET restored_at = ?3, restored_by = ?4 WHERE clinic_id = ?1 AND "
        "id = ?2");
    done.bind(1, clinic).bind(2, *trash_id).bind(3, now).bind(4, author.id);
    done.step();
    // The "after" snapshot is read back from the restored row within the same transaction.
    tulpor::audit::record(c, {.clinic_id = clinic,
                              .actor = tulpor::audit::actor_of(c, who),
                              .action = "transaction.restored",
                              .resource_type = "transaction",
                              .resource_id = id,
                              .patient_id = p->patient_id,
                              .summary = "To'lov Savatchadan qaytarildi",
                              .before = nullptr,
                              .after = payment_json(*load_payment(c, clinic, id)),
                              .metadata = {{"trash_id", *trash_id}}});
    tx.commit();
  });
  return Response::json({{"ok", true}, {"id", *trash_id}});
}

}  // namespace tulpor::api::journal
