// A crash in the middle of a stream of money operations: several clients pay debts in cash and
// add safe deposits while the server is killed with SIGKILL; started again on the same data
// folder, every operation that was answered 2xx is there, no posting is half written, the shift
// row is whole, and the figures are the sums of what is stored.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "kill_mid_stream.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

TEST(LedgerCrashTest, AnsweredOperationsSurviveAKillAndNothingIsHalfWritten) {
  TempDir dir;
  const auto data = dir.path() / "data";
  copy_prepared_demo(data, true);
  auto server = std::make_unique<ServerProcess>(data, std::vector<std::string>{"--demo"});
  const auto token = renew_demo_sessions(server->port());
  const auto as = [&](const std::string& role, verb method, const std::string& path,
                      const json& body = nullptr) {
    return call(server->port(), method, path, body, token.at(role));
  };
  const auto op = as("clinic_admin", verb::post, "/api/v1/shift-operators",
                     {{"full_name", "Kamola Ismoilova"}, {"pin", "3579"}});
  ASSERT_EQ(op.status, 201u) << op.body;
  const auto patient =
      as("receptionist", verb::post, "/api/v1/patients", {{"full_name", "Rustam Aliyev"}});
  ASSERT_EQ(patient.status, 201u);
  const auto opened =
      as("cashier", verb::post, "/api/v1/shifts/open",
         {{"operator_id", op.body["id"]}, {"pin", "3579"}, {"opening_cash_uzs", 10000}});
  ASSERT_EQ(opened.status, 201u) << opened.body;

  // Three clients stream operations until the server is gone.
  std::mutex lock;
  std::vector<std::string> answered;  // posting ids answered 2xx
  std::int64_t answered_cash = 0;
  kill_mid_stream(*server, 3, 90, [&](int n, int i) {
    if (n == 2) {
      const auto r = as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
                        {{"amount_uzs", 1000 + i}, {"reason", "Oqim tekshiruvi"}});
      if (r.status / 100 != 2)
        return false;
      std::lock_guard g(lock);
      answered.push_back("deposit:" + r.body["id"].get<std::string>());
      return true;
    }
    const std::int64_t amount = 1000 * (n + 1) + i;
    const auto r = as(
        "cashier", verb::post, "/api/v1/cashier/debt-payment",
        {{"patient_id", patient.body["id"]}, {"amount_uzs", amount}, {"payment_method", "cash"}});
    if (r.status / 100 != 2)
      return false;
    std::lock_guard g(lock);
    answered.push_back(r.body["id"]);
    answered_cash += amount;
    return true;
  });
  server.reset();

  server = std::make_unique<ServerProcess>(data);
  {
    auto c = open_store(data);
    // The file a killed SQLite server left is whole (PostgreSQL outlives the server).
    if (!on_postgres()) {
      EXPECT_EQ(c.query_text("PRAGMA integrity_check"), "ok");
    }
    for (const auto& id : answered) {
      const bool deposit = id.rfind("deposit:", 0) == 0;
      auto s = c.prepare(deposit ? "SELECT count(*) FROM ledger_postings WHERE ref_id = ?1"
                                 : "SELECT count(*) FROM ledger_postings WHERE id = ?1");
      s.bind(1, deposit ? id.substr(8) : id);
      s.step();
      EXPECT_EQ(s.column_int(0), 1) << id;
    }
    auto shifts = c.prepare(
        "SELECT count(*), sum(CASE WHEN status = 'open' THEN 1 ELSE 0 END), "
        "sum(CASE WHEN closed_at IS NULL THEN 1 ELSE 0 END) FROM shifts");
    shifts.step();
    EXPECT_EQ(shifts.column_int(0), 1);
    EXPECT_EQ(shifts.column_int(1), 1);
    EXPECT_EQ(shifts.column_int(2), 1);
  }
  EXPECT_EQ(unbalanced_postings(data), std::vector<std::string>{});

  // The figures are the sums of what is stored, which holds at least every answered payment.
  auto balance = balances(data);
  const auto on_hand = as("cashier", verb::get, "/api/v1/cashier/cash-on-hand");
  ASSERT_EQ(on_hand.status, 200u) << on_hand.body;
  EXPECT_EQ(on_hand.body["cash_on_hand_uzs"], balance["drawer:reception"]);
  // The drawer holds the stated opening cash and at least every answered cash payment.
  EXPECT_GE(balance["drawer:reception"], 10000 + answered_cash);
  EXPECT_EQ(as("cashier", verb::get, "/api/v1/cashier/safe-balance").body["safe_balance_uzs"],
            balance["safe:reception"]);
  const std::string shift = opened.body["id"];
  const auto expected = as("cashier", verb::get, "/api/v1/shifts/" + shift + "/expected-cash");
  EXPECT_EQ(expected.body["expected_cash_uzs"], balance["drawer:reception"]);
  // The shift still closes normally after the restart.
  const auto closed = as("cashier", verb::patch, "/api/v1/shifts/" + shift + "/close",
                         {{"actual_cash_uzs", expected.body["expected_cash_uzs"]}});
  EXPECT_EQ(closed.status, 200u) << closed.body;
  EXPECT_EQ(unbalanced_postings(data), std::vector<std::string>{});
}

}  // namespace
}  // namespace tulpor::testing::clinic
