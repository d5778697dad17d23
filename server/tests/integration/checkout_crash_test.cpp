// A crash in the middle of a stream of checkouts: three clients take visits in (cash, debt, and
// new patients registered inline) while the server is killed with SIGKILL; started again on the
// same data folder, every answered checkout is there and whole — transaction, line, payment leg,
// posting, visit and queue entry — no half visit exists, and new checkouts get fresh tickets.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <set>

#include "kill_mid_stream.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Runs a query that takes no parameters and returns the first column of its first row. The checks
// below use it for counts, sums and maxima.
std::int64_t scalar(tulpor::db::Connection& c, const std::string& sql) {
  auto s = c.prepare(sql);
  s.step();
  return s.column_int(0);
}

// Binds `id` to ?1 only. Several queries below name ?1 more than once, and every occurrence reads
// this one bound value.
std::int64_t scalar_of(tulpor::db::Connection& c, const std::string& sql, const std::string& id) {
  auto s = c.prepare(sql);
  s.bind(1, id);
  s.step();
  return s.column_int(0);
}

TEST(CheckoutCrashTest, AnsweredCheckoutsSurviveAKillAndNoVisitIsHalfWritten) {
  TempDir dir;
  const auto data = dir.path() / "data";
  copy_prepared_demo(data, true);
  auto server = std::make_unique<ServerProcess>(data, std::vector<std::string>{"--demo"});
  // The sessions are renewed once, against the first server. The same tokens are used again after
  // the restart, so the later calls rely on those sessions being stored in the data folder.
  const auto token = renew_demo_sessions(server->port());
  // Captures `server` by reference, so once the pointer is replaced below, every call reaches the
  // restarted process's port.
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
  const auto service = as("clinic_admin", verb::post, "/api/v1/catalog/services",
                          {{"name_i18n", {{"uz-Latn", "Konsultatsiya"}}}, {"price_uzs", 40000}});
  ASSERT_EQ(service.status, 201u) << service.body;
  const auto doctors = as("receptionist", verb::get, "/api/v1/doctors");
  ASSERT_FALSE(doctors.body.empty());
  const auto opened = as("cashier", verb::post, "/api/v1/shifts/open",
                         {{"operator_id", op.body["id"]}, {"pin", "3579"}});
  ASSERT_EQ(opened.status, 201u) << opened.body;

  // Builds request i of client n. The quantity cycles 1, 2, 3 with i, so n = 1, i = 4 sells 2
  // consultations, pays 0 and owes 80 000. n = 2 registers a new patient on each request, and any
  // other n pays cash for the one fixture patient. The doctor rotates over the listed doctors.
  const auto checkout_body = [&](int n, int i) {
    json body = {{"doctor_id", doctors.body[i % doctors.body.size()]["id"]},
                 {"items",
                  {{{"service_id", service.body["id"]},
                    {"quantity", 1 + i % 3},
                    {"unit_price_uzs", 40000},
                    {"discount_uzs", 0}}}},
                 {"payment_method", n == 1 ? "debt" : "cash"},
                 {"paid_amount_uzs", n == 1 ? 0 : 40000 * (1 + i % 3)},
                 {"debt_uzs", n == 1 ? 40000 * (1 + i % 3) : 0},
                 {"add_to_queue", true}};
    if (n == 2)
      body["patient"] = {{"first_name", "Bemor" + std::to_string(i)}, {"last_name", "Oqim"}};
    else
      body["patient"] = {{"id", patient.body["id"]}};
    return body;
  };

  std::mutex lock;
  std::vector<json> answered;
  // Only checkouts answered with 201 are kept. The callback returns false for any other status,
  // and the mutex guards `answered` against the concurrent clients.
  kill_mid_stream(*server, 3, 60, [&](int n, int i) {
    const auto r =
        as("receptionist", verb::post, "/api/v1/reception/checkout", checkout_body(n, i));
    if (r.status != 201u)
      return false;
    std::lock_guard g(lock);
    answered.push_back(r.body);
    return true;
  });
  // Drops the handle to the killed process before a second server is started on the same data
  // folder.
  server.reset();

  server = std::make_unique<ServerProcess>(data);
  std::set<std::string> tickets;
  {
    auto c = open_store(data);
    // The file a killed SQLite server left is whole (PostgreSQL outlives the server).
    if (!on_postgres()) {
      EXPECT_EQ(c.query_text("PRAGMA integrity_check"), "ok");
    }
    for (const auto& a : answered) {
      const std::string tx = a["transaction_id"];
      SCOPED_TRACE(tx);
      // Each answered checkout must have exactly one transaction row and one line, because every
      // body sends a single item.
      EXPECT_EQ(scalar_of(c, "SELECT count(*) FROM transactions WHERE id = ?1", tx), 1);
      EXPECT_EQ(
          scalar_of(c, "SELECT count(*) FROM transaction_items WHERE transaction_id = ?1", tx), 1);
      // The posting must be linked both ways: the transaction's posting_id names it, and its
      // ref_id names the transaction back.
      EXPECT_EQ(scalar_of(c,
                          "SELECT count(*) FROM ledger_postings p JOIN transactions t ON "
                          "t.posting_id = p.id WHERE t.id = ?1 AND p.ref_id = ?1",
                          tx),
                1);
      // The visit made for the transaction must have a queue entry whose ticket is the one stored
      // on the transaction itself.
      EXPECT_EQ(scalar_of(c,
                          "SELECT count(*) FROM appointments a JOIN queues q ON q.appointment_id "
                          "= a.id WHERE a.transaction_id = ?1 AND q.ticket_no = (SELECT ticket_no "
                          "FROM transactions WHERE id = ?1)",
                          tx),
                1);
      EXPECT_EQ(scalar_of(c, "SELECT count(*) FROM queues WHERE id = ?1", a["queue_id"]), 1);
      // The amount paid in the answer plus the debt stored on the transaction must give the
      // answered total. A transaction stored with a split that differs from the answer fails here.
      EXPECT_EQ(a["paid_uzs"].get<std::int64_t>() +
                    scalar_of(c, "SELECT debt_uzs FROM transactions WHERE id = ?1", tx),
                a["total_uzs"].get<std::int64_t>());
    }
    // No half visit: every visit has its transaction and queue entry, every queue entry its
    // visit, every transaction its posting and line, every checkout posting its transaction.
    EXPECT_EQ(scalar(c,
                     "SELECT count(*) FROM appointments a WHERE a.transaction_id IS NULL OR NOT "
                     "EXISTS (SELECT 1 FROM transactions t WHERE t.id = a.transaction_id) OR NOT "
                     "EXISTS (SELECT 1 FROM queues q WHERE q.appointment_id = a.id)"),
              0);
    // Every queue entry must point at a stored visit, the reverse of the visit check just above.
    EXPECT_EQ(scalar(c,
                     "SELECT count(*) FROM queues q WHERE NOT EXISTS (SELECT 1 FROM appointments "
                     "a WHERE a.id = q.appointment_id)"),
              0);
    EXPECT_EQ(scalar(c,
                     "SELECT count(*) FROM transactions t WHERE NOT EXISTS (SELECT 1 FROM "
                     "ledger_postings p WHERE p.id = t.posting_id AND p.ref_id = t.id) OR NOT "
                     "EXISTS (SELECT 1 FROM transaction_items i WHERE i.transaction_id = t.id)"),
              0);
    // Only payment postings that refer to a transaction are checked here, so postings of other
    // kinds are not required to have one.
    EXPECT_EQ(scalar(c,
                     "SELECT count(*) FROM ledger_postings p WHERE p.kind = 'payment' AND "
                     "p.ref_type = 'transaction' AND NOT "
                     "EXISTS (SELECT 1 FROM transactions t WHERE t.id = p.ref_id)"),
              0);
    // The day's counter is the last number issued, and the numbers have no gaps.
    EXPECT_EQ(scalar(c, "SELECT coalesce(sum(last_seq), 0) FROM queue_day_counters"),
              scalar(c, "SELECT count(*) FROM queues"));
    // Within one day's counter, numbers that run 1 to N without repeats make both the counter and
    // the largest number equal the N stored rows. A number issued to an entry that was rolled back
    // would leave the maximum above the count.
    EXPECT_EQ(scalar(c, "SELECT coalesce(max(queue_seq), 0) FROM queues"),
              scalar(c, "SELECT count(*) FROM queues"));
    // Collects every stored ticket, so the new checkouts below can be checked against them.
    auto s = c.prepare("SELECT ticket_no FROM queues");
    while (s.step())
      tickets.insert(s.column_text(0));
    // The set also holds tickets of checkouts that were stored but whose answers were lost in the
    // kill, so it may be larger than `answered`. A smaller set means some answered tickets repeat.
    EXPECT_GE(tickets.size(), answered.size());
  }
  // Runs after the store connection's scope has ended. Every posting left by the killed server
  // must still balance.
  EXPECT_EQ(unbalanced_postings(data), std::vector<std::string>{});
  auto balance = balances(data);
  const auto expected =
      as("cashier", verb::get,
         "/api/v1/shifts/" + opened.body["id"].get<std::string>() + "/expected-cash");
  // The shift opened before the kill is still open after the restart. Its expected cash must equal
  // the balance of the reception drawer account.
  EXPECT_EQ(expected.body["expected_cash_uzs"], balance["drawer:reception"]);

  // New checkouts after the restart get fresh tickets.
  for (int i = 0; i < 3; ++i) {
    const auto r =
        as("receptionist", verb::post, "/api/v1/reception/checkout", checkout_body(0, i));
    ASSERT_EQ(r.status, 201u) << r.body;
    // `insert(...).second` is false when the ticket was already stored. A queue counter that
    // restarted from an earlier number would produce that.
    EXPECT_TRUE(tickets.insert(r.body["ticket_no"].get<std::string>()).second) << r.body;
  }
}

}  // namespace
}  // namespace tulpor::testing::clinic
