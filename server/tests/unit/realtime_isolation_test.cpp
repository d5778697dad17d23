// Realtime isolation of row updates and deletes, in-process, on each engine: a real migrated
// store (an SQLite file, or a database of the run's PostgreSQL cluster) whose commits reach a real
// hub, subscribers of two clinics with the rights their roles give, and changes made through
// Database::write as the routes make them (deletes included, which no route makes yet). Another
// clinic's subscriber never receives an UPDATE or DELETE of this clinic's rows nor their row
// before; a member without the right to a table never receives its rows; the clinic's member with
// the right receives both, with the row before. Absence is judged by a marker change that must
// arrive after the others (the hub fans out in commit order).
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "auth/permissions.h"
#include "db/connection.h"
#include "db/database.h"
#include "realtime/change_binding.h"
#include "realtime/hub.h"
#include "realtime/table_rights.h"
#include "test_engines.h"

namespace tulpor::realtime {
namespace {

using nlohmann::json;
using tulpor::db::Connection;
using tulpor::db::Database;

constexpr auto kCeiling = std::chrono::seconds(15);  // for a change that must arrive

// A connection as the hub sees it: keeps the `data` of every change message it is sent.
class Recorder : public Outlet {
 public:
  void send(std::shared_ptr<const Frame> frame) override {
    const json message = json::parse(frame->data);
    std::lock_guard lock(mutex_);
    changes_.push_back(message.at(4).at("data"));
    arrived_.notify_all();
  }
  void expire(const std::string&, const std::string&) override {}

  // Waits for a change that `match` accepts; every change received so far, that one included.
  std::vector<json> until(const std::function<bool(const json&)>& match) {
    std::unique_lock lock(mutex_);
    const bool seen = arrived_.wait_for(lock, kCeiling, [&] {
      for (const auto& c : changes_)
        if (match(c))
          return true;
      return false;
    });
    EXPECT_TRUE(seen) << "nothing matching arrived within the ceiling";
    return changes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<json> changes_;
};

// A change of row `id` with the new row's `column` equal to `value` (or, for a delete, the
// row before's id).
std::function<bool(const json&)> change_of(const std::string& type, const std::string& id,
                                           const std::string& column = "",
                                           const json& value = nullptr) {
  return [=](const json& c) {
    if (c["type"] != type)
      return false;
    const json& row = type == "DELETE" ? c["old_record"] : c["record"];
    return row.value("id", "") == id && (column.empty() || row[column] == value);
  };
}

// On each engine: SQLite's capture on the writer, PostgreSQL's trigger and LISTEN connection.
class RealtimeIsolationTest : public ::testing::TestWithParam<tulpor::db::Engine> {
 protected:
  void SetUp() override {
    TULPOR_REQUIRE_STORE(store_);
    db_ =
        std::make_unique<Database>(store_.target(), tulpor::db::embedded_migrations(GetParam()), 1);
    db_->write([&](Connection& c) {
      c.exec(
          "INSERT INTO clinics (id, name, slug) VALUES ('clinic-a', 'Klinika A', 'klinika-a'), "
          "('clinic-b', 'Klinika B', 'klinika-b')");
      for (const char* q : {"qa1", "qa2", "qa3"})
        queue_row(c, q, "clinic-a");
      queue_row(c, "qb1", "clinic-b");
      for (const char* t : {"ta1", "ta2"})
        transaction_row(c, t, "clinic-a");
    });
    hub_ = std::make_unique<Hub>(db_->read([](Connection& c) { return watched_table_columns(c); }),
                                 [] { return std::int64_t{1'800'000'000}; });
    db_->set_change_sink([hub = hub_.get()](std::vector<tulpor::db::RowChange> changes) {
      hub->publish(std::move(changes));
    });
  }
  void TearDown() override {
    if (!db_)
      return;
    db_->set_change_sink({});
    hub_.reset();
    db_.reset();
  }

  static void queue_row(Connection& c, const std::string& id, const std::string& clinic) {
    auto s = c.prepare(
        "INSERT INTO queues (id, clinic_id, queue_date, ticket_no, queue_seq, joined_at, "
        "updated_at) VALUES (?1, ?2, '2026-12-16', ?1, (SELECT count(*) + 1 FROM queues), "
        "'2026-12-16T08:00:00.000Z', '2026-12-16T08:00:00.000Z')");
    s.bind(1, id).bind(2, clinic);
    s.step();
  }
  static void transaction_row(Connection& c, const std::string& id, const std::string& clinic) {
    auto s = c.prepare(
        "INSERT INTO transactions (id, clinic_id, payment_method, total_uzs, paid_uzs, debt_uzs, "
        "status, created_at) VALUES (?1, ?2, 'cash', 50000, 50000, 0, 'paid', "
        "'2026-12-16T08:00:00.000Z')");
    s.bind(1, id).bind(2, clinic);
    s.step();
  }

  // A subscriber: a member of `role` in `clinic`, one channel with `bindings` as a client sends
  // them.
  std::shared_ptr<Recorder> subscriber(const std::string& role, const std::string& clinic,
                                       const json& bindings) {
    auto outlet = std::make_shared<Recorder>();
    outlets_.push_back(outlet);
    const auto connection = hub_->attach(outlet, Vsn::V2);
    auto parsed =
        parse_bindings(bindings, hub_->columns(), [this] { return hub_->next_binding_id(); });
    EXPECT_TRUE(parsed.bindings) << parsed.error;
    ChannelEntry entry;
    entry.join_ref = "1";
    entry.access = {.user_id = role + "@" + clinic,
                    .clinic_id = clinic,
                    .expires_at = 1'800'003'600,
                    .tables = readable_tables(tulpor::auth::effective_permissions(role))};
    entry.bindings = std::move(*parsed.bindings);
    EXPECT_TRUE(hub_->join(connection, "realtime:changes", std::move(entry)));
    return outlet;
  }

  void write(const std::string& sql) {
    db_->write([&](Connection& c) { c.exec(sql); });
  }

  tulpor::testing::EngineStore store_{GetParam()};
  std::unique_ptr<Database> db_;
  std::unique_ptr<Hub> hub_;
  std::vector<std::shared_ptr<Recorder>> outlets_;
};

const json kEverything = json::array({{{"event", "*"}, {"schema", "public"}}});

TEST_P(RealtimeIsolationTest, UpdatesAndDeletesReachOnlyTheClinicsMembersWithTheRight) {
  // The clinic's cashier (the till, no queue), its nurse (the queue, no till), and the other
  // clinic's owner listening to everything, to the first clinic's id and to its rows by id.
  const auto till = subscriber("cashier", "clinic-a", kEverything);
  const auto ward = subscriber("nurse", "clinic-a", kEverything);
  const auto other =
      subscriber("clinic_owner", "clinic-b",
                 json::array({{{"event", "*"}, {"schema", "public"}},
                              {{"event", "UPDATE"},
                               {"schema", "public"},
                               {"table", "transactions"},
                               {"filter", "clinic_id=eq.clinic-a"}},
                              {{"event", "DELETE"},
                               {"schema", "public"},
                               {"table", "transactions"},
                               {"filter", "id=in.(ta1,ta2)"}},
                              {{"event", "DELETE"}, {"schema", "public"}, {"table", "queues"}}}));

  write("UPDATE transactions SET is_void = 1, void_reason = 'Xato kiritilgan' WHERE id = 'ta1'");
  write("DELETE FROM transactions WHERE id = 'ta2'");
  write("UPDATE queues SET status = 'called' WHERE id = 'qa1'");
  write("DELETE FROM queues WHERE id = 'qa2'");
  // The markers, committed last: one change of each clinic.
  write("UPDATE queues SET status = 'called' WHERE id = 'qb1'");
  write("UPDATE queues SET status = 'left' WHERE id = 'qa3'");

  const auto others = other->until(change_of("UPDATE", "qb1", "status", "called"));
  ASSERT_EQ(others.size(), 1u) << json(others).dump();
  EXPECT_EQ(others[0]["old_record"]["clinic_id"], "clinic-b");
  EXPECT_EQ(json(others).dump().find("clinic-a"), std::string::npos);

  // The till: both money changes with the row before; the queue's are not for it.
  const auto tills = till->until(change_of("DELETE", "ta2"));
  ASSERT_EQ(tills.size(), 2u) << json(tills).dump();
  EXPECT_TRUE(change_of("UPDATE", "ta1", "is_void", 1)(tills[0]));
  EXPECT_EQ(tills[0]["old_record"]["is_void"], 0);
  EXPECT_EQ(tills[0]["old_record"]["clinic_id"], "clinic-a");
  EXPECT_EQ(tills[1]["old_record"]["total_uzs"], 50000);
  EXPECT_FALSE(tills[1].contains("record"));

  // The ward: the queue's update and delete, then its marker; never a money row.
  const auto wards = ward->until(change_of("UPDATE", "qa3", "status", "left"));
  ASSERT_EQ(wards.size(), 3u) << json(wards).dump();
  EXPECT_TRUE(change_of("UPDATE", "qa1", "status", "called")(wards[0]));
  EXPECT_EQ(wards[0]["old_record"]["status"], "waiting");
  EXPECT_TRUE(change_of("DELETE", "qa2")(wards[1]));
  EXPECT_EQ(wards[1]["old_record"]["clinic_id"], "clinic-a");
  // The ward's marker was the last change: nothing more reached the till or the other clinic.
  EXPECT_EQ(till->until(change_of("DELETE", "ta2")).size(), 2u);
  EXPECT_EQ(other->until(change_of("UPDATE", "qb1", "status", "called")).size(), 1u);
}

// A row an update moves to another clinic (no route does so; a repair or a future move might):
// the clinic it moved to sees the row as it is now, never the row as it was in the first clinic,
// and the first clinic sees nothing of the other clinic's row.
TEST_P(RealtimeIsolationTest, TheRowBeforeAnUpdateNeverReachesAnotherClinic) {
  const auto mine = subscriber("clinic_owner", "clinic-a", kEverything);
  const auto other = subscriber("clinic_owner", "clinic-b", kEverything);

  write("UPDATE transactions SET clinic_id = 'clinic-b', notes = 'ko''chirildi' WHERE id = 'ta1'");
  write("UPDATE queues SET status = 'called' WHERE id = 'qb1'");
  write("UPDATE queues SET status = 'called' WHERE id = 'qa1'");

  const auto others = other->until(change_of("UPDATE", "qb1", "status", "called"));
  for (const auto& c : others)
    EXPECT_EQ(c.dump().find("clinic-a"), std::string::npos) << c.dump();
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others[0]["record"]["notes"], "ko'chirildi");
  EXPECT_EQ(others[0]["old_record"], json::object());

  const auto mines = mine->until(change_of("UPDATE", "qa1", "status", "called"));
  for (const auto& c : mines)
    EXPECT_EQ(c.dump().find("clinic-b"), std::string::npos) << c.dump();
}

INSTANTIATE_TEST_SUITE_P(Engines, RealtimeIsolationTest,
                         ::testing::Values(tulpor::db::Engine::Sqlite,
                                           tulpor::db::Engine::Postgres),
                         [](const auto& param_info) {
                           return tulpor::testing::engine_name(param_info.param);
                         });

}  // namespace
}  // namespace tulpor::realtime
