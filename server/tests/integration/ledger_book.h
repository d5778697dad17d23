#pragma once
// The ledger as a money test sees it: every account's balance summed from the ledger rows of the
// server's store (read-only, beside the running server), and a model that books what a test sent
// by the posting rules of docs/ledger.md, so a test compares the whole set of balances after each
// operation with the one it computed itself.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "demo_clinic.h"

namespace tulpor::testing::clinic {

// Account → balance; an account whose balance is 0 is left out.
using Book = std::map<std::string, std::int64_t>;

// Every account of the clinic with its balance, summed from its ledger_entries rows.
Book ledger_book(const std::filesystem::path& data_dir, const std::string& clinic_id);

// The accounts where two books differ, one "account: expected X, found Y" line each; "" when
// they are equal.
std::string book_difference(const Book& expected, const Book& found);

// One leg of money paid: a method ("cash", "card", "click", …) and its amount.
using Leg = std::pair<std::string, std::int64_t>;

// The balances a clinic's ledger must hold, moved by what the test sent.
class LedgerModel {
 public:
  explicit LedgerModel(Book start = {}) : book_(std::move(start)) {}
  const Book& book() const { return book_; }
  std::int64_t balance(const std::string& account) const;

  std::int64_t drawer(const std::string& register_) const;
  std::int64_t safe(const std::string& register_) const;
  std::int64_t debt(const std::string& patient) const;     // what the patient owes (≥ 0)
  std::int64_t deposit(const std::string& patient) const;  // what the clinic holds for them

  // A reception checkout of `total`: legs paid (cash to the drawer, others to their provider)
  // and the unpaid part owed by the patient.
  void checkout(const std::string& patient, std::int64_t total, const std::vector<Leg>& legs,
                std::int64_t owed);
  // A debt payment: the debt first, the rest left on deposit.
  void debt_payment(const std::string& register_, const std::string& patient, std::int64_t amount,
                    const std::string& method);
  void cash_correction(const std::string& register_, std::int64_t amount,
                       const std::string& method);
  // + raises what the clinic holds for the patient.
  void patient_correction(const std::string& patient, std::int64_t amount);
  // To "Seyf" the register's safe, else out of the clinic's hands.
  void encash(const std::string& register_, std::int64_t amount, const std::string& destination);
  // A manual safe deposit (a negative amount takes a removed or replaced one back out).
  void safe_deposit(const std::string& register_, std::int64_t amount);
  // Opening stating `stated` cash; the difference from the drawer's books goes to over/short.
  void open_shift(const std::string& register_, std::int64_t stated);
  // Closing counting `counted`; the difference from the drawer's books goes to over/short.
  void close_shift(const std::string& register_, std::int64_t counted);

 private:
  void move(const std::string& account, std::int64_t amount);
  void receive(const std::string& register_, const std::string& method, std::int64_t amount);
  Book book_;
};

// The money routes of a demo clinic driven as the desks drive them, each answer that books money
// applied to a LedgerModel: after any call the clinic's ledger rows must hold model().book().
class MoneyDesk {
 public:
  // `operator_id` with `pin` opens the shifts and passes the PIN checks of encashments.
  MoneyDesk(const DemoClinic& clinic, std::string clinic_id, std::string operator_id,
            std::string pin);

  // Closes what is open (counting the expected cash) and starts the model from the ledger rows.
  void start();
  const LedgerModel& model() const { return model_; }
  // The ledger rows' balances now.
  Book book() const;
  // book_difference(model, rows): "" when the rows hold what the model says.
  std::string difference() const;
  // The open shift of the register, "" when none.
  std::string shift(const std::string& register_) const;

  Reply open(const std::string& register_, std::int64_t stated);
  // Closes the register's open shift counting `counted` (a difference needs `notes`).
  Reply close(const std::string& register_, std::int64_t counted, const std::string& notes = "");
  // A reception checkout of `lines` (the desk's items) worth `total`: the legs paid (sent as a
  // split when `split`, else as the one method; none: "debt") and `owed` left as debt. `extra`
  // is merged over the body (a discount, a QR reference).
  Reply checkout(const std::string& patient, const nlohmann::json& lines, std::int64_t total,
                 const std::vector<Leg>& legs, std::int64_t owed, bool split = false,
                 const nlohmann::json& extra = nlohmann::json::object(),
                 const std::string& role = "receptionist");
  Reply debt_payment(const std::string& register_, const std::string& patient, std::int64_t amount,
                     const std::string& method);
  // A correction taking money out (cash below 0; any patient correction below 0) passes the PIN
  // check of the register's shift first, when one is open.
  Reply cash_correction(const std::string& register_, std::int64_t amount,
                        const std::string& method);
  Reply patient_correction(const std::string& patient, std::int64_t amount);
  // Passes the PIN check of the register's shift first (when one is open).
  Reply encash(const std::string& register_, std::int64_t amount, const std::string& destination);
  Reply safe_deposit(const std::string& register_, std::int64_t amount);
  Reply edit_safe_deposit(const std::string& id, std::int64_t amount);
  Reply remove_safe_deposit(const std::string& id);
  // The live manual deposits: id → (register, amount).
  const std::map<std::string, std::pair<std::string, std::int64_t>>& safe_deposits() const {
    return deposits_;
  }
  // A PIN pass of the register's open shift for `role`'s session (nothing when none is open):
  // money leaving the drawer or a deposit needs one just before.
  void pass_pin(const std::string& register_, const std::string& role = "cashier") const;
  // A Click invoice of `amount`, paid on the sandbox page; its id.
  std::string paid_qr_invoice(std::int64_t amount) const;

 private:
  const DemoClinic& clinic_;
  std::string clinic_id_, operator_id_, pin_;
  LedgerModel model_;
  std::map<std::string, std::string> shifts_;  // register → open shift
  std::map<std::string, std::pair<std::string, std::int64_t>> deposits_;
};

}  // namespace tulpor::testing::clinic
