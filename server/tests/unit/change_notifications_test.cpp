// The PostgreSQL change notifications read back into RowChange records, without a database: what
// a transaction's notifications announce (one event per row, as the SQLite capture reports the
// same work), values typed like SQLite's, long rows sent in parts, and payloads that cannot be
// read dropped without losing the others.
#include "db/postgres/change_notifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulpor::db::postgres {
namespace {

using nlohmann::json;

// Both tables share this one list, and the typing test compares a change's columns pointer with
// this very pointer, so the assembler is expected to pass the table's shared list on rather than
// build a new one. The types are already in the three forms that column_type_of produces.
const auto kColumns =
    std::make_shared<const std::vector<ColumnType>>(std::vector<ColumnType>{{"id", "text"},
                                                                            {"clinic_id", "text"},
                                                                            {"status", "text"},
                                                                            {"seq", "int8"},
                                                                            {"share", "float8"},
                                                                            {"is_void", "int8"}});

// "emergency_calls" is the table the cases treat as inserts-only and "queues" the ordinary one; a
// table not listed here, such as "patients", makes a payload unreadable.
TableColumnTypes columns() {
  return {{"queues", kColumns}, {"emergency_calls", kColumns}};
}

// Every column of kColumns is present so rows type cleanly; only id, status and seq vary, and the
// cases tell versions of one row apart by status alone.
json row(const std::string& id, const std::string& status, int seq = 1) {
  return {{"id", id},   {"clinic_id", "c1"}, {"status", status},
          {"seq", seq}, {"share", 0.5},      {"is_void", 0}};
}

// What the trigger sends for one changed row.
std::string note(std::int64_t xid, int change, const char* op, const json& after,
                 const json& before, const char* table = "queues") {
  // Keys: x transaction, s change number within it, t table, o operation letter, n the row after,
  // p the row before; a nullptr argument becomes JSON null, as for an insert's before or a
  // delete's after.
  return json{{"x", xid}, {"s", change}, {"t", table}, {"o", op}, {"n", after}, {"p", before}}
      .dump();
}

// A change flattened to the parts the cases check, so expected lists can be written as literals.
struct Announced {
  ChangeKind kind;
  std::string id;
  std::string status;      // of the record; "" for a delete
  std::string old_status;  // of old_record; "" when there is none
};

std::vector<Announced> announced(ChangeAssembler& a) {
  std::vector<Announced> out;
  // take(true, ...) also ends a transaction that has no end marker yet, so every note added is
  // announced here.
  for (const auto& c : a.take(true, {})) {
    // A delete's record is null, so its key is read from old_record instead.
    const json& keyed = c.kind == ChangeKind::Delete ? c.old_record : c.record;
    out.push_back({c.kind, keyed.at("id").get<std::string>(),
                   c.record.is_null() ? "" : c.record.at("status").get<std::string>(),
                   c.old_record.is_null() ? "" : c.old_record.at("status").get<std::string>()});
  }
  return out;
}

// This and PrintTo let EXPECT_EQ compare vectors of Announced and print a failing entry as kind,
// id, status and earlier status.
bool operator==(const Announced& a, const Announced& b) {
  return a.kind == b.kind && a.id == b.id && a.status == b.status && a.old_status == b.old_status;
}
void PrintTo(const Announced& a, std::ostream* os) {
  *os << change_kind_name(a.kind) << " " << a.id << " " << a.status << " (was " << a.old_status
      << ")";
}

TEST(ChangeNotifications, ATransactionAnnouncesOneEventPerRowAsTheSqliteCaptureDoes) {
  const json w = row("q1", "waiting"), c = row("q1", "called"), s = row("q1", "serving");
  struct Case {
    const char* name;
    std::vector<std::string> notes;
    std::vector<Announced> expected;
  };
  // Changes to one key within one transaction fold into one event: an insert stays an insert
  // carrying the last row, updates keep the first before-row and the last after-row, insert then
  // delete leaves nothing, and a delete followed by an insert of the same key stays two events.
  // Across transactions nothing folds.
  const std::vector<Case> cases = {
      {"insert", {note(7, 1, "I", w, nullptr)}, {{ChangeKind::Insert, "q1", "waiting", ""}}},
      {"insert then updates: the committed row",
       {note(7, 1, "I", w, nullptr), note(7, 2, "U", c, w), note(7, 3, "U", s, c)},
       {{ChangeKind::Insert, "q1", "serving", ""}}},
      {"updates: one, with the row before the first",
       {note(7, 1, "U", c, w), note(7, 2, "U", s, c)},
       {{ChangeKind::Update, "q1", "serving", "waiting"}}},
      {"insert then delete: nothing",
       {note(7, 1, "I", w, nullptr), note(7, 2, "D", nullptr, w)},
       {}},
      {"update then delete: a delete of the row before",
       {note(7, 1, "U", c, w), note(7, 2, "D", nullptr, c)},
       {{ChangeKind::Delete, "q1", "", "waiting"}}},
      {"delete then insert of the same key",
       {note(7, 1, "D", nullptr, w), note(7, 2, "I", s, nullptr)},
       {{ChangeKind::Delete, "q1", "", "waiting"}, {ChangeKind::Insert, "q1", "serving", ""}}},
      {"rows in the order first touched",
       {note(7, 1, "I", row("b", "waiting"), nullptr), note(7, 2, "U", c, w),
        note(7, 3, "U", row("b", "called"), row("b", "waiting"))},
       {{ChangeKind::Insert, "b", "called", ""}, {ChangeKind::Update, "q1", "called", "waiting"}}},
      {"a table of inserts only: its inserted row as committed",
       {note(7, 1, "I", w, nullptr, "emergency_calls"), note(7, 2, "U", c, w, "emergency_calls")},
       {{ChangeKind::Insert, "q1", "called", ""}}},
      {"a table of inserts only: not its other updates and deletes",
       {note(7, 1, "U", c, w, "emergency_calls"), note(7, 2, "D", nullptr, c, "emergency_calls")},
       {}},
      {"two transactions stay two events",
       {note(7, 1, "U", c, w), note(8, 1, "U", s, c)},
       {{ChangeKind::Update, "q1", "called", "waiting"},
        {ChangeKind::Update, "q1", "serving", "called"}}},
  };
  // A fresh assembler per case, since most cases reuse transaction 7 and state from one case would
  // join the next.
  for (const auto& k : cases) {
    ChangeAssembler a(columns());
    for (const auto& n : k.notes)
      a.add(n);
    EXPECT_EQ(announced(a), k.expected) << k.name;
  }
}

// The note carries a null status, a seq of 2^53 + 1 (too large for a double to hold exactly),
// share as the integer 2, is_void as the boolean true, and a key that is not a column.
TEST(ChangeNotifications, ValuesAreTypedAsSqliteStoresThem) {
  ChangeAssembler a(columns());
  // PostgreSQL's JSON of a boolean, of a whole double and of a big integer.
  a.add(note(3, 1, "I",
             {{"id", "q1"},
              {"clinic_id", "c1"},
              {"status", nullptr},
              {"seq", 9007199254740993LL},
              {"share", 2},
              {"is_void", true},
              {"not_a_column", 1}},
             nullptr));
  const auto changes = a.take(true, {});
  ASSERT_EQ(changes.size(), 1u);
  const json& r = changes[0].record;
  // Compared as dump() text so that 2 and 2.0, which compare equal as JSON numbers, are told
  // apart; not_a_column is expected to be gone and true to have become 1.
  EXPECT_EQ(r.dump(), json({{"id", "q1"},
                            {"clinic_id", "c1"},
                            {"status", nullptr},
                            {"seq", 9007199254740993LL},
                            {"share", 2.0},
                            {"is_void", 1}})
                          .dump());
  EXPECT_TRUE(r["share"].is_number_float());
  // is_number_integer is also true for unsigned values, so the second check requires a signed
  // integer.
  EXPECT_TRUE(r["seq"].is_number_integer() && !r["seq"].is_number_unsigned());
  EXPECT_TRUE(changes[0].old_record.is_null());
  EXPECT_EQ(changes[0].columns, kColumns);
}

// "#<xid>:<change>:<part>:<parts>:" and the part's slice of the JSON text.
std::vector<std::string> in_parts(std::int64_t xid, int change, const std::string& body,
                                  std::size_t size) {
  std::vector<std::string> parts;
  // Ceiling division: a body of about 20100 bytes in 7000-byte slices gives (20100 + 6999) / 7000
  // = 3 parts, numbered from 1.
  const std::size_t count = (body.size() + size - 1) / size;
  for (std::size_t i = 0; i < count; ++i)
    parts.push_back("#" + std::to_string(xid) + ":" + std::to_string(change) + ":" +
                    std::to_string(i + 1) + ":" + std::to_string(count) + ":" +
                    body.substr(i * size, size));
  return parts;
}

TEST(ChangeNotifications, ALongRowSentInPartsIsJoinedAgain) {
  json long_row = row("q1", "waiting");
  long_row["status"] = std::string(20000, 'x');
  // The 20000-character status makes the note longer than two 7000-byte slices and shorter than
  // three, which the next assertion pins.
  const auto parts = in_parts(5, 1, note(5, 1, "I", long_row, nullptr), 7000);
  ASSERT_EQ(parts.size(), 3u);

  ChangeAssembler a(columns());
  a.add(parts[0]);
  a.add(parts[1]);
  // The connection fell quiet between parts: the transaction waits for its last part.
  EXPECT_TRUE(a.take(true, {}).empty());
  a.add(parts[2]);
  a.add(note(5, 2, "U", row("q2", "called"), row("q2", "waiting")));
  // The end marker names transaction 5 and change 2, its last change sent, so take(false) below
  // may release both changes.
  a.add("#end:5:2");
  const auto changes = a.take(false, {});
  ASSERT_EQ(changes.size(), 2u);
  // The joined row equals the original exactly, including all 20000 characters.
  EXPECT_EQ(changes[0].record, long_row);
  EXPECT_EQ(changes[1].record["id"], "q2");
}

TEST(ChangeNotifications, UnreadablePayloadsAreDroppedAndTheRestDelivered) {
  // Not JSON, a non-object, an unknown table, an unknown operation, an update without its
  // before-row, part headers with impossible or unreachable numbers, and end markers missing
  // fields or with a non-number.
  const std::vector<std::string> bad = {
      "",
      "not json",
      "[1,2]",
      json{{"x", 1}, {"s", 1}, {"t", "patients"}, {"o", "I"}, {"n", row("p", "a")}}.dump(),
      json{{"x", 1}, {"s", 1}, {"t", "queues"}, {"o", "X"}, {"n", row("p", "a")}}.dump(),
      json{{"x", 1}, {"s", 1}, {"t", "queues"}, {"o", "U"}, {"n", row("p", "a")}}.dump(),
      "#1:1:2:1:{}",
      "#1:1:0:0:{}",
      "#1:x:1:1:{}",
      "#1:1:1:99999:{",
      "#end:",
      "#end:1",
      "#end:x:1",
  };
  ChangeAssembler a(columns());
  for (const auto& payload : bad)
    a.add(payload);
  // The good note is in transaction 1, the same as the bad ones, so none of them may suppress or
  // hold back this change.
  a.add(note(1, 2, "I", row("q1", "waiting"), nullptr));
  const auto changes = a.take(true, {});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].record["id"], "q1");
}

TEST(ChangeNotifications, ATransactionIsAnnouncedAtItsEnd) {
  ChangeAssembler a(columns());
  a.add(note(1, 1, "I", row("q1", "waiting"), nullptr));
  a.add(note(1, 2, "U", row("q1", "called"), row("q1", "waiting")));
  EXPECT_TRUE(a.open());
  // While transaction 1 is open, take(false) withholds its changes.
  EXPECT_TRUE(a.take(false, {}).empty());  // more of transaction 1 may follow
  a.add("#end:1:2");
  EXPECT_FALSE(a.open());
  auto first = a.take(false, {});
  ASSERT_EQ(first.size(), 1u);
  // Insert then update folds into one Insert carrying the updated row.
  EXPECT_EQ(first[0].kind, ChangeKind::Insert);
  EXPECT_EQ(first[0].record["status"], "called");

  // Without its end: ended by the next transaction's first change, or by the caller (the
  // connection was quiet long enough).
  a.add(note(2, 1, "U", row("q1", "serving"), row("q1", "called")));
  // Transaction 3's first change ends transaction 2, so only transaction 2 is released;
  // transaction 3 waits for take(true).
  a.add(note(3, 1, "U", row("q1", "served"), row("q1", "serving")));
  auto second = a.take(false, {});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].record["status"], "serving");
  auto third = a.take(true, {});
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].record["status"], "served");
  EXPECT_FALSE(a.open());
}

TEST(ChangeNotifications, ColumnTypesFollowSqliteAffinity) {
  // Integer types and bool map to int8, float types and numeric to float8, and every other type
  // shown to text.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"int8", "int8"},     {"int4", "int8"},        {"int2", "int8"},      {"bool", "int8"},
      {"float8", "float8"}, {"float4", "float8"},    {"numeric", "float8"}, {"text", "text"},
      {"varchar", "text"},  {"timestamptz", "text"}, {"uuid", "text"},      {"jsonb", "text"},
  };
  for (const auto& [pg, expected] : cases)
    EXPECT_EQ(column_type_of(pg), expected) << pg;
  // columns_query refuses a table the assembler does not serve.
  EXPECT_THROW(columns_query("patients"), std::invalid_argument);
}

}  // namespace
}  // namespace tulpor::db::postgres
