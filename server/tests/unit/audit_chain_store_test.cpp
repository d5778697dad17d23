// The chain on a store migrated from before it, on both engines: rows written before migration
// 0029 are linked once, in the documented order, and the new rows follow; the replaced
// append-only triggers still refuse every change but the one filling of empty links.
#include <gtest/gtest.h>

#include <vector>

#include "audit/chain.h"
#include "db/database.h"
#include "db/migrations.h"
#include "ledger/ledger.h"
#include "test_engines.h"

namespace {

using tulpor::db::Connection;
using tulpor::db::Engine;
using tulpor::testing::EngineStore;
namespace chain = tulpor::audit::chain;

std::int64_t seq_of(Connection& c, const std::string& table, const std::string& id) {
  auto s = c.prepare("SELECT chain_seq FROM " + table + " WHERE id = ?1");
  s.bind(1, id);
  return s.step() ? s.column_int(0) : -1;
}

// Whether the statement is refused as a constraint violation (the triggers' answer).
bool refused(Connection& c, const std::string& sql) {
  try {
    tulpor::db::Transaction tx(c);
    c.exec(sql);
    tx.commit();
    return false;
  } catch (const tulpor::db::DbError& e) {
    return e.kind() == tulpor::db::ErrorKind::Constraint;
  }
}

class AuditChainStore : public ::testing::TestWithParam<Engine> {};

TEST_P(AuditChainStore, RowsFromBeforeTheChainAreLinkedOnceAndStayAppendOnly) {
  EngineStore store(GetParam());
  TULPOR_REQUIRE_STORE(store);
  const auto all = tulpor::db::embedded_migrations(GetParam());
  std::vector<tulpor::db::Migration> before;
  for (const auto& m : all)
    if (m.version < 29)
      before.push_back(m);
  {
    tulpor::db::Database old(store.target(), before, 1);
    old.write([](Connection& c) {
      tulpor::db::Transaction tx(c);
      c.exec(
          "INSERT INTO clinics (id, name, slug) VALUES ('c1', 'Alfa', 'alfa'), "
          "('c2', 'Beta', 'beta');"
          "INSERT INTO audit_events (id, clinic_id, action, resource_type, created_at) VALUES "
          "('a0', 'c1', 'patient.created', 'patient', '2026-01-01T09:00:00.000Z'), "
          "('a1', 'c1', 'money.manual_deposit', 'posting', '2026-01-01T10:00:00.000Z');"
          "INSERT INTO ledger_postings (id, clinic_id, register, kind, reason, created_at) "
          "VALUES ('p1', 'c1', 'reception', 'manual_deposit', 'Egasidan', "
          "'2026-01-01T10:00:00.000Z');"
          "INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs) VALUES "
          "('p1', 'c1', 'safe:reception', 5000), ('p1', 'c1', 'owner_equity', -5000)");
      tx.commit();
    });
  }
  tulpor::db::Database db(store.target(), all, 1);
  // Not linked yet: the content of an old row still cannot change.
  db.write([](Connection& c) {
    EXPECT_TRUE(refused(c, "UPDATE ledger_postings SET reason = 'x' WHERE id = 'p1'"));
    EXPECT_TRUE(refused(c, "UPDATE audit_events SET summary = 'x' WHERE id = 'a0'"));
  });

  EXPECT_EQ(chain::link_existing_rows(db), 3);
  EXPECT_EQ(chain::link_existing_rows(db), 0);  // once only
  db.write([](Connection& c) {
    // By time, then table name: a0, then a1 before p1 of the same moment.
    EXPECT_EQ(seq_of(c, "audit_events", "a0"), 1);
    EXPECT_EQ(seq_of(c, "audit_events", "a1"), 2);
    EXPECT_EQ(seq_of(c, "ledger_postings", "p1"), 3);
    tulpor::db::Transaction tx(c);
    tulpor::ledger::Posting p;
    p.clinic_id = "c1";
    p.kind = std::string(tulpor::ledger::kManualDeposit);
    p.entries = {{tulpor::ledger::safe("reception"), 700}, {"owner_equity", -700}};
    const std::string id = tulpor::ledger::post(c, p);
    tx.commit();
    EXPECT_EQ(seq_of(c, "ledger_postings", id), 4);  // its audit row is 5

    EXPECT_TRUE(refused(c, "UPDATE ledger_postings SET chain_hash = 'x' WHERE id = 'p1'"));
    EXPECT_TRUE(refused(c, "UPDATE ledger_postings SET reason = 'x' WHERE id = 'p1'"));
    EXPECT_TRUE(refused(c, "UPDATE audit_events SET chain_prev = NULL WHERE id = 'a1'"));
    EXPECT_TRUE(refused(c, "UPDATE ledger_entries SET amount_uzs = 1 WHERE posting_id = 'p1'"));
    EXPECT_TRUE(refused(c, "DELETE FROM audit_events WHERE id = 'a0'"));
  });

  const auto states = db.read([](Connection& c) { return chain::verify(c, std::nullopt); });
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].clinic_id, "c1");
  EXPECT_FALSE(states[0].first_break) << states[0].first_break->what;
  EXPECT_EQ(states[0].length, 5);
  EXPECT_FALSE(states[1].first_break);
  EXPECT_EQ(states[1].length, 0);
  EXPECT_EQ(states[1].head_hash, chain::kGenesis);
}

INSTANTIATE_TEST_SUITE_P(Engines, AuditChainStore,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& param_info) {
                           return tulpor::testing::engine_name(param_info.param);
                         });

}  // namespace
