#pragma once
// What the cash desk's routes share: the methods they accept, the guard of money going out (an
// open shift and a fresh PIN pass), the account a payout leaves, periods of the clinic's days,
// and the ledger queries that several figures are made of.

#include <array>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/shifts/shift_record.h"
#include "http/error.h"
#include "http/router.h"

namespace tulpor::db {
class Connection;
}
namespace tulpor::auth {
struct Principal;
}

namespace tulpor::api::cashier {

inline constexpr std::array<std::string_view, 9> kPayMethods = {
    "cash", "card", "transfer", "click", "payme", "humo", "uzcard", "uzum", "kaspi"};

// Posting kinds that count as money taken or given back at the desk (takings): payments,
// refunds, deposits and their payouts, corrections, and cancellations of payments.
inline constexpr const char* kTakingKindsSql =
    "('payment', 'refund', 'deposit', 'adjustment', 'void', 'deposit_withdrawal')";

// 409 NO_OPEN_SHIFT.
tulpor::http::ApiError no_open_shift();
// 422 patient_id "Bemor topilmadi".
tulpor::http::ApiError patient_not_found();
bool patient_exists(tulpor::db::Connection& c, const std::string& clinic, const std::string& id);

// The open shift of the register, with one fresh PIN pass of the caller's session consumed for
// `used_for` inside the caller's transaction: 409 NO_OPEN_SHIFT without a shift, 403
// PIN_REQUIRED without a pass. Money leaves the drawer or a deposit only past this guard.
shifts::OpenShift guarded_shift(tulpor::db::Connection& c, const tulpor::auth::Principal& who,
                                const std::string& register_, const char* used_for);

// The account money paid out by `method` from `source` leaves: the register's safe, its drawer
// (cash), or the method's clearing account.
std::string paying_account(const std::string& source, const std::string& method,
                           const std::string& register_);

// A period of the query: `from` and `to` as ISO moments (any offset, or a bare "YYYY-MM-DD"
// meaning that day's start in the clinic's zone), as UTC texts comparable with stored moments.
// Absent: today's bounds in `zone`. 422 naming the key for anything else.
std::pair<std::string, std::string> period_of_query(const tulpor::http::RequestContext& ctx,
                                                    const std::string& zone,
                                                    const std::string& today);
// An ISO moment with an offset ("…Z", "…+05:00") as "YYYY-MM-DDTHH:MM:SS.mmmZ"; nullopt when it
// is not one.
std::optional<std::string> utc_moment(std::string_view text);
std::optional<std::chrono::system_clock::time_point> utc_time(std::string_view text);

// The money rows of one cash-flow table: entries on the drawers and the providers' accounts of
// the postings `filter` keeps (SQL over `p`, binding ?1..?n to `binds`), by method (the drawer
// is "cash"; an encashment to the safe is "__transfer__").
nlohmann::json cash_flow_rows(tulpor::db::Connection& c, const std::string& filter,
                              const std::vector<std::string>& binds);

// The patients of the clinic who owe, with their debt (the ledger's patient_debt accounts above
// 0, of existing patients): `WITH debts (pid, debt) AS (...)` usable as a prefix, binding ?1.
// The account range ("patient_debt:" up to "patient_debt;", the next character) reads the
// account index on both engines.
inline constexpr const char* kDebtsCte =
    "WITH debts AS (SELECT substr(d.account, 14) AS pid, sum(d.amount_uzs) AS debt FROM "
    "ledger_entries d WHERE d.clinic_id = ?1 AND d.account >= 'patient_debt:' AND d.account < "
    "'patient_debt;' GROUP BY d.account HAVING sum(d.amount_uzs) > 0) ";

// "YYYY-MM-DD" of the day before.
std::string day_before(const std::string& ymd);

}  // namespace tulpor::api::cashier
