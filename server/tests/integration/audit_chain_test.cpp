// The clinic's hash chain over postings and audit rows against the real binary and its store:
// `verify-chain` finds a whole chain whole (and an outside recomputation from the documented
// encoding agrees with every stored hash); a changed amount, a removed row, a cut-off tail and a
// row written around the chain are each named; a tail rewritten consistently passes the plain
// check and is caught by a head exported earlier; writers of one clinic in parallel leave one
// unforked chain; rows stored before the chain get linked once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <regex>
#include <thread>

#include "auth/crypto.h"
#include "demo_clinic.h"
#include "server_process.h"
#include "test_database.h"

namespace tulpor::testing::clinic {
namespace {

using boost::beast::http::verb;
using tulpor::db::Connection;

constexpr const char* kGenesis = "0000000000000000000000000000000000000000000000000000000000000000";

RunResult verify_chain(const std::filesystem::path& dir, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"verify-chain", "--data-dir", dir.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_server(args, std::chrono::seconds(60));
}

std::string head_in(const std::string& out) {
  std::smatch m;
  if (std::regex_search(out, m, std::regex("whole, [0-9]+ rows, head ([0-9a-f]{64})")))
    return m[1];
  return {};
}

// The append-only triggers lifted, as someone editing the file would.
void lift_triggers(Connection& c) {
  for (const std::string t : {"ledger_postings", "ledger_entries", "audit_events"})
    for (const std::string what : {"update", "delete"}) {
      const std::string trigger = t + "_no_" + what;
      c.exec(c.engine() == tulpor::db::Engine::Sqlite ? "DROP TRIGGER " + trigger
                                                      : "DROP TRIGGER " + trigger + " ON " + t);
    }
}

std::string text_of(Connection& c, const std::string& sql, const std::string& arg = {}) {
  auto s = c.prepare(sql);
  if (!arg.empty())
    s.bind(1, arg);
  return s.step() ? s.column_text(0) : std::string();
}

// The documented encoding, written out here on its own: parts length-prefixed, NULL as '-'.
struct Encoder {
  std::string out;
  void text(const std::string& t) { out += std::to_string(t.size()) + ":" + t; }
  void column(const tulpor::db::Statement& s, int i) {
    if (s.column_is_null(i))
      out += '-';
    else
      text(s.column_text(i));
  }
};

struct ChainRow {
  std::string table;
  std::string id;
  std::int64_t seq;
  std::string prev;
  std::string hash;
};

std::vector<ChainRow> chain_rows(Connection& c, const std::string& clinic) {
  std::vector<ChainRow> rows;
  for (const std::string t : {"ledger_postings", "audit_events"}) {
    auto s = c.prepare("SELECT id, chain_seq, chain_prev, chain_hash FROM " + t +
                       " WHERE clinic_id = ?1 AND chain_seq IS NOT NULL");
    s.bind(1, clinic);
    while (s.step())
      rows.push_back({t, s.column_text(0), s.column_int(1), s.column_text(2), s.column_text(3)});
  }
  std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.seq < b.seq; });
  return rows;
}

// The row's hash recomputed from its stored columns, by the documented order.
std::string recompute(Connection& c, const ChainRow& row, const std::string& prev) {
  Encoder e;
  e.text("tulpor-chain-1");
  e.text(row.table);
  e.text(std::to_string(row.seq));
  e.text(prev);
  const bool posting = row.table == "ledger_postings";
  auto s = c.prepare(
      posting ? "SELECT id, clinic_id, register, shift_id, kind, method, ref_type, ref_id, reason, "
                "author_id, author_name, created_at, reverses_posting_id FROM ledger_postings "
                "WHERE id = ?1"
              : "SELECT id, clinic_id, actor_user_id, actor_name, actor_role, action, "
                "resource_type, resource_id, patient_id, summary, before_data, after_data, "
                "metadata, created_at FROM audit_events WHERE id = ?1");
  s.bind(1, row.id);
  EXPECT_TRUE(s.step()) << row.id;
  for (int i = 0; i < s.column_count(); ++i)
    e.column(s, i);
  if (posting) {
    auto l = c.prepare("SELECT account, amount_uzs FROM ledger_entries WHERE posting_id = ?1");
    l.bind(1, row.id);
    std::vector<std::pair<std::string, std::int64_t>> entries;
    while (l.step())
      entries.emplace_back(l.column_text(0), l.column_int(1));
    std::sort(entries.begin(), entries.end());
    e.text(std::to_string(entries.size()));
    for (const auto& [account, amount] : entries) {
      e.text(account);
      e.text(std::to_string(amount));
    }
  }
  return tulpor::auth::sha256_hex(e.out);
}

// Every link from sequence `from` on recomputed and stored, and the head moved: a consistent
// rewrite by someone who has the file and knows the encoding.
void rewrite_from(Connection& c, const std::string& clinic, std::int64_t from) {
  const auto rows = chain_rows(c, clinic);
  std::string prev = kGenesis;
  for (const auto& row : rows) {
    if (row.seq < from) {
      prev = row.hash;
      continue;
    }
    const std::string hash = recompute(c, row, prev);
    auto u =
        c.prepare("UPDATE " + row.table + " SET chain_prev = ?1, chain_hash = ?2 WHERE id = ?3");
    u.bind(1, prev).bind(2, hash).bind(3, row.id);
    u.step();
    prev = hash;
  }
  auto h = c.prepare("UPDATE chain_heads SET head_hash = ?1 WHERE clinic_id = ?2");
  h.bind(1, prev).bind(2, clinic);
  h.step();
}

class AuditChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clinic_.reset();
    deposits_.clear();
    clinic_ = std::make_unique<DemoClinic>();
    // Money in and corrected: deposits, an edit (a reversal and a new posting) and a removal.
    for (int amount : {100000, 250000, 40000}) {
      const auto r = clinic_->as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
                                 {{"amount_uzs", amount}, {"reason", "Egasidan naqd"}});
      ASSERT_EQ(r.status, 201u) << r.body;
      deposits_.push_back(r.body["id"].get<std::string>());
    }
    ASSERT_EQ(clinic_
                  ->as("clinic_admin", verb::patch, "/api/v1/cashier/safe-deposit/" + deposits_[1],
                       {{"amount_uzs", 260000}})
                  .status,
              200u);
    ASSERT_EQ(
        clinic_->as("clinic_admin", verb::delete_, "/api/v1/cashier/safe-deposit/" + deposits_[2])
            .status,
        200u);
    auto c = store();
    clinic_id_ = text_of(c, "SELECT clinic_id FROM ledger_postings");
    ASSERT_FALSE(clinic_id_.empty());
  }
  Connection store() const { return open_store(clinic_->data_dir(), Connection::Mode::ReadWrite); }
  const std::filesystem::path& dir() const { return clinic_->data_dir(); }
  // The posting that booked deposit `i` first.
  std::string posting_of(int i) {
    auto c = store();
    return text_of(c,
                   "SELECT id FROM ledger_postings WHERE ref_id = ?1 AND reverses_posting_id IS "
                   "NULL ORDER BY chain_seq",
                   deposits_[static_cast<std::size_t>(i)]);
  }

  std::unique_ptr<DemoClinic> clinic_;
  std::vector<std::string> deposits_;
  std::string clinic_id_;
};

TEST_F(AuditChainTest, WholeChainAgreesWithTheDocumentedEncoding) {
  const auto ok = verify_chain(dir());
  ASSERT_EQ(ok.exit_code, 0) << ok.out << ok.err;
  EXPECT_NE(ok.out.find("clinic " + clinic_id_ + ": whole"), std::string::npos) << ok.out;
  const std::string head = head_in(ok.out);
  ASSERT_FALSE(head.empty()) << ok.out;

  // Every row of both tables is a link, numbered without gaps, each hash recomputed here.
  auto c = store();
  const auto rows = chain_rows(c, clinic_id_);
  ASSERT_GE(rows.size(), 10u);  // five postings, each with its audit row, and the demo's rows
  const auto loose =
      text_of(c,
              "SELECT (SELECT COUNT(*) FROM ledger_postings WHERE chain_seq IS NULL) + "
              "(SELECT COUNT(*) FROM audit_events WHERE chain_seq IS NULL)");
  EXPECT_EQ(loose, "0");
  std::string prev = kGenesis;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].seq, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(rows[i].prev, prev) << rows[i].id;
    EXPECT_EQ(rows[i].hash, recompute(c, rows[i], prev)) << rows[i].table << " " << rows[i].id;
    prev = rows[i].hash;
  }
  EXPECT_EQ(prev, head);
  EXPECT_EQ(text_of(c, "SELECT verified_length FROM chain_heads WHERE clinic_id = ?1", clinic_id_),
            std::to_string(rows.size()));

  // The owner sees the same head, and a check made now finds it whole; nobody else may look.
  const auto state = clinic_->as("clinic_owner", verb::get, "/api/v1/audit/chain");
  ASSERT_EQ(state.status, 200u) << state.body;
  EXPECT_EQ(state.body["head_hash"], head);
  EXPECT_EQ(state.body["length"], rows.size());
  EXPECT_TRUE(state.body["verified_at"].is_string()) << state.body;
  const auto now = clinic_->as("clinic_owner", verb::post, "/api/v1/audit/chain/verify");
  ASSERT_EQ(now.status, 200u) << now.body;
  EXPECT_EQ(now.body["whole"], true);
  EXPECT_EQ(now.body["head_hash"], head);
  for (const std::string role : {"clinic_admin", "cashier", "receptionist"}) {
    EXPECT_EQ(clinic_->as(role, verb::get, "/api/v1/audit/chain").status, 403u) << role;
    EXPECT_EQ(clinic_->as(role, verb::post, "/api/v1/audit/chain/verify").status, 403u) << role;
  }

  // The one clinic alone, an exported head, and what the command refuses.
  EXPECT_EQ(verify_chain(dir(), {"--clinic", clinic_id_, "--expect-head", head}).exit_code, 0);
  const auto unknown = verify_chain(dir(), {"--clinic", "no-such-clinic"});
  EXPECT_EQ(unknown.exit_code, 2) << unknown.out;
  EXPECT_EQ(verify_chain(dir(), {"--expect-head", "abc"}).exit_code, 2);
  EXPECT_EQ(run_server({"--expect-head", head, "--data-dir", dir().string()}).exit_code, 2);
}

// Each change to the stored rows, made with the file's triggers lifted, is named.
TEST_F(AuditChainTest, ChangesToTheStoredRowsAreNamed) {
  struct Case {
    const char* name;
    // Changes the store; returns the id of the row the break must name.
    std::function<std::string(Connection&, const std::vector<ChainRow>&)> tamper;
    const char* what;
  };
  const std::string edited = posting_of(0);
  const std::vector<Case> cases = {
      {"an amount raised on both legs (the posting still sums to zero)",
       [&](Connection& c, const std::vector<ChainRow>&) {
         auto u = c.prepare(
             "UPDATE ledger_entries SET amount_uzs = amount_uzs * 10 WHERE posting_id = ?1");
         u.bind(1, edited);
         u.step();
         return edited;
       },
       "content"},
      {"a row in the middle deleted",
       [](Connection& c, const std::vector<ChainRow>& rows) {
         std::size_t i = rows.size() / 2;
         while (rows[i].table != "audit_events")
           ++i;
         auto d = c.prepare("DELETE FROM audit_events WHERE id = ?1");
         d.bind(1, rows[i].id);
         d.step();
         return rows[i + 1].id;
       },
       "rows missing before this one"},
      {"an audit row's text changed",
       [](Connection& c, const std::vector<ChainRow>& rows) {
         const auto it = std::find_if(rows.begin(), rows.end(),
                                      [](auto& r) { return r.table == "audit_events"; });
         auto u = c.prepare("UPDATE audit_events SET summary = 'Hech narsa' WHERE id = ?1");
         u.bind(1, it->id);
         u.step();
         return it->id;
       },
       "content"},
      {"the last row cut off",
       [&](Connection& c, const std::vector<ChainRow>& rows) {
         if (rows.back().table == "ledger_postings") {
           auto e = c.prepare("DELETE FROM ledger_entries WHERE posting_id = ?1");
           e.bind(1, rows.back().id);
           e.step();
         }
         auto d = c.prepare("DELETE FROM " + rows.back().table + " WHERE id = ?1");
         d.bind(1, rows.back().id);
         d.step();
         return clinic_id_;  // the head no longer reached
       },
       "the head records"},
      {"a row added without a link",
       [&](Connection& c, const std::vector<ChainRow>&) {
         auto i = c.prepare(
             "INSERT INTO audit_events (id, clinic_id, action, resource_type, created_at) "
             "VALUES ('forged', ?1, 'money.payment', 'posting', '2026-01-01T00:00:00.000Z')");
         i.bind(1, clinic_id_);
         i.step();
         return std::string("forged");
       },
       "unchained row"},
  };
  // Every case on a store of its own: the first on this one, the others on fresh copies.
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(cases[n].name);
    if (n > 0)
      SetUp();
    std::string named;
    {
      auto c = store();
      const auto rows = chain_rows(c, clinic_id_);
      ASSERT_GE(rows.size(), 6u);
      lift_triggers(c);
      named = cases[n].tamper(c, rows);
    }
    const auto r = verify_chain(dir());
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("BROKEN at"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(named), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(cases[n].what), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("expected [0-9a-f]{64}, found "))) << r.out;
    // The owner's check names the same row.
    const auto now = clinic_->as("clinic_owner", verb::post, "/api/v1/audit/chain/verify");
    ASSERT_EQ(now.status, 200u) << now.body;
    EXPECT_EQ(now.body["whole"], false);
    EXPECT_EQ(now.body["break"]["row_id"], named) << now.body;
  }
}

TEST_F(AuditChainTest, ConsistentlyRewrittenTailIsCaughtByAnExportedHead) {
  const auto first = verify_chain(dir());
  ASSERT_EQ(first.exit_code, 0) << first.out;
  const std::string exported = head_in(first.out);

  // Later work goes on after the export: the exported head stays a link of the chain.
  ASSERT_EQ(clinic_
                ->as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
                     {{"amount_uzs", 5000}, {"reason", "Keyingi kirim"}})
                .status,
            201u);
  EXPECT_EQ(verify_chain(dir(), {"--expect-head", exported}).exit_code, 0);

  // A posting from before the export changed and every later link recomputed to match.
  const std::string edited = posting_of(1);
  {
    auto c = store();
    lift_triggers(c);
    auto u =
        c.prepare("UPDATE ledger_entries SET amount_uzs = amount_uzs / 2 WHERE posting_id = ?1");
    u.bind(1, edited);
    u.step();
    const auto seq =
        std::stoll(text_of(c, "SELECT chain_seq FROM ledger_postings WHERE id = ?1", edited));
    rewrite_from(c, clinic_id_, seq);
  }
  const auto plain = verify_chain(dir());
  EXPECT_EQ(plain.exit_code, 0) << plain.out;  // consistent: the rows alone cannot tell
  const auto caught = verify_chain(dir(), {"--expect-head", exported});
  EXPECT_EQ(caught.exit_code, 1) << caught.out;
  EXPECT_NE(caught.out.find("exported head " + exported + ": NOT in the chain"), std::string::npos)
      << caught.out;
}

TEST_F(AuditChainTest, ParallelWritersOfOneClinicLeaveOneChain) {
  std::vector<std::thread> writers;
  std::atomic<int> made{0};
  for (int t = 0; t < 6; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < 4; ++i) {
        const auto r = clinic_->as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
                                   {{"amount_uzs", 1000 + t * 10 + i}, {"reason", "Parallel"}});
        made += r.status == 201u ? 1 : 0;
      }
    });
  for (auto& w : writers)
    w.join();
  EXPECT_EQ(made.load(), 24);
  const auto r = verify_chain(dir());
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  auto c = store();
  const auto rows = text_of(c,
                            "SELECT (SELECT COUNT(*) FROM ledger_postings WHERE clinic_id = ?1) + "
                            "(SELECT COUNT(*) FROM audit_events WHERE clinic_id = ?1)",
                            clinic_id_);
  EXPECT_NE(r.out.find("whole, " + rows + " rows"), std::string::npos) << r.out;
}

TEST_F(AuditChainTest, RowsStoredBeforeTheChainAreLinkedOnce) {
  std::string rows;
  {
    // The store as migration 0029 leaves an older one: rows without links, no head.
    auto c = store();
    lift_triggers(c);
    c.exec(
        "UPDATE ledger_postings SET chain_seq = NULL, chain_prev = NULL, chain_hash = NULL; "
        "UPDATE audit_events SET chain_seq = NULL, chain_prev = NULL, chain_hash = NULL; "
        "DELETE FROM chain_heads");
    rows = text_of(c,
                   "SELECT (SELECT COUNT(*) FROM ledger_postings WHERE clinic_id = ?1) + "
                   "(SELECT COUNT(*) FROM audit_events WHERE clinic_id = ?1)",
                   clinic_id_);
  }
  const auto linked = verify_chain(dir());
  ASSERT_EQ(linked.exit_code, 0) << linked.out << linked.err;
  EXPECT_NE(linked.out.find("whole, " + rows + " rows"), std::string::npos) << linked.out;
  const std::string head = head_in(linked.out);

  // Linked once: a later start changes nothing, and new rows go on from the head.
  ASSERT_EQ(clinic_
                ->as("clinic_admin", verb::post, "/api/v1/cashier/safe-deposit",
                     {{"amount_uzs", 7000}, {"reason", "Keyin kirim"}})
                .status,
            201u);
  const auto again = verify_chain(dir(), {"--expect-head", head});
  EXPECT_EQ(again.exit_code, 0) << again.out;
  auto c = store();
  const auto now = text_of(c,
                           "SELECT (SELECT COUNT(*) FROM ledger_postings WHERE clinic_id = ?1) + "
                           "(SELECT COUNT(*) FROM audit_events WHERE clinic_id = ?1)",
                           clinic_id_);
  EXPECT_GT(std::stoll(now), std::stoll(rows));
  EXPECT_EQ(chain_rows(c, clinic_id_).size(), static_cast<std::size_t>(std::stoll(now)));
}

}  // namespace
}  // namespace tulpor::testing::clinic
