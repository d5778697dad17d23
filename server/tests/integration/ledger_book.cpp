/*
 * Sums each account's balance from a clinic's stored ledger rows and keeps a model of the balances
 * the test's own requests should produce. MoneyDesk sends each money request through the
 * DemoClinic and applies the matching LedgerModel movement only when the reply has that route's
 * success status. difference() then compares the model with the stored rows. start() must run
 * first: it closes any open shifts and seeds the model from the rows. Both books leave out zero
 * balances, so they compare equal as plain maps.
 */
#include "ledger_book.h"

#include <algorithm>
#include <set>

#include "http_client.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {

// Rows of opposite sign cancel: drawer:reception +220 000 and -220 000 sum to 0, and the erase
// below drops the account, matching the model, which never keeps zeros.
Book ledger_book(const std::filesystem::path& data_dir, const std::string& clinic_id) {
  auto c = open_store(data_dir);
  auto s = c.prepare("SELECT account, amount_uzs FROM ledger_entries WHERE clinic_id = ?1");
  s.bind(1, clinic_id);
  Book out;
  while (s.step())
    out[s.column_text(0)] += s.column_int(1);
  std::erase_if(out, [](const auto& kv) { return kv.second == 0; });
  return out;
}

// A missing account counts as 0, and std::set yields the lines in account-name order.
std::string book_difference(const Book& expected, const Book& found) {
  std::set<std::string> accounts;
  for (const auto& [account, _] : expected)
    accounts.insert(account);
  for (const auto& [account, _] : found)
    accounts.insert(account);
  const auto of = [](const Book& b, const std::string& a) {
    const auto it = b.find(a);
    return it == b.end() ? std::int64_t{0} : it->second;
  };
  std::string out;
  for (const auto& a : accounts)
    if (of(expected, a) != of(found, a))
      out += a + ": expected " + std::to_string(of(expected, a)) + ", found " +
             std::to_string(of(found, a)) + "\n";
  return out;
}

std::int64_t LedgerModel::balance(const std::string& account) const {
  const auto it = book_.find(account);
  return it == book_.end() ? 0 : it->second;
}

std::int64_t LedgerModel::drawer(const std::string& register_) const {
  return balance("drawer:" + register_);
}
std::int64_t LedgerModel::safe(const std::string& register_) const {
  return balance("safe:" + register_);
}
// A negative debt balance reads as owing nothing, so balance -5 000 gives debt 0.
std::int64_t LedgerModel::debt(const std::string& patient) const {
  return std::max<std::int64_t>(0, balance("patient_debt:" + patient));
}
// The deposit account is credited negatively, so a stored -45 000 means the clinic holds 45 000
// for the patient.
std::int64_t LedgerModel::deposit(const std::string& patient) const {
  return -balance("patient_deposit:" + patient);
}

// Erasing on zero keeps the invariant that no account holds 0. Even a zero move on an absent
// account creates it through operator[] and then erases it, so an empty split leg leaves no trace.
void LedgerModel::move(const std::string& account, std::int64_t amount) {
  const std::int64_t now = (book_[account] += amount);
  if (now == 0)
    book_.erase(account);
}

// Only cash is tied to a register. Any other method goes to provider:<method>, so
// receive("inpatient", "payme", 10 000) adds 10 000 to provider:payme.
void LedgerModel::receive(const std::string& register_, const std::string& method,
                          std::int64_t amount) {
  move(method == "cash" ? "drawer:" + register_ : "provider:" + method, amount);
}

// Revenue is credited with the whole total, and the legs plus the owed part are debited. With
// total 220 000, a card leg of 20 000 and 200 000 owed, the movements sum to zero. Cash legs
// always land in the reception drawer.
void LedgerModel::checkout(const std::string& patient, std::int64_t total,
                           const std::vector<Leg>& legs, std::int64_t owed) {
  move("revenue", -total);
  for (const auto& [method, amount] : legs)
    receive("reception", method, amount);
  move("patient_debt:" + patient, owed);
}

void LedgerModel::debt_payment(const std::string& register_, const std::string& patient,
                               std::int64_t amount, const std::string& method) {
  // to_debt is read before any movement. With debt 50 000 and a payment of 80 000, the debt drops
  // by 50 000 and is erased, and the deposit is credited -30 000.
  const std::int64_t to_debt = std::min(debt(patient), amount);
  receive(register_, method, amount);
  move("patient_debt:" + patient, -to_debt);
  move("patient_deposit:" + patient, -(amount - to_debt));
}

// A negative amount takes money out of the drawer or provider and puts it back on corrections.
void LedgerModel::cash_correction(const std::string& register_, std::int64_t amount,
                                  const std::string& method) {
  receive(register_, method, amount);
  move("corrections", -amount);
}

// Moves in the opposite sense to cash_correction: +25 000 credits the deposit -25 000 and debits
// corrections +25 000.
void LedgerModel::patient_correction(const std::string& patient, std::int64_t amount) {
  move("patient_deposit:" + patient, -amount);
  move("corrections", amount);
}

// Only the exact string "Seyf" keeps the money inside the register's safe. Every other destination
// goes to an external:<destination> account.
void LedgerModel::encash(const std::string& register_, std::int64_t amount,
                         const std::string& destination) {
  move("drawer:" + register_, -amount);
  move(destination == "Seyf" ? "safe:" + register_ : "external:" + destination, amount);
}

void LedgerModel::safe_deposit(const std::string& register_, std::int64_t amount) {
  move("safe:" + register_, amount);
  move("owner_equity", -amount);
}

// Example: books show 370 000 in the drawer and 400 000 is stated. diff is 30 000, the drawer
// gains 30 000 and cash_over_short is credited -30 000. A stated amount equal to the books moves
// nothing.
void LedgerModel::open_shift(const std::string& register_, std::int64_t stated) {
  const std::int64_t diff = stated - drawer(register_);
  move("drawer:" + register_, diff);
  move("cash_over_short:" + register_, -diff);
}

void LedgerModel::close_shift(const std::string& register_, std::int64_t counted) {
  open_shift(register_, counted);  // the same movement: the drawer's books become the count
}

using boost::beast::http::verb;
using nlohmann::json;

// Only a reference to the clinic is kept, so the clinic must outlive the desk.
MoneyDesk::MoneyDesk(const DemoClinic& clinic, std::string clinic_id, std::string operator_id,
                     std::string pin)
    : clinic_(clinic),
      clinic_id_(std::move(clinic_id)),
      operator_id_(std::move(operator_id)),
      pin_(std::move(pin)) {}

// For each register, a null body means no shift is active. Otherwise the shift is closed at its
// expected cash, floored at 0 and noted "Kamomad" when the expected cash is negative.
void MoneyDesk::start() {
  for (const std::string register_ : {"reception", "inpatient"}) {
    const auto active =
        clinic_.as("cashier", verb::get, "/api/v1/shifts/active?register=" + register_);
    EXPECT_EQ(active.status, 200u) << active.body;
    if (active.body.is_null())
      continue;
    const std::string id = active.body["id"];
    const auto e = clinic_.as("cashier", verb::get, "/api/v1/shifts/" + id + "/expected-cash");
    const std::int64_t expected = e.body["expected_cash_uzs"];
    json body = {{"actual_cash_uzs", std::max<std::int64_t>(0, expected)}};
    if (expected < 0)
      body["closing_notes"] = "Kamomad";
    const auto closed = clinic_.as("cashier", verb::patch, "/api/v1/shifts/" + id + "/close", body);
    EXPECT_EQ(closed.status, 200u) << closed.body;
  }
  shifts_.clear();
  // The model is seeded after the closes, so the postings those closes make are already in its
  // start and are not reported as differences.
  model_ = LedgerModel(book());
}

Book MoneyDesk::book() const {
  return ledger_book(clinic_.data_dir(), clinic_id_);
}

std::string MoneyDesk::difference() const {
  return book_difference(model_.book(), book());
}

std::string MoneyDesk::shift(const std::string& register_) const {
  const auto it = shifts_.find(register_);
  return it == shifts_.end() ? "" : it->second;
}

Reply MoneyDesk::open(const std::string& register_, std::int64_t stated) {
  auto r = clinic_.as("cashier", verb::post, "/api/v1/shifts/open",
                      {{"operator_id", operator_id_},
                       {"pin", pin_},
                       {"opening_cash_uzs", stated},
                       {"register", register_}});
  // The shift id and the model change only on 201, so a refused opening moves nothing in the
  // model, as the tests expect.
  if (r.status == 201u) {
    shifts_[register_] = r.body["id"];
    model_.open_shift(register_, stated);
  }
  return r;
}

Reply MoneyDesk::close(const std::string& register_, std::int64_t counted,
                       const std::string& notes) {
  json body = {{"actual_cash_uzs", counted}};
  // A closing note is sent only when one is given.
  if (!notes.empty())
    body["closing_notes"] = notes;
  auto r =
      clinic_.as("cashier", verb::patch, "/api/v1/shifts/" + shift(register_) + "/close", body);
  if (r.status == 200u) {
    shifts_.erase(register_);
    model_.close_shift(register_, counted);
  }
  return r;
}

Reply MoneyDesk::checkout(const std::string& patient, const json& lines, std::int64_t total,
                          const std::vector<Leg>& legs, std::int64_t owed, bool split,
                          const json& extra, const std::string& role) {
  // paid is the sum of the legs. Without a split the body names only the first leg's method, or
  // "debt" when there are no legs.
  std::int64_t paid = 0;
  for (const auto& leg : legs)
    paid += leg.second;
  json body = {{"patient", {{"id", patient}}},
               {"doctor_id", nullptr},
               {"items", lines},
               {"payment_method", legs.empty() ? "debt" : legs.front().first},
               {"paid_amount_uzs", paid},
               {"debt_uzs", owed},
               {"add_to_queue", false}};
  if (split) {
    body["payments"] = json::array();
    for (const auto& [method, amount] : legs)
      body["payments"].push_back({{"method", method}, {"amount_uzs", amount}});
  }
  // extra is applied as a JSON merge patch, so its keys add to or replace the keys built above.
  body.merge_patch(extra);
  auto r = clinic_.as(role, verb::post, "/api/v1/reception/checkout", body);
  // The model books the caller's total, not anything computed from lines, so a discounted cart
  // must be passed its discounted total.
  if (r.status == 201u)
    model_.checkout(patient, total, legs, owed);
  return r;
}

Reply MoneyDesk::debt_payment(const std::string& register_, const std::string& patient,
                              std::int64_t amount, const std::string& method) {
  auto r = clinic_.as("cashier", verb::post, "/api/v1/cashier/debt-payment",
                      {{"patient_id", patient},
                       {"amount_uzs", amount},
                       {"payment_method", method},
                       {"register", register_}});
  if (r.status == 201u)
    model_.debt_payment(register_, patient, amount, method);
  return r;
}

Reply MoneyDesk::cash_correction(const std::string& register_, std::int64_t amount,
                                 const std::string& method) {
  // Only a negative cash correction passes the PIN first. A negative card or provider correction
  // sends none.
  if (amount < 0 && method == "cash")
    pass_pin(register_, "clinic_admin");
  auto r = clinic_.as("clinic_admin", verb::post, "/api/v1/cashier/adjustment",
                      {{"type", "cash_correction"},
                       {"amount_uzs", amount},
                       {"payment_method", method},
                       {"reason", "Sanovdan keyin to'g'rilash"},
                       {"register", register_}});
  if (r.status == 201u)
    model_.cash_correction(register_, amount, method);
  return r;
}

Reply MoneyDesk::patient_correction(const std::string& patient, std::int64_t amount) {
  // Any negative patient correction passes the reception shift's PIN under the clinic_admin
  // session.
  if (amount < 0)
    pass_pin("reception", "clinic_admin");
  auto r = clinic_.as("clinic_admin", verb::post, "/api/v1/cashier/adjustment",
                      {{"type", "patient_balance_correction"},
                       {"amount_uzs", amount},
                       {"payment_method", "cash"},
                       {"patient_id", patient},
                       {"reason", "Bemor depozitini to'g'rilash"}});
  if (r.status == 201u)
    model_.patient_correction(patient, amount);
  return r;
}

// Whether a shift is open is judged from the desk's own shifts_ record, not by asking the server.
void MoneyDesk::pass_pin(const std::string& register_, const std::string& role) const {
  if (shift(register_).empty())
    return;
  const auto pass = clinic_.as(role, verb::post, "/api/v1/shifts/active/verify-pin",
                               {{"pin", pin_}, {"register", register_}});
  EXPECT_EQ(pass.status, 200u) << pass.body;
}

Reply MoneyDesk::encash(const std::string& register_, std::int64_t amount,
                        const std::string& destination) {
  pass_pin(register_);
  auto r =
      clinic_.as("cashier", verb::post, "/api/v1/cashier/encash",
                 {{"amount_uzs", amount}, {"destination", destination}, {"register", register_}});
  // Encashment succeeds with 200, not the 201 of the other posting routes.
  if (r.status == 200u)
    model_.encash(register_, amount, destination);
  return r;
}

Reply MoneyDesk::safe_deposit(const std::string& register_, std::int64_t amount) {
  auto r = clinic_.as(
      "clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
      {{"amount_uzs", amount}, {"reason", "Egasidan qo'shildi"}, {"register", register_}});
  if (r.status == 201u) {
    // The server id keys the register and amount, so later edits and removals can move the model
    // by the right figure.
    deposits_[r.body["id"]] = {register_, amount};
    model_.safe_deposit(register_, amount);
  }
  return r;
}

Reply MoneyDesk::edit_safe_deposit(const std::string& id, std::int64_t amount) {
  auto r = clinic_.as("clinic_owner", verb::patch, "/api/v1/cashier/safe-deposit/" + id,
                      {{"amount_uzs", amount}});
  if (r.status == 200u) {
    // Only the difference is booked: editing 80 000 to 90 000 moves 10 000 into the safe. was is
    // updated in place through the reference, and at() throws for an id the desk never recorded.
    auto& [register_, was] = deposits_.at(id);
    model_.safe_deposit(register_, amount - was);
    was = amount;
  }
  return r;
}

Reply MoneyDesk::remove_safe_deposit(const std::string& id) {
  auto r = clinic_.as("clinic_owner", verb::delete_, "/api/v1/cashier/safe-deposit/" + id);
  if (r.status == 200u) {
    const auto& [register_, was] = deposits_.at(id);
    // The register and amount are used before erase, because the bindings refer into the erased
    // map element.
    model_.safe_deposit(register_, -was);
    deposits_.erase(id);
  }
  return r;
}

// Creates a Click invoice as the cashier and confirms it on the sandbox page, which is called
// without a session token.
std::string MoneyDesk::paid_qr_invoice(std::int64_t amount) const {
  const auto made = clinic_.as("cashier", verb::post, "/api/v1/payment-qr",
                               {{"provider", "click"}, {"amount_uzs", amount}});
  EXPECT_EQ(made.status, 201u) << made.body;
  // An answer without an id yields "", which then goes into the confirm path unchanged.
  const std::string id = made.body.value("id", "");
  EXPECT_EQ(fetch(clinic_.port(), verb::post, "/sandbox/pay/" + id + "/confirm").result_int(), 200);
  return id;
}

}  // namespace tulpor::testing::clinic
