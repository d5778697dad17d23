// QR payments against the real binary: an invoice paid on the sandbox page, the customer's pass
// code (right, wrong, the lockout), cancel before and after payment, expiry, the idempotency key,
// refused bodies and rights, and the sandbox page escaping what it prints. Another clinic's
// invoice: route_tables_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "http_client.h"
#include "money_helpers.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

constexpr const char* kBase = "/api/v1/payment-qr";

class PaymentQrTest : public DemoClinicTest {
 protected:
  static void SetUpTestSuite() {
    DemoClinicTest::SetUpTestSuite();
    patient_ = make_patient(*clinic_, "Dilnoza Rahimova");
    // A clinic whose name is markup: the sandbox page must print it as text.
    other_ = clinic_->found_clinic("owner@beta.test", "beta-qr", kMarkupName);
  }

  static json invoice(const json& extra = json::object()) {
    json body = {{"provider", "click"}, {"amount_uzs", 150000}, {"patient_id", patient_}};
    body.update(extra);
    const auto r = as("cashier", verb::post, kBase, body);
    EXPECT_EQ(r.status, 201u) << r.body;
    return r.body;
  }
  static Reply status(const std::string& id) {
    return as("cashier", verb::get, std::string(kBase) + "/" + id + "/status");
  }
  static Reply verify(const std::string& id, const json& token) {
    return as("cashier", verb::post, std::string(kBase) + "/" + id + "/verify-pass",
              {{"customer_token", token}});
  }
  static Reply cancel(const std::string& id) {
    return as("cashier", verb::post, std::string(kBase) + "/" + id + "/cancel");
  }
  // The sandbox page as a phone opens it (GET) or submits one of its buttons (POST).
  static Response page(const std::string& id, const std::string& action = "") {
    const std::string path = "/sandbox/pay/" + id + (action.empty() ? "" : "/" + action);
    return fetch(port(), action.empty() ? verb::get : verb::post, path, action.empty() ? "" : "x=1",
                 {{"Content-Type", "application/x-www-form-urlencoded"}});
  }
  static std::string pass_code_on(const Response& page) {
    std::smatch m;
    const std::string body = page.body();
    if (!std::regex_search(body, m, std::regex("<div class=\"code\">([0-9]+)</div>")))
      return "";
    return m[1];
  }
  static std::string current(const std::string& id) { return status(id).body["status"]; }

  static constexpr const char* kMarkupName = "<script>alert(\"x\")</script> & 'Beta'";
  static inline std::string patient_;
  static inline std::string other_;
};

TEST_F(PaymentQrTest, MerchantQrInvoiceIsPaidOnTheSandboxPage) {
  const json made = invoice();
  const std::string id = made["id"];
  EXPECT_EQ(made["status"], "pending");
  EXPECT_EQ(made["provider"], "click");
  EXPECT_EQ(made["flow"], "merchant_qr");
  EXPECT_EQ(made["amount_uzs"], 150000);
  // The desk reached the server as 127.0.0.1, so that is the page's address.
  EXPECT_EQ(made["qr_payload"], "http://127.0.0.1/sandbox/pay/" + id);
  EXPECT_EQ(made["deep_link"], made["qr_payload"]);
  EXPECT_TRUE(made["expires_at"].is_string());
  EXPECT_EQ(made["sandbox"], true) << "the desk must be able to say it is a test payment";

  const auto pending = status(id);
  ASSERT_EQ(pending.status, 200u) << pending.body;
  EXPECT_EQ(pending.body["status"], "pending");
  EXPECT_EQ(pending.body["qr_payload"], made["qr_payload"]);
  EXPECT_TRUE(pending.body["paid_at"].is_null());

  const auto shown = page(id);
  ASSERT_EQ(shown.result_int(), 200);
  EXPECT_EQ(shown[boost::beast::http::field::content_type], "text/html; charset=utf-8");
  const std::string csp(shown["Content-Security-Policy"]);
  EXPECT_NE(csp.find("default-src 'none'"), std::string::npos) << csp;
  EXPECT_NE(csp.find("form-action 'self'"), std::string::npos) << csp;
  // The page says first of all that it is a test payment.
  const auto notice = shown.body().find("Sinov to‘lovi — haqiqiy pul o‘tkazilmaydi");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_LT(notice, shown.body().find("<h1>"));
  EXPECT_NE(shown.body().find("150 000 so‘m"), std::string::npos);
  EXPECT_NE(shown.body().find("Demo klinika"), std::string::npos);
  EXPECT_NE(shown.body().find("action=\"/sandbox/pay/" + id + "/confirm\""), std::string::npos);
  EXPECT_EQ(pass_code_on(shown), "") << "the clinic's QR flow has no customer code";

  const auto paid = page(id, "confirm");
  EXPECT_EQ(paid.result_int(), 200);
  EXPECT_NE(paid.body().find("To‘lov qabul qilindi"), std::string::npos);
  const auto after = status(id);
  EXPECT_EQ(after.body["status"], "succeeded");
  EXPECT_TRUE(after.body["paid_at"].is_string());

  // Paid is final: the page cannot fail it, the desk cannot cancel it.
  EXPECT_EQ(page(id, "fail").result_int(), 409);
  const auto refused = cancel(id);
  EXPECT_EQ(refused.status, 409u);
  EXPECT_EQ(refused.body["error"]["message"], "To‘langan to‘lovni bekor qilib bo‘lmaydi");
  EXPECT_EQ(current(id), "succeeded");
}

TEST_F(PaymentQrTest, PageFailButtonFailsTheInvoice) {
  const std::string id = invoice()["id"];
  EXPECT_EQ(page(id, "fail").result_int(), 200);
  EXPECT_EQ(current(id), "failed");
  EXPECT_EQ(page(id, "confirm").result_int(), 409);
  EXPECT_EQ(current(id), "failed");
}

TEST_F(PaymentQrTest, CustomerPassCodeFromThePagePaysTheInvoice) {
  const std::string id = invoice({{"provider", "payme"}, {"flow", "customer_scan"}})["id"];
  const std::string code = pass_code_on(page(id));
  ASSERT_EQ(code.size(), 6u);
  const std::string wrong = code == "000000" ? "111111" : "000000";

  const auto miss = verify(id, wrong);
  ASSERT_EQ(miss.status, 200u) << miss.body;
  EXPECT_EQ(miss.body["status"], "pending");
  EXPECT_EQ(miss.body["attempts_left"], 4);

  const auto hit = verify(id, code);
  ASSERT_EQ(hit.status, 200u) << hit.body;
  EXPECT_EQ(hit.body["status"], "succeeded");
  EXPECT_TRUE(hit.body["paid_at"].is_string());
  // A retry after a lost answer reads as paid again, at the same moment.
  const auto again = verify(id, code);
  EXPECT_EQ(again.body["status"], "succeeded");
  EXPECT_EQ(again.body["paid_at"], hit.body["paid_at"]);
}

TEST_F(PaymentQrTest, FiveWrongPassCodesFailTheInvoiceForGood) {
  const std::string id = invoice({{"flow", "customer_scan"}})["id"];
  const std::string code = pass_code_on(page(id));
  const std::string wrong = code == "0000" ? "1111" : "0000";
  for (int i = 1; i <= 4; ++i) {
    const auto r = verify(id, wrong);
    EXPECT_EQ(r.body["status"], "pending") << "attempt " << i;
    EXPECT_EQ(r.body["attempts_left"], 5 - i);
  }
  EXPECT_EQ(verify(id, wrong).body["status"], "failed");

  const auto late = verify(id, code);
  EXPECT_EQ(late.status, 409u);
  EXPECT_EQ(late.body["error"]["message"], "To‘lov bajarilmadi");
  EXPECT_EQ(page(id, "confirm").result_int(), 409);
  EXPECT_EQ(current(id), "failed");
}

TEST_F(PaymentQrTest, PassCodeRules) {
  const std::string scan = invoice({{"flow", "customer_scan"}})["id"];
  for (const json& token : {json("123"), json("123456789"), json("12a4"), json(1234), json("")}) {
    const auto r = verify(scan, token);
    EXPECT_EQ(r.status, 422u) << token;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains("customer_token")) << r.body;
  }
  // Bad tokens are not counted as wrong codes.
  EXPECT_EQ(verify(scan, "0000").body["attempts_left"], 4);

  // The clinic's QR flow is paid by the patient's scan, never by a code typed at the desk.
  const std::string merchant = invoice()["id"];
  const auto r = verify(merchant, "123456");
  EXPECT_EQ(r.status, 409u);
  EXPECT_EQ(current(merchant), "pending");
}

TEST_F(PaymentQrTest, CanceledInvoiceCannotBePaid) {
  const std::string id = invoice({{"flow", "customer_scan"}})["id"];
  const std::string code = pass_code_on(page(id));
  const auto r = cancel(id);
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.body["status"], "canceled");
  EXPECT_EQ(cancel(id).status, 200u) << "canceling twice is harmless";

  EXPECT_EQ(page(id, "confirm").result_int(), 409);
  const auto late = verify(id, code);
  EXPECT_EQ(late.status, 409u);
  EXPECT_EQ(late.body["error"]["message"], "To‘lov bekor qilingan");
  EXPECT_EQ(current(id), "canceled");
  EXPECT_EQ(pass_code_on(page(id)), "") << "a closed invoice shows no code";
}

TEST_F(PaymentQrTest, InvoiceExpiresAndThenCannotBePaid) {
  // The customer's code is read while the invoice is payable; then its expiry is moved into the
  // past in the store, so however slow the machine the code is never lost before it is read.
  const json made = invoice({{"expires_in_sec", 600}, {"flow", "customer_scan"}});
  const std::string id = made["id"];
  const std::string code = pass_code_on(page(id));
  ASSERT_EQ(code.size(), 6u);
  execute(clinic_->data_dir(),
          "UPDATE payment_qr_invoices SET expires_at = '2000-01-01T00:00:00.000Z' WHERE id = '" +
              id + "'");

  EXPECT_EQ(current(id), "expired");
  EXPECT_EQ(page(id, "confirm").result_int(), 409);
  const auto late = verify(id, code);
  EXPECT_EQ(late.status, 409u);
  EXPECT_EQ(late.body["error"]["message"], "To‘lov muddati tugadi");
  EXPECT_EQ(current(id), "expired");
}

TEST_F(PaymentQrTest, ExpiredInvoiceIsStoredAsExpiredWithoutBeingRead) {
  // The page (not the desk) is the first to look after the expiry: the shortest lifetime, by the
  // server's own clock, with a generous ceiling for a slow machine.
  const std::string id = invoice({{"expires_in_sec", 1}})["id"];
  const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto shown = page(id);
  while (shown.body().find("data-status=\"expired\"") == std::string::npos &&
         std::chrono::steady_clock::now() < ceiling) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shown = page(id);
  }
  EXPECT_NE(shown.body().find("data-status=\"expired\""), std::string::npos);
  EXPECT_EQ(shown.body().find("/confirm\""), std::string::npos) << "no buttons when expired";
}

TEST_F(PaymentQrTest, IdempotencyKeyGivesTheSameInvoice) {
  const json body = {{"provider", "click"},
                     {"amount_uzs", 99000},
                     {"patient_id", patient_},
                     {"idempotency_key", "desk-1-visit-42"}};
  const auto first = as("cashier", verb::post, kBase, body);
  ASSERT_EQ(first.status, 201u) << first.body;
  const auto second = as("cashier", verb::post, kBase, body);
  EXPECT_EQ(second.status, 200u) << second.body;
  EXPECT_EQ(second.body["id"], first.body["id"]);
  EXPECT_EQ(second.body["qr_payload"], first.body["qr_payload"]);

  json other_amount = body;
  other_amount["amount_uzs"] = 98000;
  const auto clash = as("cashier", verb::post, kBase, other_amount);
  EXPECT_EQ(clash.status, 409u);
  EXPECT_EQ(clash.body["error"]["code"], "IDEMPOTENCY_CONFLICT");

  // Keys belong to a clinic: the same key elsewhere is another invoice.
  json elsewhere = body;
  elsewhere.erase("patient_id");
  const auto beta = call(port(), verb::post, kBase, elsewhere, other_);
  ASSERT_EQ(beta.status, 201u) << beta.body;
  EXPECT_NE(beta.body["id"], first.body["id"]);
}

TEST_F(PaymentQrTest, RefusedBodiesAndRights) {
  const json good = {{"provider", "click"}, {"amount_uzs", 1000}};
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"provider", "visa"}}, "provider"},
      {{{"provider", nullptr}}, "provider"},
      {{{"amount_uzs", 0}}, "amount_uzs"},
      {{{"amount_uzs", -500}}, "amount_uzs"},
      {{{"amount_uzs", 10.5}}, "amount_uzs"},
      {{{"amount_uzs", "1000"}}, "amount_uzs"},
      {{{"flow", "card"}}, "flow"},
      {{{"expires_in_sec", 0}}, "expires_in_sec"},
      {{{"expires_in_sec", 86400}}, "expires_in_sec"},
      {{{"patient_id", "no-such-patient"}}, "patient_id"},
      {{{"shift_id", "no-such-shift"}}, "shift_id"},
      {{{"transaction_id", "no-such-transaction"}}, "transaction_id"},
  };
  for (const auto& [change, field] : cases) {
    json body = good;
    body.update(change);
    const auto r = as("cashier", verb::post, kBase, body);
    EXPECT_EQ(r.status, 422u) << body;
    EXPECT_TRUE(r.body["error"]["details"]["fieldErrors"].contains(field)) << r.body;
  }
  EXPECT_EQ(as("doctor", verb::post, kBase, good).status, 403u);
  EXPECT_EQ(as("receptionist", verb::post, kBase, good).status, 201u);
  EXPECT_EQ(call(port(), verb::post, kBase, good, "").status, 401u);
}

TEST_F(PaymentQrTest, SandboxPageEscapesWhatItPrints) {
  const auto made =
      call(port(), verb::post, kBase,
           {{"provider", "payme"}, {"amount_uzs", 1234567}, {"flow", "customer_scan"}}, other_);
  ASSERT_EQ(made.status, 201u) << made.body;
  const auto shown = page(made.body["id"]);
  ASSERT_EQ(shown.result_int(), 200);
  EXPECT_EQ(shown.body().find("<script"), std::string::npos);
  EXPECT_NE(shown.body().find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; "
                              "&#39;Beta&#39;"),
            std::string::npos)
      << shown.body();
  EXPECT_NE(shown.body().find("1 234 567 so‘m"), std::string::npos);
  EXPECT_EQ(pass_code_on(shown).size(), 6u);
}

TEST_F(PaymentQrTest, InvoiceIdsNeverReachTheAccessLog) {
  // The id is the key of the sandbox page: whoever reads the log must not be able to pay with it.
  const json made = invoice({{"flow", "customer_scan"}});
  const std::string id = made["id"];
  ASSERT_EQ(status(id).status, 200u);
  ASSERT_EQ(verify(id, "0000").status, 200u);
  ASSERT_EQ(page(id).result_int(), 200);
  ASSERT_EQ(page(id, "confirm").result_int(), 200);
  ASSERT_EQ(cancel(id).status, 409u);

  // The access line is written after the answer is sent: wait for the last one to arrive.
  std::string log = clinic_->server_log();
  const std::string last = "POST /api/v1/payment-qr/:id/cancel 409";
  for (int tries = 0; tries < 100 && log.find(last) == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = clinic_->server_log();
  }
  EXPECT_EQ(log.find(id), std::string::npos) << log;
  for (const char* line :
       {"POST /api/v1/payment-qr 201", "GET /api/v1/payment-qr/:id/status 200",
        "POST /api/v1/payment-qr/:id/verify-pass 200", "GET /sandbox/pay/:id 200",
        "POST /sandbox/pay/:id/confirm 200", "POST /api/v1/payment-qr/:id/cancel 409"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(PaymentQrTest, SandboxPageOfAnUnknownInvoiceIsNotFound) {
  for (const std::string id : {"00000000-0000-4000-8000-000000000000", "%3Cb%3E"}) {
    const auto shown = page(id);
    EXPECT_EQ(shown.result_int(), 404) << id;
    EXPECT_EQ(shown.body().find("<b>"), std::string::npos);
    EXPECT_EQ(page(id, "confirm").result_int(), 404) << id;
  }
}

// Without --payment-sandbox (and without --demo) the server has no QR provider: invoices are
// refused with a clear message and the sandbox page does not exist.
TEST(PaymentQrWithoutSandbox, InvoicesAreRefusedAndThePageIsGone) {
  TempDir dir;
  ServerProcess server(dir.path() / "data", {"--allow-signup"});
  const std::string owner = found_clinic(server.port(), "owner@nosandbox.test", "nosandbox");

  const auto refused = call(server.port(), verb::post, kBase,
                            {{"provider", "click"}, {"amount_uzs", 150000}}, owner);
  EXPECT_EQ(refused.status, 409u) << refused.body;
  EXPECT_EQ(refused.body["error"]["code"], "PAYMENT_PROVIDER_NOT_CONFIGURED");
  EXPECT_EQ(refused.body["error"]["message"],
            "QR to‘lov provayderi sozlanmagan: QR orqali to‘lov qabul qilib bo‘lmaydi");

  const std::string any_id = "6f1c2b9e-4d3a-4f5e-8a7b-1c2d3e4f5a6b";
  EXPECT_EQ(fetch(server.port(), verb::get, "/sandbox/pay/" + any_id).result_int(), 404);
  EXPECT_EQ(fetch(server.port(), verb::post, "/sandbox/pay/" + any_id + "/confirm", "x=1",
                  {{"Content-Type", "application/x-www-form-urlencoded"}})
                .result_int(),
            404);
}

}  // namespace
}  // namespace tulpor::testing::clinic
