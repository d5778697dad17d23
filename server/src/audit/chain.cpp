/*
 * Keeps a per-clinic hash chain over ledger postings and audit events. Each row holds a sequence
 * number, the previous row's hash and its own hash, computed from a length-prefixed encoding of
 * its columns, plus its entries for postings. The clinic's chain_heads row holds the length and
 * head hash. append() advances it inside the writer's transaction, and the first append for a
 * clinic, or link_existing_rows(), links rows written before any head existed. verify() replays
 * the rows in sequence order and reports the first break, and verify_command() prints the results
 * and stamps whole chains as verified.
 */
#include "audit/chain.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>

#include "auth/crypto.h"
#include "auth/service.h"
#include "db/connection.h"
#include "db/database.h"

namespace tulpor::audit::chain {

namespace {

using tulpor::db::Connection;

// Hashed first in every encoding, before the table name, tying each hash to this encoding.
constexpr std::string_view kDomain = "tulpor-chain-1";
constexpr std::string_view kPostings = "ledger_postings";
constexpr std::string_view kEvents = "audit_events";

// The hashed columns of each table, in the order they are hashed (docs/audit-chain.md).
constexpr std::string_view kPostingColumns =
    "id, clinic_id, register, shift_id, kind, method, ref_type, ref_id, reason, author_id, "
    "author_name, created_at, reverses_posting_id";
// Must equal the number of names in kPostingColumns: stored_rows reads chain_seq, chain_prev and
// chain_hash at this index and the two after it, and takes created_at from position 11.
constexpr int kPostingColumnCount = 13;
constexpr std::string_view kEventColumns =
    "id, clinic_id, actor_user_id, actor_name, actor_role, action, resource_type, resource_id, "
    "patient_id, summary, before_data, after_data, metadata, created_at";
// Likewise for kEventColumns, whose created_at sits at position 13.
constexpr int kEventColumnCount = 14;

// Each field is written as its length, a colon and its bytes, and an absent field as a lone '-'.
// So NULL and "" differ ("-" against "0:"), and boundaries cannot shift: ["ab","c"] gives
// "2:ab1:c" while ["a","bc"] gives "1:a2:bc".
void put(std::string& out, const Field& field) {
  if (!field) {
    out += '-';
    return;
  }
  out += std::to_string(field->size());
  out += ':';
  out += *field;
}

Field field_of(const tulpor::db::Statement& s, int col) {
  return s.column_is_null(col) ? std::nullopt : Field(s.column_text(col));
}

// A stored row of either table as the verifier and the first linking read it.
struct StoredRow {
  std::string table;
  std::string id;
  std::string created_at;
  Content content;
  // Set only on chained rows; prev and hash are absent on unchained ones.
  std::optional<std::int64_t> seq;
  Field prev;
  Field hash;
};

// The posting's entries appended to its columns: their count, then account and amount of each,
// accounts in byte order.
void add_entries(Content& content, std::vector<std::pair<std::string, std::int64_t>> entries) {
  // Sorting makes the hash independent of the order the entries are read in; e.g.
  // {("b",-500),("a",500)} appends "2", "a", "500", "b", "-500".
  std::sort(entries.begin(), entries.end());
  content.fields.emplace_back(std::to_string(entries.size()));
  for (auto& [account, amount] : entries) {
    content.fields.emplace_back(std::move(account));
    content.fields.emplace_back(std::to_string(amount));
  }
}

// Every row of the table for the clinic; `chained`: only rows with a link (in their order),
// else only rows without one.
std::vector<StoredRow> stored_rows(Connection& c, std::string_view table,
                                   const std::string& clinic_id, bool chained) {
  const bool postings = table == kPostings;
  const int n = postings ? kPostingColumnCount : kEventColumnCount;
  std::string sql = "SELECT ";
  sql += postings ? kPostingColumns : kEventColumns;
  sql += ", chain_seq, chain_prev, chain_hash FROM ";
  sql += table;
  // Chained rows come in chain order for verify(); unchained ones come in created_at, id order for
  // linking.
  sql += chained ? " WHERE clinic_id = ?1 AND chain_seq IS NOT NULL ORDER BY chain_seq"
                 : " WHERE clinic_id = ?1 AND chain_seq IS NULL ORDER BY created_at, id";
  auto s = c.prepare(sql);
  s.bind(1, clinic_id);
  std::vector<StoredRow> rows;
  while (s.step()) {
    StoredRow row;
    row.table = std::string(table);
    row.content.table = row.table;
    for (int i = 0; i < n; ++i)
      row.content.fields.push_back(field_of(s, i));
    row.id = s.column_text(0);
    row.created_at = s.column_text(postings ? 11 : 13);
    if (!s.column_is_null(n))
      row.seq = s.column_int(n);
    row.prev = field_of(s, n + 1);
    row.hash = field_of(s, n + 2);
    rows.push_back(std::move(row));
  }
  if (postings) {
    // One statement, reset and rebound per posting, adds each posting's entries to its content, so
    // the hash covers accounts and amounts too.
    auto lines = c.prepare("SELECT account, amount_uzs FROM ledger_entries WHERE posting_id = ?1");
    for (auto& row : rows) {
      lines.reset();
      lines.bind(1, row.id);
      std::vector<std::pair<std::string, std::int64_t>> entries;
      while (lines.step())
        entries.emplace_back(lines.column_text(0), lines.column_int(1));
      add_entries(row.content, std::move(entries));
    }
  }
  return rows;
}

// Links the clinic's unchained rows, oldest first, after its head (whose row the caller holds).
void link_unchained(Connection& c, const std::string& clinic_id) {
  auto rows = stored_rows(c, kPostings, clinic_id, false);
  auto events = stored_rows(c, kEvents, clinic_id, false);
  rows.insert(rows.end(), std::make_move_iterator(events.begin()),
              std::make_move_iterator(events.end()));
  if (rows.empty())
    return;
  // Both tables are interleaved by created_at. Equal times fall back to table name, then id, so
  // the order, and every sequence assigned from it, is deterministic.
  std::stable_sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) {
    return std::tie(a.created_at, a.table, a.id) < std::tie(b.created_at, b.table, b.id);
  });
  auto head = c.prepare("SELECT length, head_hash FROM chain_heads WHERE clinic_id = ?1");
  head.bind(1, clinic_id);
  head.step();
  // Continues from the head. Both callers have just created it, so this starts at 0 and kGenesis.
  // Example: three loose rows get sequences 1, 2 and 3, each with the hash before it as prev, and
  // the head ends at length 3 with row 3's hash.
  std::int64_t seq = head.column_int(0);
  std::string prev = head.column_text(1);
  for (const auto& row : rows) {
    ++seq;
    const std::string hash = row_hash(row.content, seq, prev);
    // Prepared per row because the table name is part of the statement.
    auto u = c.prepare("UPDATE " + row.table +
                       " SET chain_seq = ?1, chain_prev = ?2, chain_hash = ?3 WHERE id = ?4");
    u.bind(1, seq).bind(2, prev).bind(3, hash).bind(4, row.id);
    u.step();
    prev = hash;
  }
  auto set = c.prepare("UPDATE chain_heads SET length = ?2, head_hash = ?3 WHERE clinic_id = ?1");
  set.bind(1, clinic_id).bind(2, seq).bind(3, prev);
  set.step();
}

// Takes the clinic's head row for this transaction: true when it was made now.
bool lock_head(Connection& c, const std::string& clinic_id) {
  // The usual path: the head exists and its length grows by one, reserving that number for the row
  // being appended.
  auto bump = c.prepare("UPDATE chain_heads SET length = length + 1 WHERE clinic_id = ?1");
  bump.bind(1, clinic_id);
  bump.step();
  if (c.changes() > 0)
    return false;
  // No head yet: create it at length 0 with kGenesis. Only the caller whose insert made it links
  // the clinic's older rows, so those take the sequences before the new row. The bump is then
  // repeated on the new head.
  auto make = c.prepare(
      "INSERT INTO chain_heads (clinic_id, length, head_hash) VALUES (?1, 0, ?2) "
      "ON CONFLICT (clinic_id) DO NOTHING");
  make.bind(1, clinic_id).bind(2, kGenesis);
  make.step();
  if (c.changes() > 0)
    link_unchained(c, clinic_id);
  bump.reset();
  bump.step();
  return true;
}

std::vector<std::string> clinic_ids(Connection& c) {
  auto s = c.prepare("SELECT id FROM clinics ORDER BY id");
  std::vector<std::string> out;
  while (s.step())
    out.push_back(s.column_text(0));
  return out;
}

}  // namespace

// The hashed bytes: domain, table, sequence and previous hash, then each content field, all
// length-prefixed by put().
std::string encode(const Content& content, std::int64_t seq, const std::string& prev) {
  std::string out;
  put(out, std::string(kDomain));
  put(out, content.table);
  put(out, std::to_string(seq));
  put(out, prev);
  for (const auto& field : content.fields)
    put(out, field);
  return out;
}

std::string row_hash(const Content& content, std::int64_t seq, const std::string& prev) {
  return tulpor::auth::sha256_hex(encode(content, seq, prev));
}

Content posting_content(std::vector<Field> columns,
                        std::vector<std::pair<std::string, std::int64_t>> entries) {
  Content content{std::string(kPostings), std::move(columns)};
  add_entries(content, std::move(entries));
  return content;
}

Content event_content(std::vector<Field> columns) {
  return {std::string(kEvents), std::move(columns)};
}

// lock_head() has already counted the new row, so the head's length is its sequence and the head
// hash is its prev. Example: head (4, H4) becomes (5, H4), the link is {5, H4, hash(content, 5,
// H4)}, and the head hash becomes that hash. The caller must insert its row with this link in the
// same transaction, or verify() finds the head ahead of the rows.
Link append(Connection& c, const std::string& clinic_id, const Content& content) {
  lock_head(c, clinic_id);
  auto head = c.prepare("SELECT length, head_hash FROM chain_heads WHERE clinic_id = ?1");
  head.bind(1, clinic_id);
  head.step();
  Link link{head.column_int(0), head.column_text(1), {}};
  link.hash = row_hash(content, link.seq, link.prev);
  auto set = c.prepare("UPDATE chain_heads SET head_hash = ?2 WHERE clinic_id = ?1");
  set.bind(1, clinic_id).bind(2, link.hash);
  set.step();
  return link;
}

// Gives each clinic with neither a head nor any chained row a head and links all its rows, one
// write transaction per clinic; returns the number of rows linked. A clinic with no rows still
// gets a head of length 0.
std::int64_t link_existing_rows(tulpor::db::Database& db) {
  const auto clinics = db.read([](Connection& c) { return clinic_ids(c); });
  std::int64_t linked = 0;
  for (const auto& clinic : clinics) {
    linked += db.write([&](Connection& c) -> std::int64_t {
      tulpor::db::Transaction tx(c);
      auto has = c.prepare(
          "SELECT (SELECT COUNT(*) FROM chain_heads WHERE clinic_id = ?1) + "
          "(SELECT COUNT(*) FROM ledger_postings WHERE clinic_id = ?1 AND chain_seq IS NOT NULL) "
          "+ (SELECT COUNT(*) FROM audit_events WHERE clinic_id = ?1 AND chain_seq IS NOT NULL)");
      has.bind(1, clinic);
      has.step();
      if (has.column_int(0) > 0)
        return 0;
      // Instances starting together: the first makes the head, the others find it.
      auto make = c.prepare(
          "INSERT INTO chain_heads (clinic_id, length, head_hash) VALUES (?1, 0, ?2) "
          "ON CONFLICT (clinic_id) DO NOTHING");
      make.bind(1, clinic).bind(2, kGenesis);
      make.step();
      // Another instance made the head first, and that instance links the rows.
      if (c.changes() == 0)
        return 0;
      link_unchained(c, clinic);
      auto n = c.prepare("SELECT length FROM chain_heads WHERE clinic_id = ?1");
      n.bind(1, clinic);
      n.step();
      // The head started at 0, so its length is the number of rows just linked.
      const std::int64_t count = n.column_int(0);
      tx.commit();
      return count;
    });
  }
  return linked;
}

// Rows of both tables are merged by sequence into one walk. The running length and head hash start
// at 0 and kGenesis and advance only past rows that pass every check, so after a break they
// describe the last good row.
std::vector<ClinicState> verify(Connection& c, const std::optional<std::string>& clinic_id) {
  std::vector<ClinicState> out;
  const auto clinics = clinic_id ? std::vector<std::string>{*clinic_id} : clinic_ids(c);
  for (const auto& clinic : clinics) {
    ClinicState state{clinic, 0, std::string(kGenesis), std::nullopt};
    auto rows = stored_rows(c, kPostings, clinic, true);
    auto events = stored_rows(c, kEvents, clinic, true);
    std::vector<StoredRow> all;
    all.reserve(rows.size() + events.size());
    std::merge(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
               std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()),
               std::back_inserter(all),
               [](const StoredRow& a, const StoredRow& b) { return *a.seq < *b.seq; });
    const auto fail = [&](const StoredRow& row, std::string what, std::string expected,
                          std::string found) {
      state.first_break = Break{*row.seq,        row.table,           row.id,
                                std::move(what), std::move(expected), std::move(found)};
    };
    for (const auto& row : all) {
      const std::int64_t want = state.length + 1;
      const std::string found_prev = row.prev.value_or("");
      // Each sequence must be exactly one more than the last one checked. Example: after 7 rows, a
      // row with sequence 10 reports 8 to 9 missing, while one at 7 or below reports a repeat.
      if (*row.seq != want) {
        fail(row,
             *row.seq > want ? "rows missing before this one (sequence " + std::to_string(want) +
                                   " to " + std::to_string(*row.seq - 1) + ")"
                             : "sequence repeated",
             state.head_hash, found_prev);
        break;
      }
      if (found_prev != state.head_hash) {
        fail(row, "previous hash", state.head_hash, found_prev);
        break;
      }
      // Recomputed from the stored prev, which the check above has already matched against the
      // running head hash.
      const std::string recomputed = row_hash(row.content, *row.seq, found_prev);
      if (!row.hash || *row.hash != recomputed) {
        fail(row, "content", recomputed, row.hash.value_or(""));
        break;
      }
      state.length = *row.seq;
      state.head_hash = recomputed;
    }
    if (!state.first_break) {
      // A row without a link where the clinic has a chain: written around the chain.
      for (const auto table : {kPostings, kEvents}) {
        // Postings are looked at before events; the first loose row found is reported, with
        // sequence 0.
        auto loose = stored_rows(c, table, clinic, false);
        if (!loose.empty()) {
          state.first_break = Break{0,
                                    loose.front().table,
                                    loose.front().id,
                                    "unchained row (no link after the head)",
                                    state.head_hash,
                                    "none"};
          break;
        }
      }
    }
    if (!state.first_break) {
      // A clinic without a head counts as length 0 with kGenesis, so one with neither rows nor
      // head is whole; otherwise the head must match where the rows end.
      auto head = c.prepare("SELECT length, head_hash FROM chain_heads WHERE clinic_id = ?1");
      head.bind(1, clinic);
      const bool has_head = head.step();
      const std::int64_t length = has_head ? head.column_int(0) : 0;
      const std::string hash = has_head ? head.column_text(1) : std::string(kGenesis);
      if (length != state.length || hash != state.head_hash)
        state.first_break = Break{length,
                                  "chain_heads",
                                  clinic,
                                  "the head records " + std::to_string(length) +
                                      " rows, the rows reach " + std::to_string(state.length),
                                  hash,
                                  state.head_hash};
    }
    out.push_back(std::move(state));
  }
  return out;
}

// Returns 0 when every clinic is whole, 1 on a break or an exported head not found, and 2 for an
// unknown clinic. Rows of clinics without a head are linked first, so older data is checked too.
int verify_command(tulpor::db::Database& db, const std::optional<std::string>& clinic_id,
                   const std::optional<std::string>& expect_head, std::ostream& out) {
  link_existing_rows(db);
  if (clinic_id) {
    const bool known = db.read([&](Connection& c) {
      auto s = c.prepare("SELECT 1 FROM clinics WHERE id = ?1");
      s.bind(1, *clinic_id);
      return s.step();
    });
    if (!known) {
      out << "verify-chain: no clinic " << *clinic_id << "\n";
      return 2;
    }
  }
  const auto states = db.read([&](Connection& c) { return verify(c, clinic_id); });
  int status = 0;
  bool head_seen = false;
  for (const auto& state : states) {
    if (!state.first_break) {
      out << "clinic " << state.clinic_id << ": whole, " << state.length << " rows, head "
          << state.head_hash << "\n";
    } else {
      const auto& b = *state.first_break;
      out << "clinic " << state.clinic_id << ": BROKEN at " << b.table << " row " << b.row_id
          << " (sequence " << b.seq << "): " << b.what << "; expected " << b.expected << ", found "
          << b.found << "\n";
      status = 1;
    }
    if (expect_head && !head_seen) {
      // Only the rows before the break were checked: the exported head must be one of them.
      head_seen = db.read([&](Connection& c) {
        // The exported head counts only if its row's sequence lies within this clinic's verified
        // rows; once any clinic has it, later clinics are not searched.
        const std::int64_t checked = state.length;
        for (const auto table : {kPostings, kEvents}) {
          auto s = c.prepare("SELECT chain_seq FROM " + std::string(table) +
                             " WHERE clinic_id = ?1 AND chain_hash = ?2");
          s.bind(1, state.clinic_id).bind(2, *expect_head);
          if (s.step() && s.column_int(0) <= checked)
            return true;
        }
        return false;
      });
    }
    if (!state.first_break) {
      // Only a whole chain stamps verified_at and verified_length, in its own write transaction.
      db.write([&](Connection& c) {
        tulpor::db::Transaction tx(c);
        auto s = c.prepare(
            "UPDATE chain_heads SET verified_at = ?2, verified_length = ?3 WHERE clinic_id = ?1");
        s.bind(1, state.clinic_id).bind(2, tulpor::auth::iso_now()).bind(3, state.length);
        s.step();
        tx.commit();
      });
    }
  }
  if (expect_head) {
    if (head_seen) {
      out << "exported head " << *expect_head << ": found in the chain\n";
    } else {
      out << "exported head " << *expect_head
          << ": NOT in the chain (the rows up to it were changed or removed)\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace tulpor::audit::chain
