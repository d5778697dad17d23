/*
 * Copies an SQLite store into another SQLite or PostgreSQL store and proves the copy before
 * keeping it. copy_store_command checks both URLs, opens both stores through their migrations and
 * hands them to copy_store. copy_store holds one read snapshot of the source while, inside one
 * target transaction, it orders the tables by foreign keys, plans their columns, refuses a target
 * that already holds data, copies the rows, moves PostgreSQL sequences past the copied ids and
 * compares row counts and ledger sums. Any refusal or difference is a CopyError thrown before the
 * commit, and report_text turns a successful report into console lines.
 */
#include "ops/copy_store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "auth/secret_file.h"
#include "db/database.h"
#include "db/database_url.h"
#include "db/migrations.h"

namespace tulpor::ops {

namespace {

using tulpor::db::Connection;

// Tables the target makes itself from the rows copied into others (the SQLite search index's
// stable keys, written by the patients' triggers): compared by count, never copied.
const std::set<std::string> kDerivedTables = {"patient_search_keys"};
// Tables the target's migrations fill: the copy replaces their rows with the source's.
const std::set<std::string> kSeededTables = {"server_settings", "journal_layout_defaults"};

// Each embedded double quote is doubled, as SQL identifiers require. For example a"b becomes
// "a""b".
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char ch : name) {
    if (ch == '"')
      out += '"';
    out += ch;
  }
  return out + "\"";
}

// Collects the first column of every result row as text. An empty arg binds nothing, so queries
// without a placeholder are called with no argument.
std::vector<std::string> texts(Connection& c, const std::string& sql, const std::string& arg = {}) {
  auto s = c.prepare(sql);
  if (!arg.empty())
    s.bind(1, arg);
  std::vector<std::string> out;
  while (s.step())
    out.push_back(s.column_text(0));
  return out;
}

// A query that yields no row counts as 0.
std::int64_t row_count(Connection& c, const std::string& table) {
  auto s = c.prepare("SELECT COUNT(*) FROM " + quoted(table));
  return s.step() ? s.column_int(0) : 0;
}

// The source's own tables (no SQLite internals, no virtual tables or their shadow tables, not
// the migration record: the target has its own) in foreign-key order: every table after the
// tables it references; among equals by name, derived tables last.
std::vector<std::string> tables_in_order(Connection& source) {
  const auto names = texts(source,
                           "SELECT name FROM pragma_table_list WHERE schema = 'main' AND "
                           "type = 'table' AND name NOT LIKE 'sqlite%' AND "
                           "name <> 'schema_migrations' ORDER BY name");
  // Self-references are dropped because such a table would never see its own parent done.
  // References to tables outside the list (excluded or internal) are dropped so they cannot block
  // ordering.
  std::map<std::string, std::set<std::string>> parents;
  for (const auto& name : names) {
    auto& p = parents[name];
    for (const auto& parent :
         texts(source, "SELECT DISTINCT \"table\" FROM pragma_foreign_key_list(?)", name)) {
      if (parent != name && std::find(names.begin(), names.end(), parent) != names.end())
        p.insert(parent);
    }
  }
  std::vector<std::string> order;
  std::set<std::string> done;
  // Each pass walks the names in order and places every non-derived table whose parents are all
  // done, so a table can follow a parent placed earlier in the same pass. Example: with a→b and
  // b→c, pass 1 places c, pass 2 places b and pass 3 places a; with only c→a, one pass places a, b
  // and c.
  while (order.size() < names.size()) {
    bool progressed = false;
    for (const auto& name : names) {
      if (done.count(name) || kDerivedTables.count(name))
        continue;
      const auto& p = parents[name];
      if (std::all_of(p.begin(), p.end(), [&](const auto& t) { return done.count(t) > 0; })) {
        order.push_back(name);
        done.insert(name);
        progressed = true;
      }
    }
    // Derived tables are placed only after no ordinary table can progress, so they come after
    // every ordinary table and their parents are not checked.
    if (!progressed) {
      for (const auto& name : names) {
        if (kDerivedTables.count(name) && !done.count(name)) {
          order.push_back(name);
          done.insert(name);
          progressed = true;
        }
      }
    }
    // A pass that placed nothing means the remaining ordinary tables wait on each other.
    if (!progressed)
      throw CopyError("the source's tables reference each other in a circle");
  }
  return order;
}

// An empty result means the target has no such table, which copy_store records as not_in_target.
std::vector<std::string> target_columns(Connection& target, const std::string& table,
                                        bool postgres) {
  return texts(target,
               postgres ? "SELECT column_name FROM information_schema.columns WHERE "
                          "table_schema = current_schema() AND table_name = ?"
                        : "SELECT name FROM pragma_table_info(?)",
               table);
}

void copy_rows(Connection& source, Connection& target, const std::string& table,
               const std::vector<std::string>& columns, bool postgres) {
  // For columns id and name this builds "id", "name" and ?, ?.
  std::string list, marks;
  for (const auto& column : columns) {
    list += (list.empty() ? "" : ", ") + quoted(column);
    marks += marks.empty() ? "?" : ", ?";
  }
  // In the source's own order (rowid for the tables that have one), so that a target which
  // numbers rows as they come (PostgreSQL's explicit rowid columns) keeps that order.
  auto read = source.prepare("SELECT " + list + " FROM " + quoted(table));
  // Ids are copied as they are, identity columns included.
  auto write =
      target.prepare("INSERT INTO " + quoted(table) + " (" + list + ") " +
                     (postgres ? "OVERRIDING SYSTEM VALUE " : "") + "VALUES (" + marks + ")");
  // Column i of the read binds to placeholder i + 1, because placeholders count from 1 and both
  // statements use the same column list.
  const int n = static_cast<int>(columns.size());
  while (read.step()) {
    for (int i = 0; i < n; ++i) {
      switch (read.column_type(i)) {
        case tulpor::db::ColumnKind::Null:
          write.bind_null(i + 1);
          break;
        case tulpor::db::ColumnKind::Integer:
          write.bind(i + 1, read.column_int(i));
          break;
        // Doubles travel as text with 17 significant digits, enough to round-trip an IEEE double,
        // and the target converts the text to its column type.
        case tulpor::db::ColumnKind::Float: {
          char text[64];
          std::snprintf(text, sizeof text, "%.17g", read.column_double(i));
          write.bind(i + 1, std::string_view(text));
          break;
        }
        case tulpor::db::ColumnKind::Text:
          write.bind(i + 1, read.column_text(i));
          break;
        // One binary value refuses the whole copy. The throw happens inside the target
        // transaction, so nothing is kept.
        case tulpor::db::ColumnKind::Blob:
          throw CopyError("column " + table + "." + columns[static_cast<std::size_t>(i)] +
                          " holds binary data, which the copy does not carry");
      }
    }
    // The insert runs on step, and reset readies the same statement for the next row's bindings.
    write.step();
    write.reset();
  }
}

// Identity sequences of the target set past the copied ids (PostgreSQL; SQLite takes the
// largest id itself).
void set_sequences(Connection& target) {
  // Finds both identity columns and serial-style columns whose default calls nextval.
  auto s = target.prepare(
      "SELECT table_name, column_name FROM information_schema.columns WHERE "
      "table_schema = current_schema() AND (is_identity = 'YES' OR column_default LIKE "
      "'nextval(%')");
  std::vector<std::pair<std::string, std::string>> columns;
  while (s.step())
    columns.emplace_back(s.column_text(0), s.column_text(1));
  for (const auto& [table, column] : columns) {
    // setval with is_called false makes the next nextval return exactly MAX + 1. For example a max
    // of 41 gives 42, and an empty table gives 1. The table is bound quoted because
    // pg_get_serial_sequence parses its first argument as an identifier.
    auto set = target.prepare("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT MAX(" +
                              quoted(column) + ") FROM " + quoted(table) + "), 0) + 1, false)");
    set.bind(1, quoted(table)).bind(2, column);
    // Steps through the SELECT so that setval is actually executed.
    while (set.step()) {
    }
  }
}

struct LedgerSum {
  std::int64_t sum = 0;
  std::int64_t entries = 0;
  bool operator==(const LedgerSum&) const = default;
};

// (clinic, account) → the sum of its entries and their number.
std::map<std::pair<std::string, std::string>, LedgerSum> ledger_sums(Connection& c) {
  // CAST to BIGINT makes the sum come back as an integer on both engines. Comparing the whole maps
  // also catches an account present on only one side.
  auto s = c.prepare(
      "SELECT clinic_id, account, CAST(SUM(amount_uzs) AS BIGINT), COUNT(*) FROM ledger_entries "
      "GROUP BY clinic_id, account");
  std::map<std::pair<std::string, std::string>, LedgerSum> out;
  while (s.step())
    out[{s.column_text(0), s.column_text(1)}] = {s.column_int(2), s.column_int(3)};
  return out;
}

}  // namespace

CopyReport copy_store(tulpor::db::Database& source, tulpor::db::Database& target,
                      bool target_postgres) {
  // The source read encloses the target write, so the source snapshot stays open through the copy
  // and the checks.
  return source.read([&](Connection& from) {
    // One snapshot of the source for the whole copy.
    from.exec("BEGIN");
    struct EndRead {
      Connection& c;
      // COMMIT ends the read transaction on every exit, including a thrown CopyError. Its own
      // errors are swallowed because a destructor must not throw while another exception is
      // unwinding.
      ~EndRead() {
        try {
          c.exec("COMMIT");
        } catch (...) {
        }
      }
    } end_read{from};

    const auto order = tables_in_order(from);
    return target.write([&](Connection& to) {
      tulpor::db::Transaction tx(to);
      CopyReport report;
      std::vector<std::pair<std::string, std::vector<std::string>>> plan;
      std::vector<std::string> not_empty;
      // Planning writes nothing: every table is checked against the target before any row is
      // copied.
      for (const auto& table : order) {
        const auto there = target_columns(to, table, target_postgres);
        if (there.empty()) {
          report.not_in_target.push_back(table);
          continue;
        }
        // Source columns come in declaration (cid) order. Each must exist in the target, while
        // target-only columns are left to their defaults.
        const auto columns =
            texts(from, "SELECT name FROM pragma_table_info(?) ORDER BY cid", table);
        for (const auto& column : columns) {
          if (std::find(there.begin(), there.end(), column) == there.end())
            throw CopyError("the target has no column " + table + "." + column +
                            ": its schema is not this program's");
        }
        // Seeded tables are exempt because the target's migrations fill them; their rows are
        // replaced below.
        if (!kSeededTables.count(table) && row_count(to, table) > 0)
          not_empty.push_back(table);
        plan.emplace_back(table, columns);
      }
      // All non-empty tables are named in one message, so a single run shows everything that
      // blocks the copy.
      if (!not_empty.empty()) {
        std::string list;
        for (const auto& t : not_empty)
          list += (list.empty() ? "" : ", ") + t;
        throw CopyError("the target is not empty (rows in " + list +
                        "): the copy goes only into a new database");
      }

      // A seeded table is cleared only if it is in the plan, that is, present in both stores.
      for (const auto& table : kSeededTables) {
        if (std::any_of(plan.begin(), plan.end(), [&](const auto& p) { return p.first == table; }))
          to.exec("DELETE FROM " + quoted(table));
      }
      for (const auto& [table, columns] : plan) {
        // target_rows starts at 0 and is filled by the checks after all copying.
        TableCopy copy{table, row_count(from, table), 0, false};
        // Rows here already: the target's triggers made them from rows copied before.
        if (kDerivedTables.count(table) || row_count(to, table) > 0)
          copy.filled_by_target = true;
        else
          copy_rows(from, to, table, columns, target_postgres);
        report.tables.push_back(copy);
      }
      // Sequences are set after every table is filled, so each MAX sees all copied ids.
      if (target_postgres)
        set_sequences(to);

      // The checks, before the commit: a difference leaves nothing behind.
      std::vector<std::string> differences;
      // Derived tables are counted too: the rows the target's triggers made must equal the
      // source's count.
      for (auto& copy : report.tables) {
        copy.target_rows = row_count(to, copy.table);
        if (copy.target_rows != copy.source_rows) {
          differences.push_back(copy.table + ": " + std::to_string(copy.source_rows) +
                                " rows in the source, " + std::to_string(copy.target_rows) +
                                " in the target");
        }
      }
      const auto sums_from = ledger_sums(from);
      const auto sums_to = ledger_sums(to);
      if (sums_from != sums_to)
        differences.push_back("the ledger's sums per account differ");
      // Account and entry totals for the report come from the source side.
      for (const auto& [key, sum] : sums_from) {
        ++report.ledger_accounts;
        report.ledger_entries += sum.entries;
      }
      if (!differences.empty()) {
        std::string text;
        for (const auto& d : differences)
          text += "\n  " + d;
        // Throwing before tx.commit() is what keeps nothing in the target; all differences appear
        // in one message, one per line.
        throw CopyError("the copy does not match its source; nothing was kept:" + text);
      }
      tx.commit();
      return report;
    });
  });
}

// Prints one line per copied table, one per table the target lacks, and a closing ledger line.
// That line claims equal sums because a report exists only after the check passed.
std::string report_text(const CopyReport& report) {
  std::ostringstream out;
  for (const auto& t : report.tables) {
    out << "  " << t.table << ": " << t.source_rows << " rows copied, " << t.target_rows
        << " in the target" << (t.filled_by_target ? " (made by the target's triggers)" : "")
        << "\n";
  }
  for (const auto& t : report.not_in_target)
    out << "  " << t << ": not in the target's schema (the engine keeps its search otherwise)\n";
  out << "  ledger: " << report.ledger_entries << " entries over " << report.ledger_accounts
      << " accounts, every account's sum equal on both sides\n";
  return out.str();
}

// Only malformed URLs give status 2; every other refusal or failure gives 1.
int copy_store_command(const std::string& from, const std::string& to) {
  try {
    const auto source_at = tulpor::db::parse_database_url(from);
    // The source must be an SQLite URL naming an existing regular file. Otherwise opening would
    // create a fresh empty store to copy from.
    if (source_at.engine != tulpor::db::Engine::Sqlite)
      throw CopyError("--from names an SQLite store (sqlite:FILE)");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source_at.file, ec))
      throw CopyError("no store at " + source_at.file.string());
    const auto target_at = tulpor::db::parse_database_url(to);
    // An SQLite target must not exist yet, so opening creates it new. A PostgreSQL target's
    // emptiness is checked by copy_store.
    if (target_at.engine == tulpor::db::Engine::Sqlite &&
        std::filesystem::exists(target_at.file, ec))
      throw CopyError(target_at.file.string() +
                      " exists already: the copy goes only into a new store");

    // Opening runs migrations on both stores, so the source is migrated to this program's schema
    // before it is read.
    tulpor::db::Database source(source_at, tulpor::db::embedded_migrations(source_at.engine), 1);
    tulpor::db::Database target(target_at, tulpor::db::embedded_migrations(target_at.engine), 1);
    const bool postgres = target.engine() == tulpor::db::Engine::Postgres;
    const auto report = copy_store(source, target, postgres);
    // The clinic's token secret goes along, so its sessions carry on on the new store.
    if (postgres) {
      // The key file is looked for next to the source file. If there is none, nothing is stored,
      // and an SQLite target gets no key here.
      if (auto key = tulpor::auth::read_signing_key_file(source_at.file.parent_path()))
        tulpor::auth::store_signing_key(target, *key);
    }
    std::cout << "tulpor-server: copied " << source_at.describe() << " into "
              << target_at.describe() << ":\n"
              << report_text(report) << std::flush;
    return 0;
  } catch (const tulpor::db::DatabaseUrlError& e) {
    std::cerr << "tulpor-server: copy-store: " << e.what() << std::endl;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tulpor-server: copy-store: " << e.what() << std::endl;
    return 1;
  }
}

}  // namespace tulpor::ops
