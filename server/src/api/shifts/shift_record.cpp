/*
 * Reads cash shifts out of the shifts table and the ledger and turns them into the JSON that the
 * shift routes return. shift_json is the central reader: it selects one shift with its operator,
 * and for an open shift it replaces the stored expected cash with the live drawer balance from
 * live_expected_cash. active_shift_json and expected_cash_json build on it, and expected_cash_json
 * adds a breakdown of the shift's ledger postings. shift_scope_of and shift_scope_sql limit which
 * shifts a member may see. shift_scope_sql produces a SQL condition that callers splice into their
 * own queries at a parameter number they choose.
 */
#include "api/shifts/shift_record.h"

#include "auth/principal.h"
#include "db/connection.h"
#include "ledger/ledger.h"

namespace tulpor::api::shifts {

namespace {

using nlohmann::json;

// The columns shift_json reads, in order.
constexpr const char* kShiftColumns =
    "s.id, s.register, s.opened_at, s.closed_at, s.status, s.opening_cash_uzs, "
    "s.expected_cash_uzs, s.actual_cash_uzs, s.cash_diff_uzs, s.closing_notes, o.id, "
    "o.full_name, o.role, s.carried_cash_uzs, s.opening_diff_uzs";

// Null columns become JSON null rather than empty text or zero.
json nullable_text(const tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? json(nullptr) : json(s.column_text(col));
}
json nullable_int(const tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? json(nullptr) : json(s.column_int(col));
}

}  // namespace

// Members with cashier.view_all_shifts get a default scope; everyone else gets a scope holding
// their own user id.
ShiftScope shift_scope_of(const tulpor::auth::Principal& who) {
  if (who.can("cashier.view_all_shifts"))
    return {};
  return {who.user_id};
}

std::string shift_scope_sql(int parameter) {
  // The one parameter appears four times, so the caller binds the user id only once. A shift is
  // visible when the parameter is '', when the shift is open, when the user opened or closed it,
  // or when its operator in the same clinic is linked to the user's profile.
  const std::string p = "?" + std::to_string(parameter);
  return "(" + p + " = '' OR s.status = 'open' OR s.opened_by = " + p + " OR s.closed_by = " + p +
         " OR EXISTS (SELECT 1 FROM shift_operators so WHERE so.id = s.operator_id AND "
         "so.clinic_id = s.clinic_id AND so.profile_id = " +
         p + "))";
}

bool shift_in_scope(tulpor::db::Connection& c, const std::string& clinic_id,
                    const std::string& shift_id, const ShiftScope& scope) {
  auto s = c.prepare("SELECT 1 FROM shifts s WHERE s.clinic_id = ?1 AND s.id = ?2 AND " +
                     shift_scope_sql(3));
  s.bind(1, clinic_id).bind(2, shift_id).bind(3, scope.user_id);
  // True when the shift exists in the clinic and passes the scope; this cannot tell a missing
  // shift from one outside the scope.
  return s.step();
}

std::optional<OpenShift> open_shift(tulpor::db::Connection& c, const std::string& clinic_id,
                                    const std::string& register_) {
  // Takes the first open row for the register. open() refuses a second open shift on a register,
  // which keeps this to one row.
  auto s = c.prepare(
      "SELECT id, operator_id, opening_cash_uzs FROM shifts WHERE clinic_id = ?1 AND "
      "register = ?2 AND status = 'open'");
  s.bind(1, clinic_id).bind(2, register_);
  if (!s.step())
    return std::nullopt;
  return OpenShift{s.column_text(0), s.column_text(1), s.column_int(2)};
}

std::int64_t live_expected_cash(tulpor::db::Connection& c, const std::string& clinic_id,
                                const std::string& register_) {
  // The drawer's balance over all of its postings, not only this shift's.
  return tulpor::ledger::balance(c, clinic_id, tulpor::ledger::drawer(register_));
}

std::optional<json> shift_json(tulpor::db::Connection& c, const std::string& clinic_id,
                               const std::string& shift_id) {
  // The operator columns come from a LEFT JOIN, so column 10 is null when the operator row is
  // missing, and the nested operator object then becomes null.
  auto s = c.prepare(std::string("SELECT ") + kShiftColumns +
                     " FROM shifts s LEFT JOIN shift_operators o ON o.id = s.operator_id "
                     "WHERE s.clinic_id = ?1 AND s.id = ?2");
  s.bind(1, clinic_id).bind(2, shift_id);
  if (!s.step())
    return std::nullopt;
  json out = {{"id", s.column_text(0)},
              {"register", s.column_text(1)},
              {"opened_at", s.column_text(2)},
              {"closed_at", nullable_text(s, 3)},
              {"status", s.column_text(4)},
              {"opening_cash_uzs", s.column_int(5)},
              {"expected_cash_uzs", nullable_int(s, 6)},
              {"actual_cash_uzs", nullable_int(s, 7)},
              {"cash_diff_uzs", nullable_int(s, 8)},
              {"closing_notes", nullable_text(s, 9)},
              {"carried_cash_uzs", s.column_int(13)},
              {"opening_diff_uzs", nullable_int(s, 14)},
              {"operator", s.column_is_null(10) ? json(nullptr)
                                                : json{{"id", s.column_text(10)},
                                                       {"full_name", s.column_text(11)},
                                                       {"role", s.column_text(12)}}}};
  // A closed shift keeps the figure stored at close; an open one shows what the drawer holds now.
  if (out["status"] == "open")
    out["expected_cash_uzs"] = live_expected_cash(c, clinic_id, out["register"].get<std::string>());
  return out;
}

json active_shift_json(tulpor::db::Connection& c, const std::string& clinic_id,
                       const std::string& register_) {
  const auto open = open_shift(c, clinic_id, register_);
  if (!open)
    return nullptr;
  const auto full = shift_json(c, clinic_id, open->id);
  if (!full)
    return nullptr;
  // Only the fields that show who holds the register and how it opened; the live cash figures are
  // left out.
  return {{"id", (*full)["id"]},
          {"register", (*full)["register"]},
          {"opened_at", (*full)["opened_at"]},
          {"opening_cash_uzs", (*full)["opening_cash_uzs"]},
          {"opening_diff_uzs", (*full)["opening_diff_uzs"]},
          {"status", "open"},
          {"operator", (*full)["operator"]}};
}

std::optional<json> expected_cash_json(tulpor::db::Connection& c, const std::string& clinic_id,
                                       const std::string& shift_id) {
  const auto shift = shift_json(c, clinic_id, shift_id);
  if (!shift)
    return std::nullopt;
  const std::string register_ = (*shift)["register"];
  // The shift's own movements, its opening and closing postings aside (the opening is the
  // stated opening cash; the closing books the counted difference). Money kinds split into cash
  // in and out; an encashment counts what it moved out, whatever account it left (shifts opened
  // before the opening rule changed took from their opening cash too).
  auto s = c.prepare(
      "SELECT "
      " coalesce(sum(CASE WHEN e.account = ?2 AND p.kind NOT IN ('adjustment', 'encashment') "
      "   AND e.amount_uzs > 0 THEN e.amount_uzs END), 0),"
      " coalesce(sum(CASE WHEN e.account = ?2 AND p.kind NOT IN ('adjustment', 'encashment') "
      "   AND e.amount_uzs < 0 THEN -e.amount_uzs END), 0),"
      " coalesce(sum(CASE WHEN p.kind = 'encashment' AND e.amount_uzs > 0 THEN e.amount_uzs "
      "   END), 0),"
      " coalesce(sum(CASE WHEN e.account = ?2 AND p.kind = 'adjustment' THEN e.amount_uzs END), "
      "   0),"
      " coalesce(sum(CASE WHEN e.account IN ('provider:card', 'provider:humo', "
      "   'provider:uzcard') AND p.kind IN ('payment', 'deposit', 'refund') THEN e.amount_uzs "
      "   END), 0),"
      " coalesce(sum(CASE WHEN e.account LIKE 'provider:%' AND e.account NOT IN "
      "   ('provider:card', 'provider:humo', 'provider:uzcard') AND p.kind IN ('payment', "
      "   'deposit', 'refund') THEN e.amount_uzs END), 0) "
      "FROM ledger_entries e JOIN ledger_postings p ON p.id = e.posting_id "
      "WHERE p.shift_id = ?1 AND p.kind NOT IN ('shift_open', 'shift_close')");
  s.bind(1, shift_id).bind(2, tulpor::ledger::drawer(register_));
  // An aggregate without GROUP BY always yields one row, and coalesce turns an empty sum into 0.
  s.step();
  json out{{"shift_id", shift_id},
           {"register", register_},
           {"opening_cash_uzs", (*shift)["opening_cash_uzs"]},
           {"carried_cash_uzs", (*shift)["carried_cash_uzs"]},
           {"opening_diff_uzs", (*shift)["opening_diff_uzs"]},
           {"cash_in_uzs", s.column_int(0)},
           {"cash_out_uzs", s.column_int(1)},
           {"encashed_uzs", s.column_int(2)},
           {"adjustments_uzs", s.column_int(3)},
           {"card_in_uzs", s.column_int(4)},
           {"electronic_in_uzs", s.column_int(5)},
           {"expected_cash_uzs", (*shift)["expected_cash_uzs"]},
           {"opened_at", (*shift)["opened_at"]},
           {"closed_at", (*shift)["closed_at"]}};
  return out;
}

}  // namespace tulpor::api::shifts
