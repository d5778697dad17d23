// A QR invoice paying a checkout, against the real binary: a succeeded invoice pays exactly one
// checkout of its amount, and a second use, a pending invoice, another amount or another clinic's
// invoice are refused without writing a transaction, a ledger entry or the invoice's use.
#include <gtest/gtest.h>

#include "http_client.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Suite fixture whose statics are shared by every test: one patient, an open cashier shift, the
// first listed service with its price, and a second clinic's token. Because they are set once in
// SetUpTestSuite, invoices and transactions from one test stay in the store for the next.
class QrCheckoutTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    patient_ = make_patient(*clinic_, "Otabek Nurmatov");
    const std::string duty = make_operator(*clinic_, "Kamola Yo‘ldosheva", "2580");
    // Opens a cashier shift with zero opening cash before any test checks out. If this ASSERT
    // fails, it returns from SetUpTestSuite and leaves service_, price_ and other_ unset.
    const auto opened = as("cashier", verb::post, "/api/v1/shifts/open",
                           {{"operator_id", duty}, {"pin", "2580"}, {"opening_cash_uzs", 0}});
    ASSERT_EQ(opened.status, 201u) << opened.body;
    const auto services = as("cashier", verb::get, "/api/v1/services");
    ASSERT_EQ(services.status, 200u) << services.body;
    // The checkout line uses this service at this exact price, so an invoice of price_ matches the
    // checkout total.
    service_ = services.body.at(0)["id"];
    price_ = services.body.at(0)["price_uzs"];
    // other_ is later passed as the bearer token when making an invoice, so that invoice belongs
    // to the second clinic.
    other_ = clinic_->found_clinic("owner@delta.test", "delta-qr");
  }

  // A Click invoice of `amount` made with `token`, paid on the sandbox page unless `pay` is false.
  static std::string invoice(std::int64_t amount, bool pay = true,
                             const std::string& token = token_of("cashier")) {
    const auto made = call(port(), verb::post, "/api/v1/payment-qr",
                           {{"provider", "click"}, {"amount_uzs", amount}}, token);
    EXPECT_EQ(made.status, 201u) << made.body;
    // A failed creation yields an empty id rather than throwing. The EXPECT above records the
    // failure, and the test goes on with that id.
    const std::string id = made.body.value("id", "");
    if (pay) {
      // Confirming on the sandbox page is what turns the invoice into a succeeded one. With pay
      // false it stays pending.
      EXPECT_EQ(fetch(port(), verb::post, "/sandbox/pay/" + id + "/confirm").result_int(), 200);
    }
    return id;
  }
  static std::string token_of(const std::string& role) { return clinic_->token(role); }

  // One item of quantity 1 at price_, with no discount, no debt and no queueing. Only the invoice
  // reference and the paid amount vary, so each case differs from a valid checkout in just those.
  static Reply checkout(const std::string& reference, std::int64_t paid) {
    return as("cashier", verb::post, "/api/v1/reception/checkout",
              {{"patient", {{"id", patient_}}},
               {"doctor_id", nullptr},
               {"items",
                {{{"service_id", service_},
                  {"quantity", 1},
                  {"unit_price_uzs", price_},
                  {"discount_uzs", 0}}}},
               {"payment_method", "click"},
               {"paid_amount_uzs", paid},
               {"debt_uzs", 0},
               {"add_to_queue", false},
               {"provider_reference", reference}});
  }

  // The invoice's used_transaction_id ("" when unused) and the number of transactions naming it.
  static std::pair<std::string, std::int64_t> use_of(const std::string& id) {
    // Reads the store directly rather than through the API. An unknown invoice id finds no row,
    // which also leaves transaction empty.
    auto c = open_store(clinic_->data_dir());
    auto used = c.prepare("SELECT used_transaction_id FROM payment_qr_invoices WHERE id = ?1");
    used.bind(1, id);
    std::string transaction;
    if (used.step() && !used.column_is_null(0))
      transaction = used.column_text(0);
    auto count = c.prepare("SELECT count(*) FROM transactions WHERE provider_reference = ?1");
    count.bind(1, id);
    // count(*) always returns exactly one row, so the step result is not checked.
    count.step();
    return {transaction, count.column_int(0)};
  }

  static inline std::string patient_;
  static inline std::string service_;
  static inline std::int64_t price_ = 0;
  static inline std::string other_;
};

TEST_F(QrCheckoutTest, SucceededInvoicePaysOneCheckoutOfItsAmount) {
  const std::string id = invoice(price_);
  const auto paid = checkout(id, price_);
  ASSERT_EQ(paid.status, 201u) << paid.body;
  EXPECT_EQ(paid.body["paid_uzs"], price_);
  EXPECT_EQ(paid.body["debt_uzs"], 0);
  EXPECT_EQ(use_of(id),
            std::make_pair(paid.body["transaction_id"].get<std::string>(), std::int64_t{1}));

  // The same invoice a second time.
  const auto entries = all_entries(clinic_->data_dir());
  // The ledger snapshot taken just before must equal the one after the refused reuse. The invoice
  // must still name only the first transaction.
  const auto again = checkout(id, price_);
  EXPECT_EQ(again.status, 409u) << again.body;
  EXPECT_EQ(again.body["error"]["code"], "QR_PAYMENT_INVALID");
  EXPECT_EQ(all_entries(clinic_->data_dir()), entries);
  EXPECT_EQ(use_of(id).second, 1);
}

TEST_F(QrCheckoutTest, InvoicesThatCannotPayAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    std::string invoice;
  };
  // Every invoice is created while the vector is built, before any checkout runs. Each case
  // therefore refuses an invoice that already exists in its stated condition. The "another amount"
  // invoice is paid for price_ + 1000, but the checkout pays price_.
  const std::vector<Case> cases = {
      {"pending", invoice(price_, false)},
      {"another amount", invoice(price_ + 1000)},
      {"another clinic's", invoice(price_, true, other_)},
      {"canceled",
       [] {
         const std::string id = invoice(price_, false);
         EXPECT_EQ(as("cashier", verb::post, "/api/v1/payment-qr/" + id + "/cancel").status, 200u);
         return id;
       }()},
      {"unknown", "00000000-0000-4000-8000-000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entries = all_entries(clinic_->data_dir());
    const auto r = checkout(c.invoice, price_);
    EXPECT_EQ(r.status, 409u) << r.body;
    EXPECT_EQ(r.body["error"]["code"], "QR_PAYMENT_INVALID");
    EXPECT_EQ(all_entries(clinic_->data_dir()), entries);
    // Holds for the unknown id too, since use_of finds no invoice row and no transaction naming
    // it.
    EXPECT_EQ(use_of(c.invoice), std::make_pair(std::string(), std::int64_t{0}));
  }
}

}  // namespace
}  // namespace tulpor::testing::clinic
