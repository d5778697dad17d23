/*
 * Turns the trigger's notification payloads into RowChange records. add() routes each payload:
 * "#end:" closes a transaction, other "#" payloads are slices of one long change joined in
 * add_part, and anything else is a JSON change read by add_body. Payloads collect in current_. A
 * payload with another xid, or an end, moves current_ to complete_. take() merges each completed
 * transaction per row in merge(), then typed_row and typed_value shape the values with the column
 * lists given to the constructor.
 */
#include "db/postgres/change_notifications.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace tulpor::db::postgres {

namespace {

std::optional<std::size_t> table_index(std::string_view name) {
  for (std::size_t i = 0; i < kWatchedTables.size(); ++i)
    if (kWatchedTables[i].name == name)
      return i;
  return std::nullopt;
}

// The whole text must be a decimal integer: "12x", an empty string or an overflow give nullopt.
std::optional<std::int64_t> number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

void note_bad(std::string_view what) {
  std::cerr << "tulpor-server: realtime: a change notification could not be read (" << what
            << "); it is skipped" << std::endl;
}

// A value as the SQLite capture gives it for a column of `type`.
nlohmann::json typed_value(const nlohmann::json& v, const std::string& type) {
  // For int8, a boolean becomes 0 or 1 and an integral float becomes an integer (3.0 → 3, while
  // 2.5 stays 2.5); other values pass through.
  if (v.is_null())
    return nullptr;
  if (type == "int8") {
    if (v.is_boolean())
      return v.get<bool>() ? 1 : 0;
    if (v.is_number_unsigned())
      return static_cast<std::int64_t>(v.get<std::uint64_t>());
    if (v.is_number_float()) {
      const double d = v.get<double>();
      // The bound keeps the cast inside the int64 range.
      if (std::trunc(d) == d && std::abs(d) < 9.2e18)
        return static_cast<std::int64_t>(d);
      return d;
    }
    return v;
  }
  if (type == "float8") {
    if (v.is_number())
      return v.get<double>();
    return v;  // "NaN", "Infinity": PostgreSQL's text for them
  }
  if (v.is_string())
    return v;
  if (v.is_boolean())  // SQLite keeps a boolean of a text-affinity column as 0 or 1
    return v.get<bool>() ? 1 : 0;
  if (v.is_number())
    return v;
  // Objects and arrays become their JSON text.
  return v.dump();  // json, arrays: their text, as SQLite would store it
}

}  // namespace

std::string columns_query(std::string_view table) {
  if (!watched_table(table))
    throw std::invalid_argument("not a watched table");
  // The table name is spliced into the SQL only after the watched_table check; to_regclass gives
  // NULL for a missing table, so no rows, and attnum > 0 leaves out system columns.
  return "SELECT a.attname, t.typname FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
         "WHERE a.attrelid = to_regclass('" +
         std::string(table) +
         "') AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'rowid' "
         "ORDER BY a.attnum";
}

std::string column_type_of(std::string_view type_name) {
  // For example "bool" → "int8", "numeric" → "float8", "varchar" → "text".
  static constexpr std::string_view kIntegers[] = {"int2", "int4", "int8", "bool"};
  static constexpr std::string_view kFloats[] = {"float4", "float8", "numeric"};
  for (const auto t : kIntegers)
    if (type_name == t)
      return "int8";
  for (const auto t : kFloats)
    if (type_name == t)
      return "float8";
  return "text";
}

// Tables missing from `columns` keep a null entry, which merge skips.
ChangeAssembler::ChangeAssembler(TableColumnTypes columns) {
  for (std::size_t i = 0; i < kWatchedTables.size(); ++i)
    if (auto it = columns.find(kWatchedTables[i].name); it != columns.end())
      columns_[i] = it->second;
}

ChangeAssembler::Transaction& ChangeAssembler::transaction(std::int64_t xid) {
  // A transaction's notifications arrive together, so another xid means the current one has ended.
  if (current_ && current_->xid != xid)
    close_current();
  if (!current_) {
    current_ = Transaction{xid, {}, 0, {}};
  }
  return *current_;
}

void ChangeAssembler::close_current() {
  if (current_)
    complete_.push_back(std::move(*current_));
  current_.reset();
}

void ChangeAssembler::add(std::string_view payload) {
  if (payload.starts_with("#end:"))
    add_end(payload);
  else if (payload.starts_with("#"))
    add_part(payload);
  else
    add_body(payload);
}

// "#end:<xid>:<changes>", sent once at commit after the transaction's last change.
void ChangeAssembler::add_end(std::string_view payload) {
  // "#end:42:3" gives rest "42:3", xid 42, changes 3; with no colon, changes is not parsed.
  std::string_view rest = payload.substr(5);
  const auto colon = rest.find(':');
  const auto xid = colon == std::string_view::npos ? std::nullopt : number(rest.substr(0, colon));
  const auto changes = xid ? number(rest.substr(colon + 1)) : std::nullopt;
  if (!xid || !changes) {
    note_bad("an end without its transaction");
    return;
  }
  Transaction& tx = transaction(*xid);
  // A shortfall is only noted; the transaction still closes and its events are announced.
  if (tx.changes < *changes)
    note_bad("a transaction ended with some of its changes missing");
  close_current();
}

// "#<xid>:<change>:<part>:<parts>:<slice>"
void ChangeAssembler::add_part(std::string_view payload) {
  // Four numbers, each ending at a colon; whatever follows the fourth is the slice, colons
  // included. "#7:2:1:3:abc" is part 1 of 3 of change 2 in xid 7, with slice "abc".
  std::int64_t fields[4] = {};
  std::string_view rest = payload.substr(1);
  for (auto& field : fields) {
    const auto colon = rest.find(':');
    const auto value =
        colon == std::string_view::npos ? std::nullopt : number(rest.substr(0, colon));
    if (!value) {
      note_bad("a part without its header");
      return;
    }
    field = *value;
    rest.remove_prefix(colon + 1);
  }
  const auto [xid, change, part, parts] = fields;
  // A long row is a few parts; far more than any row of a watched table can need is refused.
  constexpr std::int64_t kMaxParts = 4096;
  if (parts < 1 || parts > kMaxParts || part < 1 || part > parts) {
    note_bad("a part numbered out of range");
    return;
  }
  Transaction& tx = transaction(xid);
  auto& [slices, expected] = tx.parts[change];
  // The first part seen sizes the slot vector for its change.
  if (slices.empty()) {
    slices.resize(static_cast<std::size_t>(parts));
    expected = static_cast<std::size_t>(parts);
  }
  // A different part count, or a part already filled, drops the whole change.
  if (slices.size() != static_cast<std::size_t>(parts) || !slices[part - 1].empty()) {
    note_bad("parts that do not fit together");
    tx.parts.erase(change);
    return;
  }
  slices[static_cast<std::size_t>(part - 1)] = std::string(rest);
  // expected counts the missing parts; at zero the slices are joined in order.
  if (--expected > 0)
    return;
  std::string body;
  for (const auto& slice : slices)
    body += slice;
  tx.parts.erase(change);
  // The joined body is read like a single payload.
  add_body(body);
}

void ChangeAssembler::add_body(std::string_view body) {
  // Parsing without exceptions; invalid JSON is not an object and is noted.
  nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("x") || !j["x"].is_number_integer()) {
    note_bad("not a change");
    return;
  }
  Transaction& tx = transaction(j["x"].get<std::int64_t>());
  // A change is counted once its xid is read, before the later checks, so a malformed change still
  // counts toward its end's total.
  ++tx.changes;
  if (!j.contains("t") || !j["t"].is_string() || !j.contains("o") || !j["o"].is_string()) {
    note_bad("not a change");
    return;
  }
  const auto table = table_index(j["t"].get<std::string>());
  const std::string op = j["o"].get<std::string>();
  if (!table || op.size() != 1 || std::string_view("IUD").find(op[0]) == std::string_view::npos) {
    note_bad("an unknown table or operation");
    return;
  }
  // "n" is the new row and "p" the previous one; a missing key gives null.
  Event e{*table, op[0], j.value("n", nlohmann::json()), j.value("p", nlohmann::json())};
  // An insert needs a new row, a delete an old row, and an update both.
  if ((e.op != 'D' && !e.row.is_object()) || (e.op != 'I' && !e.old_row.is_object())) {
    note_bad("a change without its row");
    return;
  }
  tx.events.push_back(std::move(e));
}

nlohmann::json ChangeAssembler::typed_row(std::size_t table, const nlohmann::json& row) const {
  if (!row.is_object())
    return nullptr;
  nlohmann::json out = nlohmann::json::object();
  // The output has exactly the known columns in order: missing ones become null and extra keys are
  // dropped.
  for (const auto& column : *columns_[table]) {
    const auto it = row.find(column.name);
    out[column.name] = it == row.end() ? nlohmann::json() : typed_value(*it, column.type);
  }
  return out;
}

// One event per row, as the SQLite capture reports a transaction: insert + updates → INSERT of
// the committed row; updates → one UPDATE with the row before the first; insert + delete →
// nothing; update + delete → DELETE; delete + insert of the same key → DELETE, then INSERT.
void ChangeAssembler::merge(Transaction& tx, std::chrono::system_clock::time_point now,
                            std::vector<RowChange>& out) const {
  struct Noted {
    std::size_t table;
    char first;
    char last;
    bool reinserted = false;
    const nlohmann::json* before = nullptr;  // the row before the first update or delete
    const nlohmann::json* after = nullptr;   // the row after the last insert or update
  };
  std::vector<Noted> rows;
  std::map<std::pair<std::size_t, std::string>, std::size_t> index;
  for (const auto& e : tx.events) {
    if (!columns_[e.table])
      continue;  // a table this listener does not know (created after it connected)
    // Rows are keyed by the "id" value, or by the whole row's text when there is none; inserts use
    // the new row, others the old.
    const nlohmann::json& keyed = e.op == 'I' ? e.row : e.old_row;
    const auto id = keyed.find("id");
    const std::string key = id == keyed.end() ? keyed.dump() : id->dump();
    const auto found = index.find({e.table, key});
    if (found == index.end()) {
      // A table of inserts only announces a row inserted by this transaction, as it is at the
      // end of it; its other updates and deletes are not announced.
      if (kWatchedTables[e.table].inserts_only && e.op != 'I')
        continue;
      index.emplace(std::pair{e.table, key}, rows.size());
      rows.push_back({e.table, e.op, e.op, false, e.op == 'I' ? nullptr : &e.old_row,
                      e.op == 'D' ? nullptr : &e.row});
      continue;
    }
    Noted& n = rows[found->second];
    if (n.last == 'D' && e.op == 'I')
      n.reinserted = true;
    n.last = e.op;
    n.after = e.op == 'D' ? nullptr : &e.row;
  }
  // Rows beyond the limit are dropped in the order they were first touched.
  if (rows.size() > kMaxChangesPerCommit) {
    std::cerr << "tulpor-server: realtime: a transaction changed more than " << kMaxChangesPerCommit
              << " watched rows; only the first are announced" << std::endl;
    rows.resize(kMaxChangesPerCommit);
  }
  for (const auto& n : rows) {
    const auto& columns = columns_[n.table];
    const std::string table(kWatchedTables[n.table].name);
    auto change = [&](ChangeKind kind, const nlohmann::json* record, const nlohmann::json* old) {
      out.push_back({table, kind, columns, record ? typed_row(n.table, *record) : nlohmann::json(),
                     old ? typed_row(n.table, *old) : nlohmann::json(), now});
    };
    if (n.first == 'D') {
      change(ChangeKind::Delete, nullptr, n.before);
      if (n.reinserted && n.last != 'D')
        change(ChangeKind::Insert, n.after, nullptr);
    } else if (n.last == 'D') {
      // An insert later deleted (I…D) gives nothing, while U…D gives a Delete of the row before.
      if (n.first == 'U')
        change(ChangeKind::Delete, nullptr, n.before);
    } else if (n.first == 'I') {
      change(ChangeKind::Insert, n.after, nullptr);
    } else {
      change(ChangeKind::Update, n.after, n.before);
    }
  }
}

std::vector<RowChange> ChangeAssembler::take(bool all, std::chrono::system_clock::time_point now) {
  // A transaction still waiting for parts stays open even with all.
  if (all && current_ && current_->parts.empty())
    close_current();
  std::vector<RowChange> out;
  for (auto& tx : complete_) {
    if (!tx.parts.empty())
      note_bad("a long row whose parts did not all arrive");
    // An exception in one transaction's merge skips only that transaction.
    try {
      merge(tx, now, out);
    } catch (const std::exception& e) {
      note_bad(e.what());
    }
  }
  complete_.clear();
  return out;
}

}  // namespace tulpor::db::postgres
