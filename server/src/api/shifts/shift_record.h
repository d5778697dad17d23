#pragma once
// Cash shifts as the clinic API shows them, and the figures computed from the ledger: the open
// shift of a register and its expected cash.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tulpor::db {
class Connection;
}
namespace tulpor::auth {
struct Principal;
}

namespace tulpor::api::shifts {

struct OpenShift {
  std::string id;
  std::string operator_id;
  std::int64_t opening_cash_uzs = 0;
};

// Which shifts a member's lists and reports show. A member holding "cashier.view_all_shifts"
// sees every shift of the clinic; anyone else sees their own (opened or closed with their
// account, or worked by a duty operator linked to their account) and the registers' open shifts,
// which every desk of the register works on.
struct ShiftScope {
  std::string user_id;  // empty: every shift
};
ShiftScope shift_scope_of(const tulpor::auth::Principal& who);

// An SQL condition over `shifts s` that keeps the shifts of the scope; its one parameter is
// ?<parameter>, bound to scope.user_id.
std::string shift_scope_sql(int parameter);

// Whether the scope shows the clinic's shift `shift_id` (false also when there is none).
bool shift_in_scope(tulpor::db::Connection& c, const std::string& clinic_id,
                    const std::string& shift_id, const ShiftScope& scope);

// The open shift of the clinic's register, if any.
std::optional<OpenShift> open_shift(tulpor::db::Connection& c, const std::string& clinic_id,
                                    const std::string& register_);

// Expected cash of the register's open shift: the opening cash it stated (the drawer was set to
// it at opening) plus the shift's cash movements = the balance of the register's drawer, since
// every drawer entry is booked to the open shift.
std::int64_t live_expected_cash(tulpor::db::Connection& c, const std::string& clinic_id,
                                const std::string& register_);

// The shift record of the list ({id, register, opened_at, closed_at, status, opening_cash_uzs,
// expected_cash_uzs, actual_cash_uzs, cash_diff_uzs, closing_notes, operator}); nullopt when
// the clinic has no such shift.
std::optional<nlohmann::json> shift_json(tulpor::db::Connection& c, const std::string& clinic_id,
                                         const std::string& shift_id);

// The active shift of the register: {id, register, opened_at, opening_cash_uzs, operator}, or
// null.
nlohmann::json active_shift_json(tulpor::db::Connection& c, const std::string& clinic_id,
                                 const std::string& register_);

// {shift_id, register, opening_cash_uzs, carried_cash_uzs, opening_diff_uzs, cash_in_uzs,
// cash_out_uzs, encashed_uzs, adjustments_uzs, card_in_uzs, electronic_in_uzs,
// expected_cash_uzs, opened_at, closed_at}, where opening + in − out − encashed + adjustments =
// expected (docs/ledger.md); nullopt when the clinic has no such shift.
std::optional<nlohmann::json> expected_cash_json(tulpor::db::Connection& c,
                                                 const std::string& clinic_id,
                                                 const std::string& shift_id);

}  // namespace tulpor::api::shifts
