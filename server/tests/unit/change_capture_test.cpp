// Change capture through Database::write on a small store of its own: what each kind of committed
// work announces (typed records, the row before, one event per row), and what must announce
// nothing: a rollback, a row inserted and deleted again, a statement undone inside a transaction
// that then commits, tables that are not watched, updates of an insert-only table.
#include "db/change_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "db/database.h"

namespace tulpor::db {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const Migration kSchema[] = {
    {1, "fixture",
     "CREATE TABLE queues (id TEXT PRIMARY KEY NOT NULL, clinic_id TEXT NOT NULL, "
     "status TEXT NOT NULL, seq INTEGER NOT NULL, share REAL, notes TEXT);"
     "CREATE TABLE emergency_calls (id TEXT PRIMARY KEY NOT NULL, clinic_id TEXT NOT NULL, "
     "message TEXT NOT NULL);"
     "CREATE TABLE patients (id TEXT PRIMARY KEY NOT NULL, clinic_id TEXT NOT NULL);"
     // Lets a test make a delete statement fail after it has removed a row.
     "CREATE TRIGGER queues_keep_served BEFORE DELETE ON queues WHEN old.status = 'served' "
     "BEGIN SELECT raise(ABORT, 'kept'); END;"},
};

class ChangeCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tulpor-capture-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    db_ = std::make_unique<Database>(dir_ / "t.db", kSchema, 1);
    db_->set_change_sink(
        [this](std::vector<RowChange> changes) { batches_.push_back(std::move(changes)); });
  }
  void TearDown() override {
    db_.reset();
    fs::remove_all(dir_);
  }

  // Runs `sql` in one transaction and returns what it announced.
  std::vector<RowChange> commit(const std::string& sql) {
    batches_.clear();
    db_->write([&](Connection& c) {
      Transaction tx(c);
      c.exec(sql);
      tx.commit();
    });
    return announced();
  }
  std::vector<RowChange> announced() {
    std::vector<RowChange> all;
    for (auto& b : batches_)
      for (auto& change : b)
        all.push_back(std::move(change));
    batches_.clear();
    return all;
  }

  fs::path dir_;
  std::unique_ptr<Database> db_;
  std::vector<std::vector<RowChange>> batches_;
};

TEST_F(ChangeCaptureTest, AnInsertIsAnnouncedWithTypedColumnsAfterCommit) {
  const auto changes = commit("INSERT INTO queues VALUES ('q1', 'c1', 'waiting', 7, 0.5, NULL)");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].table, "queues");
  EXPECT_EQ(changes[0].kind, ChangeKind::Insert);
  EXPECT_EQ(changes[0].record, json({{"id", "q1"},
                                     {"clinic_id", "c1"},
                                     {"status", "waiting"},
                                     {"seq", 7},
                                     {"share", 0.5},
                                     {"notes", nullptr}}));
  EXPECT_TRUE(changes[0].old_record.is_null());
  ASSERT_TRUE(changes[0].columns);
  std::vector<std::string> types;
  for (const auto& c : *changes[0].columns)
    types.push_back(c.name + ":" + c.type);
  EXPECT_EQ(types, (std::vector<std::string>{"id:text", "clinic_id:text", "status:text", "seq:int8",
                                             "share:float8", "notes:text"}));
}

TEST_F(ChangeCaptureTest, UpdatesAndDeletesCarryTheRowBefore) {
  commit("INSERT INTO queues VALUES ('q1', 'c1', 'waiting', 1, NULL, NULL)");
  auto updated = commit("UPDATE queues SET status = 'called' WHERE id = 'q1'");
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0].kind, ChangeKind::Update);
  EXPECT_EQ(updated[0].record["status"], "called");
  auto deleted = commit("DELETE FROM queues WHERE id = 'q1'");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].kind, ChangeKind::Delete);
  EXPECT_TRUE(deleted[0].record.is_null());
  if (ChangeCapture::keeps_old_rows()) {
    EXPECT_EQ(updated[0].old_record["status"], "waiting");
    EXPECT_EQ(deleted[0].old_record["status"], "called");
    EXPECT_EQ(deleted[0].old_record["clinic_id"], "c1");  // what routes it to its clinic
  }
}

TEST_F(ChangeCaptureTest, SeveralChangesOfOneRowInOneTransactionAreOneEvent) {
  auto changes = commit(
      "INSERT INTO queues VALUES ('q1', 'c1', 'waiting', 1, NULL, NULL);"
      "UPDATE queues SET status = 'called' WHERE id = 'q1';"
      "UPDATE queues SET status = 'serving' WHERE id = 'q1';"
      "INSERT INTO queues VALUES ('q2', 'c1', 'waiting', 2, NULL, NULL);");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].kind, ChangeKind::Insert);
  EXPECT_EQ(changes[0].record["status"], "serving");  // the committed row
  EXPECT_EQ(changes[1].record["id"], "q2");

  changes = commit(
      "UPDATE queues SET status = 'served' WHERE id = 'q1';"
      "UPDATE queues SET status = 'left' WHERE id = 'q1';");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].kind, ChangeKind::Update);
  EXPECT_EQ(changes[0].record["status"], "left");
  if (ChangeCapture::keeps_old_rows()) {
    EXPECT_EQ(changes[0].old_record["status"], "serving");  // before the transaction
  }

  EXPECT_TRUE(commit("INSERT INTO queues VALUES ('q3', 'c1', 'waiting', 3, NULL, NULL);"
                     "DELETE FROM queues WHERE id = 'q3';")
                  .empty());
}

TEST_F(ChangeCaptureTest, WorkThatDoesNotCommitAnnouncesNothing) {
  // Rolled back by the transaction's destructor when the work throws.
  EXPECT_THROW(db_->write([](Connection& c) {
    Transaction tx(c);
    c.exec("INSERT INTO queues VALUES ('q1', 'c1', 'waiting', 1, NULL, NULL)");
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  EXPECT_TRUE(announced().empty());

  // Statements that fail inside a transaction that then commits: what they did is undone (an
  // insert before a duplicate key, a delete before the trigger refused the next row).
  commit(
      "INSERT INTO queues VALUES ('q1', 'c1', 'waiting', 1, NULL, NULL);"
      "INSERT INTO queues VALUES ('q9', 'c1', 'served', 9, NULL, NULL);");
  db_->write([](Connection& c) {
    Transaction tx(c);
    EXPECT_THROW(c.exec("INSERT INTO queues VALUES ('q2', 'c1', 'waiting', 2, NULL, NULL), "
                        "('q1', 'c1', 'waiting', 3, NULL, NULL)"),
                 DbError);
    EXPECT_THROW(c.exec("DELETE FROM queues"), DbError);
    tx.commit();
  });
  EXPECT_TRUE(announced().empty());
  db_->read([](Connection& c) { EXPECT_EQ(c.query_text("SELECT count(*) FROM queues"), "2"); });
}

TEST_F(ChangeCaptureTest, CommitsOutsideAnExplicitTransactionAreAnnouncedToo) {
  db_->write([](Connection& c) {
    c.exec("INSERT INTO queues VALUES ('q1', 'c1', 'waiting', 1, NULL, NULL)");
    c.exec("INSERT INTO queues VALUES ('q2', 'c1', 'waiting', 2, NULL, NULL)");
  });
  EXPECT_EQ(announced().size(), 2u);

  // Committed, then the caller failed: the commit stands and is announced.
  EXPECT_THROW(db_->write([](Connection& c) {
    Transaction tx(c);
    c.exec("UPDATE queues SET status = 'called' WHERE id = 'q1'");
    tx.commit();
    throw std::runtime_error("after the commit");
  }),
               std::runtime_error);
  const auto changes = announced();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].kind, ChangeKind::Update);
}

TEST_F(ChangeCaptureTest, OnlyWatchedTablesAndInsertsOfInsertOnlyTables) {
  auto changes = commit(
      "INSERT INTO patients VALUES ('p1', 'c1');"
      "INSERT INTO emergency_calls VALUES ('e1', 'c1', 'Tez yordam kerak!');");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].table, "emergency_calls");
  EXPECT_TRUE(commit("UPDATE emergency_calls SET message = 'x';"
                     "DELETE FROM emergency_calls;"
                     "UPDATE patients SET clinic_id = 'c2';")
                  .empty());
}

TEST_F(ChangeCaptureTest, NoSinkNoCapture) {
  db_->set_change_sink({});
  commit("INSERT INTO queues VALUES ('q1', 'c1', 'waiting', 1, NULL, NULL)");
  EXPECT_TRUE(batches_.empty());
}

}  // namespace
}  // namespace tulpor::db
