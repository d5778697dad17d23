#pragma once
// The money ledger (docs/ledger.md): postings of signed entries over named accounts, each
// posting summing to zero, nothing ever changed or removed. Every function runs on the caller's
// connection, inside the caller's transaction, so an operation and its postings commit together.
//
//   tulpor::db::Transaction tx(c);
//   ledger::Posting p{.clinic_id = clinic, .register_ = "reception", .kind = ledger::kPayment,
//   ...}; p.entries = {{ledger::drawer("reception"), 50'000}, {ledger::patient_debt(pid),
//   -50'000}}; const std::string id = ledger::post(c, p); tx.commit();

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::db {
class Connection;
}

namespace tulpor::ledger {

// Account names. A register is "reception" or "inpatient".
std::string drawer(std::string_view register_);            // cash taken, not yet moved to the safe
std::string safe(std::string_view register_);              // the register's safe
std::string cash_over_short(std::string_view register_);   // counted − expected at closing
std::string provider(std::string_view method);             // clearing of a non-cash method
std::string patient_debt(std::string_view patient_id);     // what the patient owes (+)
std::string patient_deposit(std::string_view patient_id);  // what the clinic holds (−)
std::string external(std::string_view destination);        // cash that left the clinic's hands
inline constexpr std::string_view kRevenue = "revenue";
inline constexpr std::string_view kExpenses = "expenses";
inline constexpr std::string_view kCorrections = "corrections";
inline constexpr std::string_view kOwnerEquity = "owner_equity";

// Posting kinds. The money kinds are those of the transactions the cashier lists: money a
// patient pays (a reception checkout, ref_type "transaction"; a debt payment, ref_type
// "patient"), gives back, leaves on deposit, and manual corrections. The cash-desk kinds move
// cash without a patient: encashment, the safe's manual deposits, and the differences found at
// a shift's opening and closing. ledger::post refuses any other kind.
inline constexpr std::string_view kPayment = "payment";
inline constexpr std::string_view kRefund = "refund";
inline constexpr std::string_view kDeposit = "deposit";
inline constexpr std::string_view kAdjustment = "adjustment";
inline constexpr std::string_view kEncashment = "encashment";
inline constexpr std::string_view kManualDeposit = "manual_deposit";
inline constexpr std::string_view kManualDepositReversal = "manual_deposit_reversal";
inline constexpr std::string_view kShiftOpen = "shift_open";
inline constexpr std::string_view kShiftClose = "shift_close";

// Cash-desk kinds: an expense and its cancellation (the exact reversal), a payout from a
// patient's deposit, and the cancellation of a payment (the exact reversal, booked to the shift
// open when it is cancelled).
inline constexpr std::string_view kExpense = "expense";
inline constexpr std::string_view kExpenseVoid = "expense_void";
inline constexpr std::string_view kDepositWithdrawal = "deposit_withdrawal";
inline constexpr std::string_view kVoid = "void";

// The money kinds as an SQL list, for figures that count takings: ('payment', 'refund', …).
inline constexpr std::string_view kMoneyKindsSql = "('payment', 'refund', 'deposit', 'adjustment')";

bool is_known_kind(std::string_view kind);

struct Entry {
  std::string account;
  std::int64_t amount_uzs = 0;  // + debit, − credit
};

struct Posting {
  std::string clinic_id;
  std::string register_ = "reception";
  std::optional<std::string> shift_id;
  std::string kind;
  std::optional<std::string> method;
  std::optional<std::string> ref_type;
  std::optional<std::string> ref_id;
  std::optional<std::string> reason;
  std::optional<std::string> author_id;
  std::optional<std::string> author_name;
  std::optional<std::string> reverses_posting_id;
  std::vector<Entry> entries;
};

// A posting that cannot be booked: an unknown kind, entries that do not sum to zero, a sum that
// overflows, or nothing moved. A programming fault of the caller, never an answer to a user.
class UnbalancedPosting : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Books the posting (zero entries dropped, entries of one account merged) and returns its id.
// Throws UnbalancedPosting before writing anything when the entries do not sum to zero.
std::string post(tulpor::db::Connection& c, const Posting& posting);

// Books the exact opposite of posting `posting_id` of the clinic (same accounts, negated
// amounts, same register, shift and reference), naming it in reverses_posting_id. nullopt when
// there is no such posting or it was reversed already.
std::optional<std::string> reverse(tulpor::db::Connection& c, const std::string& clinic_id,
                                   const std::string& posting_id, const std::string& kind,
                                   const std::optional<std::string>& reason,
                                   const std::optional<std::string>& author_id,
                                   const std::optional<std::string>& author_name);

// As reverse, but booked to `shift_id` (the shift open now, or none) instead of the original's
// shift: cash a cancellation moves leaves the drawer of today's shift, never a closed one.
std::optional<std::string> reverse_in_shift(tulpor::db::Connection& c, const std::string& clinic_id,
                                            const std::string& posting_id, const std::string& kind,
                                            const std::optional<std::string>& shift_id,
                                            const std::optional<std::string>& reason,
                                            const std::optional<std::string>& author_id,
                                            const std::optional<std::string>& author_name);

// The sum of the account's entries in the clinic.
std::int64_t balance(tulpor::db::Connection& c, const std::string& clinic_id,
                     const std::string& account);

// The sum of the account's entries booked by postings of one shift.
std::int64_t shift_balance(tulpor::db::Connection& c, const std::string& shift_id,
                           const std::string& account);

// The posting's moment for new postings: now as ISO-8601 UTC with milliseconds.
std::string now_iso();

}  // namespace tulpor::ledger
