#pragma once
// The clinic's hash chain over its ledger postings and audit-log rows (docs/audit-chain.md).
//
// Every row of either table takes the clinic's next sequence number (one numbering for both
// tables), the hash of the row before it and its own SHA-256 over a fixed encoding of its
// columns. ledger::post and audit::record take their link here, inside their transaction:
//
//   const std::string created_at = ...;
//   const auto link = chain::append(c, clinic, chain::posting_fields(...));
//   INSERT ... chain_seq, chain_prev, chain_hash = link.seq, link.prev, link.hash
//
// append() first updates the clinic's row of chain_heads, so writers of one clinic take turns
// whatever the isolation (a second writer waits for the first to commit, then reads its head).

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tulpor::db {
class Connection;
class Database;
}  // namespace tulpor::db

namespace tulpor::audit::chain {

// The hash before a clinic's first row.
inline constexpr std::string_view kGenesis =
    "0000000000000000000000000000000000000000000000000000000000000000";

// One field of a row as hashed: a text, or none (SQL NULL). Integers are their decimal text.
using Field = std::optional<std::string>;

// A row's content: the table it lives in and its columns in the documented order.
struct Content {
  std::string table;  // "ledger_postings" or "audit_events"
  std::vector<Field> fields;
};

// A posting's content: its columns in the documented order and its entries (account, amount).
Content posting_content(std::vector<Field> columns,
                        std::vector<std::pair<std::string, std::int64_t>> entries);
// An audit row's content: its columns in the documented order.
Content event_content(std::vector<Field> columns);

struct Link {
  std::int64_t seq = 0;
  std::string prev;
  std::string hash;
};

// The bytes hashed for a row: every part length-prefixed, in the documented order.
std::string encode(const Content& content, std::int64_t seq, const std::string& prev);
std::string row_hash(const Content& content, std::int64_t seq, const std::string& prev);

// Takes the clinic's next link for `content`, on the caller's connection and transaction.
Link append(tulpor::db::Connection& c, const std::string& clinic_id, const Content& content);

// The chain columns for rows written before the chain existed: for every clinic without a
// chain yet, its unchained rows in order of time are linked once. A clinic that has a chain is
// left alone (an unchained row there is a break the verifier reports). Returns rows linked.
std::int64_t link_existing_rows(tulpor::db::Database& db);

struct Break {
  std::int64_t seq = 0;
  std::string table;
  std::string row_id;
  std::string what;  // "content", "previous hash", "sequence", "unchained row", "head", ...
  std::string expected;
  std::string found;
};

struct ClinicState {
  std::string clinic_id;
  std::int64_t length = 0;
  std::string head_hash;
  std::optional<Break> first_break;
};

// Walks each clinic's chain (or the one clinic) from its first row and recomputes every hash.
std::vector<ClinicState> verify(tulpor::db::Connection& c,
                                const std::optional<std::string>& clinic_id);

// The command: prints one line per clinic, and for a break the row with the expected and found
// hash. `expect_head`: a head exported earlier must still be a row of the chain. 0 whole, 1 a
// break (or the expected head missing), 2 an unknown clinic.
int verify_command(tulpor::db::Database& db, const std::optional<std::string>& clinic_id,
                   const std::optional<std::string>& expect_head, std::ostream& out);

}  // namespace tulpor::audit::chain
