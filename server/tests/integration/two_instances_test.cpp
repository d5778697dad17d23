// Two server instances on one PostgreSQL database, as behind a load balancer: checkouts sent at
// once through both get distinct tickets that follow the day's count without a gap, every one is
// booked whole, and the ledger moves by exactly what the bodies paid and owed; a shift opened
// through one instance is the shift the other one books into.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "ledger_book.h"
#include "money_helpers.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

constexpr std::int64_t kPrice = 35000;

std::int64_t scalar(const DemoClinic& clinic, const std::string& sql) {
  auto c = open_store(clinic.data_dir());
  auto s = c.prepare(sql);
  s.step();
  return s.column_is_null(0) ? 0 : s.column_int(0);
}

TEST(TwoInstancesTest, CheckoutsThroughBothInstancesGetDistinctTicketsAndAnExactLedger) {
  if (!on_postgres())
    GTEST_SKIP() << "several instances share a PostgreSQL database; an SQLite file has one server";
  DemoClinic clinic;
  const std::uint16_t ports[] = {clinic.port(), clinic.start_instance()};

  const std::string duty = make_operator(clinic, "Gulnora Yusupova", "1357");
  const std::string patient = make_patient(clinic, "Ikki Server");
  const auto service =
      clinic.as_on(ports[1], "clinic_admin", verb::post, "/api/v1/catalog/services",
                   {{"name_i18n", {{"uz-Latn", "EKG"}}}, {"price_uzs", kPrice}});
  ASSERT_EQ(service.status, 201u) << service.body;
  const auto doctors = clinic.as("receptionist", verb::get, "/api/v1/doctors");
  ASSERT_FALSE(doctors.body.empty()) << doctors.body;
  // The shift is opened through the first instance; checkouts through the second book into it.
  const auto opened =
      clinic.as_on(ports[0], "cashier", verb::post, "/api/v1/shifts/open",
                   {{"operator_id", duty}, {"pin", "1357"}, {"opening_cash_uzs", 0}});
  ASSERT_EQ(opened.status, 201u) << opened.body;
  const std::string shift = opened.body["id"];
  const std::string clinic_id =
      clinic.as("receptionist", verb::get, "/api/v1/patients/" + patient).body["clinic_id"];

  // Client n: n % 4 + 1 services, paid in cash (n even), by card (n % 4 == 1) or half owed.
  constexpr int kClients = 24;
  const auto body_of = [&](int n) {
    const std::int64_t total = (n % 4 + 1) * kPrice;
    const std::int64_t owed = n % 4 == 3 ? total / 2 : 0;
    return json{{"patient", {{"id", patient}}},
                {"doctor_id", doctors.body[0]["id"]},
                {"items",
                 {{{"service_id", service.body["id"]},
                   {"quantity", n % 4 + 1},
                   {"unit_price_uzs", kPrice},
                   {"discount_uzs", 0}}}},
                {"payment_method", n % 4 == 1 ? "card" : "cash"},
                {"paid_amount_uzs", total - owed},
                {"debt_uzs", owed},
                {"add_to_queue", true}};
  };
  LedgerModel model(ledger_book(clinic.data_dir(), clinic_id));
  std::int64_t cash_sent = 0;
  for (int n = 0; n < kClients; ++n) {
    const json body = body_of(n);
    const std::int64_t paid = body["paid_amount_uzs"], owed = body["debt_uzs"];
    model.checkout(patient, paid + owed, {{body["payment_method"], paid}}, owed);
    cash_sent += body["payment_method"] == "cash" ? paid : 0;
  }
  const std::int64_t counted_before =
      scalar(clinic, "SELECT coalesce(sum(last_seq), 0) FROM queue_day_counters");

  std::mutex lock;
  std::vector<json> answers;
  std::vector<std::thread> clients;
  for (int n = 0; n < kClients; ++n)
    clients.emplace_back([&, n] {
      const auto r = clinic.as_on(ports[n % 2], "receptionist", verb::post,
                                  "/api/v1/reception/checkout", body_of(n));
      std::lock_guard g(lock);
      answers.push_back(r.status == 201u ? r.body : json{{"failed", r.status}, {"body", r.body}});
    });
  for (auto& t : clients)
    t.join();

  std::set<std::string> tickets;
  std::set<std::int64_t> seqs;
  {
    auto c = open_store(clinic.data_dir());
    for (const auto& a : answers) {
      ASSERT_FALSE(a.contains("failed")) << a;
      tickets.insert(a["ticket_no"].get<std::string>());
      auto s = c.prepare(
          "SELECT q.queue_seq, q.ticket_no, t.shift_id FROM queues q JOIN transactions t ON "
          "t.id = ? WHERE q.id = ?");
      s.bind(1, a["transaction_id"].get<std::string>());
      s.bind(2, a["queue_id"].get<std::string>());
      ASSERT_TRUE(s.step()) << a;
      EXPECT_EQ(s.column_text(1), a["ticket_no"]);
      EXPECT_EQ(s.column_text(2), shift) << "booked outside the shift opened on the other instance";
      seqs.insert(s.column_int(0));
    }
  }
  EXPECT_EQ(tickets.size(), std::size_t{kClients});
  ASSERT_EQ(seqs.size(), std::size_t{kClients});
  EXPECT_EQ(*seqs.begin(), counted_before + 1);
  EXPECT_EQ(*seqs.rbegin(), counted_before + kClients);
  EXPECT_EQ(book_difference(model.book(), ledger_book(clinic.data_dir(), clinic_id)), "");
  EXPECT_EQ(unbalanced_postings(clinic.data_dir()), std::vector<std::string>{});
  // Both instances compute the same expected cash from the same ledger.
  for (const auto port : ports) {
    const auto e =
        clinic.as_on(port, "cashier", verb::get, "/api/v1/shifts/" + shift + "/expected-cash");
    ASSERT_EQ(e.status, 200u) << e.body;
    EXPECT_EQ(e.body["expected_cash_uzs"], cash_sent);
  }
}

}  // namespace
}  // namespace tulpor::testing::clinic
