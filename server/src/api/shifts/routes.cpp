// Cash shifts: the active shift of a register, opening with a duty operator's PIN, closing
// against counted cash, the PIN pass for money-out operations, and the shift lists. Money moves
// only through the ledger (docs/ledger.md); every change is one transaction.
#include "api/routes.h"

#include <cctype>

#include "api/clinic/clinic_day.h"
#include "api/middleware.h"
#include "api/money/author.h"
#include "api/money/fields.h"
#include "api/request_params.h"
#include "api/shift_operators/pin.h"
#include "api/shifts/pin_pass.h"
#include "api/shifts/reports.h"
#include "api/shifts/shift_record.h"
#include "auth/crypto.h"
#include "db/connection.h"
#include "db/database.h"
#include "http/error.h"
#include "ledger/ledger.h"

namespace tulpor::api::shifts {

namespace {

using nlohmann::json;
using tulpor::http::ApiError;
using tulpor::http::RequestContext;
using tulpor::http::Response;

constexpr const char* kNoOpenShift = "Ochiq smena yo'q. Avval smenani oching";
constexpr const char* kAlreadyClosed = "Bu smena allaqachon yopilgan";
constexpr const char* kOthersShift = "Boshqa xodimning smenasini ko'rish uchun ruxsat yo'q";
constexpr const char* kDifferenceNeedsNote = "Naqd farqi bor — yopish uchun sababini yozing.";

// Raised by verify_pin in two places: when its read finds no open shift, and when the shift is
// gone by the time the write runs.
ApiError no_open_shift() {
  return ApiError(409, "NO_OPEN_SHIFT", kNoOpenShift);
}

// A PIN as the desks send it: 4 to 8 digits.
std::optional<std::string> pin_of(BodyFields& body) {
  // The max of 8 cuts off longer input before the format check, and valid_pin_format then applies
  // the digit rule; a PIN that fails the format comes back as nullopt with the failure recorded on
  // body.
  const auto pin = body.text("pin", {.required = true, .max = 8});
  if (pin && !shift_operators::valid_pin_format(*pin)) {
    body.fail("pin", "PIN 4–8 ta raqamdan iborat bo'lishi kerak");
    return std::nullopt;
  }
  return pin;
}

// Books the cash movement of opening or closing a shift in the name of `who`.
void post_shift_cash(tulpor::db::Connection& c, const tulpor::auth::Principal& who,
                     const std::string& register_, const std::string& shift_id,
                     std::string_view kind, const std::optional<std::string>& reason,
                     std::vector<tulpor::ledger::Entry> entries) {
  // The posting is tied to the shift twice, as its shift_id and as its ref with ref_type shift,
  // and always uses the cash method. Callers pass a pair of entries: an amount on the drawer and
  // its negation on cash over/short, so each posting balances.
  const auto author = money::author_of(c, who);
  tulpor::ledger::post(c, {.clinic_id = *who.clinic_id,
                           .register_ = register_,
                           .shift_id = shift_id,
                           .kind = std::string(kind),
                           .method = "cash",
                           .ref_type = "shift",
                           .ref_id = shift_id,
                           .reason = reason,
                           .author_id = author.id,
                           .author_name = author.name,
                           .reverses_posting_id = std::nullopt,
                           .entries = std::move(entries)});
}

// An ISO moment of the query (compared as UTC text); 422 naming the key otherwise.
std::optional<std::string> moment_of_query(const RequestContext& ctx, const char* key) {
  // An absent or empty value means no bound, and list then binds '' so that its SQL skips the
  // comparison.
  const auto text = ctx.query.get(key);
  if (!text || text->empty())
    return std::nullopt;
  const std::string& t = *text;
  // Only the YYYY-MM-DD prefix is checked character by character. Beyond that, the value must be
  // exactly ten characters or end in Z, so a bare date or a moment ending in Z passes, while a
  // moment with an offset or without Z gets the 422. The accepted text is then compared with the
  // stored opened_at as a plain string.
  bool ok = t.size() >= 10 && t[4] == '-' && t[7] == '-';
  for (std::size_t i = 0; ok && i < 10; ++i)
    ok = i == 4 || i == 7 || std::isdigit(static_cast<unsigned char>(t[i]));
  ok = ok && (t.size() == 10 || t.back() == 'Z');
  if (!ok)
    throw ApiError::validation({{key, {"ISO vaqt (UTC, ...Z) bo'lishi kerak"}}});
  return t;
}

Response active(tulpor::db::Database& db, RequestContext& ctx) {
  const std::string clinic = *principal(ctx).clinic_id;
  const std::string register_ = money::register_of_query(ctx.query.get("register"));
  // Read-only: the reply is the reduced open-shift view for the register named in the query, or
  // JSON null when that register has none.
  return db.read([&](tulpor::db::Connection& c) {
    return Response::json(active_shift_json(c, clinic, register_));
  });
}

Response recent_closed(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const std::int64_t limit = query_count(ctx, "limit", 5, 50);
  const ShiftScope scope = shift_scope_of(who);
  return db.read([&](tulpor::db::Connection& c) {
    // Any status other than open counts as finished. The scope takes ?3 because clinic and limit
    // hold ?1 and ?2. rowid breaks ties between equal closed_at texts so the order is stable. The
    // LEFT JOIN keeps shifts whose operator row is gone and reports them with a null
    // operator_name.
    auto s = c.prepare(
        "SELECT s.id, o.full_name, s.opened_at, s.closed_at, s.expected_cash_uzs, "
        "s.actual_cash_uzs, s.cash_diff_uzs, s.register, s.opening_diff_uzs FROM shifts s LEFT "
        "JOIN shift_operators "
        "o ON o.id = s.operator_id WHERE s.clinic_id = ?1 AND s.status <> 'open' AND " +
        shift_scope_sql(3) + " ORDER BY s.closed_at DESC, s.rowid DESC LIMIT ?2");
    s.bind(1, clinic).bind(2, limit).bind(3, scope.user_id);
    json out = json::array();
    while (s.step())
      out.push_back(
          {{"id", s.column_text(0)},
           {"operator_name", s.column_is_null(1) ? json(nullptr) : json(s.column_text(1))},
           {"opened_at", s.column_text(2)},
           {"closed_at", s.column_text(3)},
           {"expected_cash_uzs", s.column_int(4)},
           {"actual_cash_uzs", s.column_int(5)},
           {"diff_uzs", s.column_int(6)},
           {"register", s.column_text(7)},
           {"opening_diff_uzs", s.column_is_null(8) ? json(nullptr) : json(s.column_int(8))}});
    return Response::json(out);
  });
}

Response list(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const ShiftScope scope = shift_scope_of(who);
  const auto from = moment_of_query(ctx, "from");
  const auto to = moment_of_query(ctx, "to");
  const std::int64_t limit = query_count(ctx, "limit", 200, 500);
  const auto reg = ctx.query.get("register");
  // Without a register in the query the empty string is bound, and ?4 = '' then drops the register
  // filter so every register is listed.
  const std::string register_ = reg ? money::register_of_query(reg) : std::string();
  return db.read([&](tulpor::db::Connection& c) {
    // Each optional filter is written as ?n = '' OR ..., so one statement serves every combination
    // of filters, and the scope takes ?6 after ?1 to ?5. Only ids are selected here; the full
    // record comes from shift_json, which also gives open shifts their live expected cash.
    auto s = c.prepare(
        "SELECT s.id FROM shifts s WHERE s.clinic_id = ?1 AND (?2 = '' OR s.opened_at >= ?2) "
        "AND (?3 = '' OR s.opened_at <= ?3) AND (?4 = '' OR s.register = ?4) AND " +
        shift_scope_sql(6) + " ORDER BY s.opened_at DESC, s.rowid DESC LIMIT ?5");
    s.bind(1, clinic).bind(2, from.value_or("")).bind(3, to.value_or("")).bind(4, register_);
    s.bind(5, limit).bind(6, scope.user_id);
    json out = json::array();
    while (s.step())
      if (auto shift = shift_json(c, clinic, s.column_text(0)))
        out.push_back(std::move(*shift));
    return Response::json(out);
  });
}

Response expected_cash(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  const ShiftScope scope = shift_scope_of(who);
  auto record = db.read([&](tulpor::db::Connection& c) -> std::optional<json> {
    // The figures are built before the scope check, so an unknown id ends in the 404 below while a
    // known shift outside the scope gets 403.
    auto out = expected_cash_json(c, clinic, ctx.param("id"));
    // Another member's closed shift: its existence is no secret within the clinic, its figures
    // are.
    if (out && !shift_in_scope(c, clinic, ctx.param("id"), scope))
      throw ApiError::forbidden(kOthersShift);
    return out;
  });
  if (!record)
    throw ApiError::not_found();
  return Response::json(*record);
}

Response open(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  // All fields are read before body.done(), and operator_id and pin are dereferenced only after
  // it.
  const auto operator_id = body.text("operator_id", {.required = true, .max = text_limits::kCode});
  const auto pin = pin_of(body);
  const auto schedule_id = body.text("schedule_id", {.max = text_limits::kCode});
  // A missing opening amount counts as zero.
  const auto opening = money::amount(body, "opening_cash_uzs").value_or(0);
  const auto opened_via = body.text("opened_via", {.max = 32});
  const std::string register_ = money::register_of(body, ctx.query.get("register"));
  body.done();

  // The PIN is verified before the writer is taken; its verdict is committed whatever it is (a
  // wrong PIN counts) and a refusal is answered after the commit.
  const auto proof = shift_operators::prove_operator_pin(db, clinic, *operator_id, *pin);
  std::optional<ApiError> refusal;
  const std::string id = db.write([&](tulpor::db::Connection& c) -> std::string {
    tulpor::db::Transaction tx(c);
    // One open shift per register. A shift already open on the register gives a 409 naming its
    // operator, or a dash when it has none, and its opening time in the clinic's local hours. This
    // check and the schedule check both throw before any PIN verdict is recorded.
    if (const auto held = active_shift_json(c, clinic, register_); !held.is_null()) {
      const json& op = held["operator"];
      const std::string name = op.is_null() ? "—" : op["full_name"].get<std::string>();
      const std::string since =
          local_hhmm(clinic_time_zone(c, clinic), held["opened_at"].get<std::string>());
      throw ApiError(
          409, "SHIFT_ALREADY_OPEN",
          "Smena allaqachon ochiq: " + name + " (" + since + " dan beri). Avval uni yoping");
    }
    // A schedule id, when given, must belong to this clinic and must not be archived.
    if (schedule_id) {
      auto s = c.prepare(
          "SELECT 1 FROM shift_schedules WHERE clinic_id = ?1 AND id = ?2 AND archived_at IS "
          "NULL");
      s.bind(1, clinic).bind(2, *schedule_id);
      if (!s.step())
        throw ApiError::validation({{"schedule_id", {"Smena jadvali topilmadi"}}});
    }
    // record_pin_check turns the proof made outside the writer into a verdict recorded inside this
    // transaction.
    const auto check = shift_operators::record_pin_check(c, clinic, proof);
    if (check.verdict != shift_operators::PinVerdict::ok) {
      tx.commit();
      refusal = shift_operators::pin_refusal(check);
      // The empty id never reaches the client, because refusal is thrown once write returns.
      return {};
    }
    // The stated opening cash is what is in the drawer. A difference from the drawer's book
    // balance is booked and kept on the shift, never added on top of it.
    const std::int64_t book = tulpor::ledger::balance(c, clinic, tulpor::ledger::drawer(register_));
    std::int64_t opening_diff = 0;
    // The builtin detects signed 64-bit overflow of opening minus book, which is answered as a 422
    // on opening_cash_uzs instead of a wrapped difference.
    if (__builtin_sub_overflow(opening, book, &opening_diff))
      throw ApiError::validation({{"opening_cash_uzs", {"Summa juda katta"}}});
    const std::string shift_id = tulpor::auth::new_uuid();
    auto ins = c.prepare(
        "INSERT INTO shifts (id, clinic_id, register, status, operator_id, schedule_id, "
        "opened_via, opened_by, opened_at, opening_cash_uzs, carried_cash_uzs, opening_diff_uzs) "
        "VALUES (?1, ?2, ?3, 'open', ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    ins.bind(1, shift_id).bind(2, clinic).bind(3, register_).bind(4, *operator_id);
    schedule_id ? ins.bind(5, *schedule_id) : ins.bind_null(5);
    opened_via ? ins.bind(6, *opened_via) : ins.bind_null(6);
    // opened_by is the signed-in user and can differ from operator_id, the duty operator whose PIN
    // opened the shift; shift_scope_sql looks at both.
    ins.bind(7, who.user_id).bind(8, tulpor::ledger::now_iso()).bind(9, opening);
    ins.bind(10, book).bind(11, opening_diff);
    ins.step();
    // With no difference nothing is posted, so a matching opening leaves the ledger untouched.
    if (opening_diff != 0) {
      post_shift_cash(c, who, register_, shift_id, tulpor::ledger::kShiftOpen, "Ochilishdagi farq",
                      {{tulpor::ledger::drawer(register_), opening_diff},
                       {tulpor::ledger::cash_over_short(register_), -opening_diff}});
    }
    tx.commit();
    return shift_id;
  });
  if (refusal)
    throw *refusal;
  return Response::json({{"id", id}}, 201);
}

Response close(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  // actual_cash_uzs is required, while closing_notes is optional and may span several lines.
  const auto actual = money::amount(body, "actual_cash_uzs", {.required = true});
  const auto notes = body.text("closing_notes", {.max = text_limits::kNote, .lines = true});
  body.done();

  auto closed = db.write([&](tulpor::db::Connection& c) -> json {
    tulpor::db::Transaction tx(c);
    // The shift is looked up by clinic and id, so an id from another clinic is a plain 404.
    auto row = c.prepare("SELECT register, status FROM shifts WHERE clinic_id = ?1 AND id = ?2");
    row.bind(1, clinic).bind(2, ctx.param("id"));
    if (!row.step())
      throw ApiError::not_found();
    const std::string register_ = row.column_text(0);
    if (row.column_text(1) != "open")
      throw ApiError(409, "SHIFT_NOT_OPEN", kAlreadyClosed);
    const std::string shift_id = ctx.param("id");
    // Expected cash is the drawer's current ledger balance, which already includes the opening
    // difference and every posting made during the shift.
    const std::int64_t expected = live_expected_cash(c, clinic, register_);
    std::int64_t diff = 0;
    // Example: expected 1,200,000 and counted 1,150,000 give diff -50,000. The drawer is then
    // posted -50,000 and cash over/short +50,000, and a closing note becomes mandatory.
    if (__builtin_sub_overflow(*actual, expected, &diff))
      throw ApiError::validation({{"actual_cash_uzs", {"Summa juda katta"}}});
    if (diff != 0 && !notes)
      throw ApiError::validation({{"closing_notes", {kDifferenceNeedsNote}}}, kDifferenceNeedsNote);

    // A difference makes the drawer hold what was counted.
    if (diff != 0) {
      post_shift_cash(c, who, register_, shift_id, tulpor::ledger::kShiftClose, notes,
                      {{tulpor::ledger::drawer(register_), diff},
                       {tulpor::ledger::cash_over_short(register_), -diff}});
    }
    // The status = 'open' condition repeats the check above inside the update itself.
    // expected_cash_uzs is stored here, freezing the figure that shift_json computes live while
    // the shift is open.
    auto upd = c.prepare(
        "UPDATE shifts SET status = 'closed', closed_at = ?3, closed_by = ?4, "
        "expected_cash_uzs = ?5, actual_cash_uzs = ?6, cash_diff_uzs = ?7, closing_notes = ?8 "
        "WHERE clinic_id = ?1 AND id = ?2 AND status = 'open'");
    upd.bind(1, clinic).bind(2, shift_id).bind(3, tulpor::ledger::now_iso()).bind(4, who.user_id);
    upd.bind(5, expected).bind(6, *actual).bind(7, diff);
    notes ? upd.bind(8, *notes) : upd.bind_null(8);
    upd.step();
    // The shift is read back inside the transaction, so the response shows the closed row as it is
    // committed.
    auto out = shift_json(c, clinic, shift_id);
    tx.commit();
    return *out;
  });
  return Response::json(closed);
}

Response verify_pin(tulpor::db::Database& db, RequestContext& ctx) {
  const auto& who = principal(ctx);
  const std::string clinic = *who.clinic_id;
  BodyFields body(ctx.body);
  const auto pin = pin_of(body);
  const std::string register_ = money::register_of(body, ctx.query.get("register"));
  body.done();

  // The PIN is verified against the active shift's operator before the writer is taken; the
  // write re-reads the shift (a proof for another operator is checked again there).
  const auto held =
      db.read([&](tulpor::db::Connection& c) { return open_shift(c, clinic, register_); });
  if (!held)
    throw no_open_shift();
  // The proof is made for the operator seen in the read above.
  const auto proof = shift_operators::prove_operator_pin(db, clinic, held->operator_id, *pin);
  // The verdict of the run that committed (the work may run again after a lost race).
  const std::optional<ApiError> refusal =
      db.write([&](tulpor::db::Connection& c) -> std::optional<ApiError> {
        tulpor::db::Transaction tx(c);
        const auto shift = open_shift(c, clinic, register_);
        if (!shift)
          throw no_open_shift();
        // If a different operator's shift holds the register by the time of the write, the same
        // PIN is checked again through a fresh record for the current operator. No pass is ever
        // granted on the earlier operator's proof.
        auto check_for = proof;
        if (shift->operator_id != proof.operator_id)
          check_for = {shift->operator_id, *pin, {}, false};
        const auto check = shift_operators::record_pin_check(c, clinic, check_for);
        std::optional<ApiError> refused;
        // A good PIN grants this session a pass tied to the current shift; a bad one is only
        // recorded.
        if (check.verdict == shift_operators::PinVerdict::ok)
          grant_pin_pass(c, clinic, who.session_id, shift->id);
        else
          refused = shift_operators::pin_refusal(check);
        // The transaction commits either way, so failed checks are kept. The refusal leaves as a
        // return value, because throwing here would skip this commit.
        tx.commit();
        return refused;
      });
  if (refusal)
    throw *refusal;
  // expires_in_seconds tells the desk how long the pass granted by grant_pin_pass lasts.
  return Response::json({{"ok", true}, {"expires_in_seconds", kPinPassSeconds}});
}

}  // namespace

void register_routes(tulpor::http::RouteGroup& signed_in, Services& services) {
  auto& db = services.db;
  // Adapts a plain handler function to the router's callback that takes only the context. It
  // captures the database by reference, so services.db must outlive the routes.
  const auto route = [&db](Response (*fn)(tulpor::db::Database&, RequestContext&)) {
    return [&db, fn](RequestContext& ctx) { return fn(db, ctx); };
  };
  signed_in.get("/shifts/active", needs("cashier.view", route(active)));
  signed_in.get("/shifts/recent-closed", needs("cashier.view", route(recent_closed)));
  signed_in.get("/shifts/day-report", needs("cashier.view", route(day_report)));
  signed_in.get("/shifts/:id/report", needs("cashier.view", route(shift_report)));
  signed_in.get("/shifts", needs("cashier.view", route(list)));
  signed_in.get("/shifts/:id/expected-cash", needs("cashier.view", route(expected_cash)));
  // Reading shifts and the PIN check need cashier.view, opening needs cashier.accept_payment, and
  // closing needs cashier.close_shift.
  signed_in.post("/shifts/open", needs("cashier.accept_payment", route(open)));
  signed_in.patch("/shifts/:id/close", needs("cashier.close_shift", route(close)));
  signed_in.post("/shifts/active/verify-pin", needs("cashier.view", route(verify_pin)));
}

}  // namespace tulpor::api::shifts
