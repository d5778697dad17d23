/*
 * Implements the store's connection and statement backends on libpq. PgConnection owns one PGconn,
 * sets each session to UTC (and to read-only for reader connections) and reconnects when the
 * server has gone away. It also keeps server-side prepared statements, keyed by SQL text and
 * parameter types. PgStatement holds its binds as text and sends them only on its first step(),
 * through PgConnection::run; later steps walk the rows of that one buffered result. Failures
 * become DbError with a packed SQLSTATE and an ErrorKind, and interrupt() reaches a running
 * statement from another thread through a cancel handle guarded by its own mutex.
 */
#include "db/backend.h"

#include <libpq-fe.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "db/database_url.h"
#include "db/postgres/placeholders.h"
#include "db/postgres/postgres.h"

namespace tulpor::db::postgres {

namespace {

// Type oids of the built-in types (pg_type.h).
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// Statements kept prepared per connection; texts beyond run unnamed.
constexpr std::size_t kMaxPrepared = 1000;

// SQLSTATE as PostgreSQL packs it: six bits per character.
int pack_sqlstate(std::string_view state) {
  // Example: for "40001" the '4' gives 4 in bits 0–5, each '0' gives 0, and the '1' gives 1 << 24.
  // Letters keep only the low six bits of ch - '0'. An empty state gives 0.
  int code = 0;
  for (std::size_t i = 0; i < state.size() && i < 5; ++i)
    code |= ((state[i] - '0') & 0x3F) << static_cast<int>(6 * i);
  return code;
}

// Any state in class 23 counts as Constraint; only the exact codes listed map to Serialization,
// Busy or Interrupted. Every other state, including an empty one, is Other.
ErrorKind kind_of(std::string_view state) {
  if (state.starts_with("23"))
    return ErrorKind::Constraint;
  if (state == "40001" || state == "40P01")
    return ErrorKind::Serialization;
  if (state == "55P03")
    return ErrorKind::Busy;
  if (state == "57014")
    return ErrorKind::Interrupted;
  return ErrorKind::Other;
}

// The error of a result (or of the connection when there is no result): the primary message
// only — the detail may quote row values.
[[noreturn]] void fail(PGconn* conn, const PGresult* result, std::string_view context) {
  std::string message(context);
  message += ": ";
  // Both fields come only from a result. Without a result, or without a primary message, the
  // connection's error text is used, trimmed of trailing newlines and spaces; the packed code is
  // then 0 and the kind Other.
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (primary) {
    message += primary;
  } else {
    std::string text = PQerrorMessage(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
      text.pop_back();
    message += text.empty() ? "connection failed" : text;
  }
  const std::string_view sqlstate = state ? state : "";
  if (!sqlstate.empty()) {
    message += " (SQLSTATE ";
    message += sqlstate;
    message += ")";
  }
  throw DbError(message, pack_sqlstate(sqlstate), kind_of(sqlstate));
}

// Each PGresult is cleared on every path, including when fail() throws while a Result is held.
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// An empty query string counts as success, as do a completed command and a row set; every other
// status is treated as a failure.
bool ok(const PGresult* r) {
  const auto status = PQresultStatus(r);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

// Server notices are dropped instead of going to libpq's default handler, which writes them to
// stderr.
void ignore_notice(void*, const char*) {}

class PgConnection;

class PgStatement final : public StatementBackend {
 public:
  // Every parameter starts as NULL with type 0, so a parameter that is never bound is sent as
  // NULL.
  PgStatement(PgConnection& connection, TranslatedSql sql)
      : connection_(connection),
        sql_(std::move(sql)),
        values_(static_cast<std::size_t>(sql_.parameters)),
        is_null_(static_cast<std::size_t>(sql_.parameters), true),
        types_(static_cast<std::size_t>(sql_.parameters), 0) {}

  void bind_text(int index, std::string_view text) override {
    const auto i = slot(index);
    values_[i] = std::string(text);
    is_null_[i] = false;
    types_[i] = 0;  // unknown: PostgreSQL takes the type the context needs
  }
  void bind_int(int index, std::int64_t value) override {
    const auto i = slot(index);
    values_[i] = std::to_string(value);
    is_null_[i] = false;
    // The value travels as decimal text, but the type int8 tells the server what it is.
    types_[i] = kInt8Oid;
  }
  void bind_null(int index) override {
    const auto i = slot(index);
    values_[i].clear();
    is_null_[i] = true;
    types_[i] = 0;
  }

  bool step() override;
  // The next step() runs the statement again with the binds it holds now.
  void reset() override {
    result_.reset();
    row_ = -1;
  }

  // NULL, or the absence of a row, reads as 0. Booleans arrive as 't' or 'f'. Text that is not a
  // whole integer in range falls back to strtod and is truncated: "12.7" gives 12.
  std::int64_t column_int(int index) const override {
    const char* v = value(index);
    if (!v)
      return 0;
    if (PQftype(result_.get(), index) == kBoolOid)
      return v[0] == 't' ? 1 : 0;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(v, &end, 10);
    if (*end == '\0' && errno == 0)
      return n;
    return static_cast<std::int64_t>(std::strtod(v, nullptr));
  }
  std::string column_text(int index) const override {
    const char* v = value(index);
    if (!v)
      return {};
    // A boolean reads as "1" or "0", the same as the store's integer flags.
    if (PQftype(result_.get(), index) == kBoolOid)
      return v[0] == 't' ? "1" : "0";
    // The length comes from PQgetlength instead of the terminating NUL.
    return std::string(v, static_cast<std::size_t>(PQgetlength(result_.get(), row_, index)));
  }
  bool column_is_null(int index) const override { return value(index) == nullptr; }
  double column_double(int index) const override {
    const char* v = value(index);
    if (!v)
      return 0.0;
    if (PQftype(result_.get(), index) == kBoolOid)
      return v[0] == 't' ? 1.0 : 0.0;
    return std::strtod(v, nullptr);
  }
  // Any type oid not listed here, such as varchar, json or timestamp, reads as Text.
  ColumnKind column_type(int index) const override {
    if (!value(index))
      return ColumnKind::Null;
    switch (PQftype(result_.get(), index)) {
      case kBoolOid:
      case kInt2Oid:
      case kInt4Oid:
      case kInt8Oid:
      case kOidOid:
        return ColumnKind::Integer;
      case kFloat4Oid:
      case kFloat8Oid:
      case kNumericOid:
        return ColumnKind::Float;
      case kByteaOid:
        return ColumnKind::Blob;
      default:
        return ColumnKind::Text;
    }
  }
  // This is 0 until the first step() has produced a result.
  int column_count() const override { return result_ ? PQnfields(result_.get()) : 0; }
  std::string column_name(int index) const override {
    const char* name = result_ ? PQfname(result_.get(), index) : nullptr;
    return name ? name : "";
  }

 private:
  std::size_t slot(int index) const {
    // Binds are 1-based like '?N': with 2 parameters, index 3 or 0 throws.
    if (index < 1 || index > sql_.parameters)
      throw DbError("bind: parameter " + std::to_string(index) + " out of range", 0);
    return static_cast<std::size_t>(index - 1);
  }
  // The current row's value, or null for NULL or when there is no row.
  const char* value(int index) const {
    // This guard makes every column accessor return a default, not read out of range, before the
    // first step, after the last row or for a bad index.
    if (!result_ || row_ < 0 || row_ >= PQntuples(result_.get()) || index < 0 ||
        index >= PQnfields(result_.get()) || PQgetisnull(result_.get(), row_, index))
      return nullptr;
    return PQgetvalue(result_.get(), row_, index);
  }

  PgConnection& connection_;
  TranslatedSql sql_;
  std::vector<std::string> values_;
  std::vector<bool> is_null_;
  std::vector<Oid> types_;
  Result result_;
  int row_ = -1;
};

class PgConnection final : public ConnectionBackend {
 public:
  // The order is: connect, throw with the URL redacted on failure, silence notices, set up the
  // session, then take the cancel handle for this session.
  PgConnection(const std::string& url, Connection::Mode mode) : mode_(mode) {
    conn_ = PQconnectdb(url.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string text = conn_ ? PQerrorMessage(conn_) : "out of memory";
      while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
      PQfinish(conn_);
      conn_ = nullptr;
      throw DbError("cannot connect to " + redact_database_url(url) + ": " + text, 0);
    }
    PQsetNoticeProcessor(conn_, &ignore_notice, nullptr);
    set_up_session();
    refresh_cancel();
  }
  // The cancel handle is freed under the mutex, so a concurrent interrupt() never uses a freed
  // handle.
  ~PgConnection() override {
    {
      std::lock_guard lock(cancel_mutex_);
      if (cancel_)
        PQfreeCancel(cancel_);
      cancel_ = nullptr;
    }
    PQfinish(conn_);
  }
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  Engine engine() const override { return Engine::Postgres; }

  // This is a plain PQexec without parameters, so the text may hold several statements, such as a
  // migration's.
  void exec(std::string_view sql) override {
    before_statement(sql == "ROLLBACK");
    const std::string text(sql);
    Result r(PQexec(conn_, text.c_str()));
    if (!r || !ok(r.get()))
      fail(conn_, r.get(), "exec");
    note_changes(r.get());
    // COMMIT of a transaction that an earlier failed statement aborted answers ROLLBACK.
    if (std::string_view(PQcmdStatus(r.get())) == "ROLLBACK" && is_commit(sql))
      throw DbError("commit: the transaction was rolled back (an earlier statement failed)", 0);
  }

  // Only the placeholders are translated here; nothing reaches the server until the first step().
  std::unique_ptr<StatementBackend> prepare(std::string_view sql) override {
    try {
      return std::make_unique<PgStatement>(*this, translate_placeholders(sql));
    } catch (const std::invalid_argument& e) {
      throw DbError(std::string("prepare: ") + e.what(), 0);
    }
  }

  // This is the row count of the last INSERT, UPDATE, DELETE or MERGE on this connection; other
  // statements leave it unchanged.
  std::int64_t changes() const override { return changes_; }

  // Any status other than idle counts, so a transaction aborted by an error still reads as open.
  bool in_transaction() const override { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

  void begin(Isolation isolation) override {
    exec(isolation == Isolation::Serializable ? "BEGIN ISOLATION LEVEL SERIALIZABLE"
                                              : "BEGIN ISOLATION LEVEL READ COMMITTED");
  }

  // The flag is not owned; before_statement() reads it before each statement.
  void watch_interrupt(const std::atomic<bool>* flag) override { interrupted_ = flag; }

  // This may be called from any thread. It asks the server to cancel what this connection is
  // running now, discards the error text, and does nothing when there is no cancel handle.
  void interrupt() override {
    std::lock_guard lock(cancel_mutex_);
    if (!cancel_)
      return;
    char error[256];
    PQcancel(cancel_, error, sizeof error);
  }

  // Runs a translated statement with its binds (text values, the given types); the result.
  Result run(const TranslatedSql& sql, const std::vector<std::string>& values,
             const std::vector<bool>& is_null, std::vector<Oid>& types) {
    before_statement();
    std::vector<const char*> params(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
      params[i] = is_null[i] ? nullptr : values[i].c_str();
    // prepared_name() may turn type 0 into text in the statement's own vector, so later runs send
    // the types the server accepted.
    const std::string& name = prepared_name(sql, types);
    // All values go as text (formats and lengths are null), and the result comes back in text
    // form.
    Result r(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), params.data(),
                            nullptr, nullptr, 0));
    if (!r || !ok(r.get()))
      fail(conn_, r.get(), "step");
    note_changes(r.get());
    return r;
  }

 private:
  // Only leading spaces and newlines are skipped, and only "COMMIT" or "commit" is recognised.
  static bool is_commit(std::string_view sql) {
    while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\n'))
      sql.remove_prefix(1);
    return sql.size() >= 6 && (sql.substr(0, 6) == "COMMIT" || sql.substr(0, 6) == "commit");
  }

  // This runs at connect time and again after each reconnect, because a new session starts without
  // these settings.
  void set_up_session() {
    simple("SET TimeZone = 'UTC'");
    if (mode_ == Connection::Mode::ReadOnly)
      simple("SET default_transaction_read_only = on");
  }

  // `ending`: ROLLBACK, which runs even after interrupt() so no transaction stays open.
  void before_statement(bool ending = false) {
    // ROLLBACK is exempt from the interrupt check, so a transaction can still be closed after
    // interrupt().
    if (!ending && interrupted_ && interrupted_->load(std::memory_order_relaxed))
      throw DbError("interrupted", pack_sqlstate("57014"), ErrorKind::Interrupted);
    if (PQstatus(conn_) != CONNECTION_OK) {
      // The server went away (restart, network): connect again, outside a transaction only —
      // the transaction that was open is gone with its session.
      PQreset(conn_);
      // Server-side prepared statements die with the old session, and the cancel handle points at
      // the old backend, so both are renewed.
      prepared_.clear();
      refresh_cancel();
      if (PQstatus(conn_) != CONNECTION_OK)
        fail(conn_, nullptr, "connection lost");
      set_up_session();
    }
  }

  void refresh_cancel() {
    std::lock_guard lock(cancel_mutex_);
    if (cancel_)
      PQfreeCancel(cancel_);
    cancel_ = PQgetCancel(conn_);
  }

  void note_changes(const PGresult* r) {
    const std::string_view status = PQcmdStatus(const_cast<PGresult*>(r));
    if (status.starts_with("INSERT") || status.starts_with("UPDATE") ||
        status.starts_with("DELETE") || status.starts_with("MERGE")) {
      // Example: the tag "INSERT 0 3" gives "3" from PQcmdTuples.
      changes_ = std::strtoll(PQcmdTuples(const_cast<PGresult*>(r)), nullptr, 10);
    }
  }

  // The name of the server-side statement for this text and these parameter types, prepared on
  // first use. A parameter whose type PostgreSQL cannot infer from its place ("? IS NULL",
  // "SELECT ?") is given the type text. Texts beyond kMaxPrepared use the unnamed statement.
  const std::string& prepared_name(const TranslatedSql& sql, std::vector<Oid>& types) {
    // The key is the SQL text, a NUL, then each oid followed by a comma. For example, types {0,
    // 20} add "0,20,". The types used are those the caller bound, before any are filled in.
    std::string key = sql.text;
    key += '\0';
    for (Oid t : types)
      key += std::to_string(t) + ",";
    if (auto it = prepared_.find(key); it != prepared_.end()) {
      // On a hit the caller's types are replaced by the ones that succeeded, so a zero that
      // earlier became text becomes text again.
      types = it->second.types;
      return it->second.name;
    }
    const bool keep = prepared_.size() < kMaxPrepared;
    // Kept statements are named "s1", "s2" and so on. Past kMaxPrepared the empty name selects the
    // unnamed statement, which is prepared again on every run and never cached.
    std::string name = keep ? "s" + std::to_string(++prepared_count_) : std::string();
    for (std::size_t attempt = 0;; ++attempt) {
      // In a transaction a failed PREPARE would abort it: try under a savepoint.
      const bool guarded = in_transaction();
      if (guarded)
        simple("SAVEPOINT tulpor_prepare");
      Result r(PQprepare(conn_, name.c_str(), sql.text.c_str(), static_cast<int>(types.size()),
                         types.data()));
      const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
      if (r && ok(r.get())) {
        if (guarded)
          simple("RELEASE SAVEPOINT tulpor_prepare");
        break;
      }
      if (guarded)
        simple("ROLLBACK TO SAVEPOINT tulpor_prepare; RELEASE SAVEPOINT tulpor_prepare");
      // 42P18 indeterminate_datatype: "could not determine data type of parameter $N".
      const int parameter =
          state && std::string_view(state) == "42P18" ? indeterminate_parameter(r.get()) : 0;
      // The loop gives up on any other error, a number out of range, a slot that already has a
      // type, or too many passes. Each retry fills a different zero slot, so the loop ends.
      // Example: "SELECT ?1" with {0} fails on $1, becomes {25}, and the second prepare succeeds.
      if (parameter < 1 || parameter > static_cast<int>(types.size()) ||
          types[static_cast<std::size_t>(parameter - 1)] != 0 || attempt > types.size())
        fail(conn_, r.get(), "prepare");
      types[static_cast<std::size_t>(parameter - 1)] = kTextOid;
    }
    if (!keep) {
      // The name lives in a member, so the returned reference stays valid after this call.
      unnamed_ = std::move(name);
      return unnamed_;
    }
    // The entry is stored under the key of the types as bound, with the types that succeeded as
    // its value.
    auto [it, inserted] = prepared_.emplace(std::move(key), Prepared{std::move(name), types});
    return it->second.name;
  }

  static int indeterminate_parameter(const PGresult* r) {
    const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    if (!primary)
      return 0;
    const std::string_view text = primary;
    // Example: "...of parameter $2" gives 2; atoi gives 0 when no digits follow the '$'.
    const auto dollar = text.rfind('$');
    if (dollar == std::string_view::npos)
      return 0;
    return std::atoi(std::string(text.substr(dollar + 1)).c_str());
  }

  // One statement of our own, outside the interrupt check.
  void simple(const char* sql) {
    // This bypasses before_statement(), so it neither checks the interrupt flag nor reconnects.
    Result r(PQexec(conn_, sql));
    if (!r || !ok(r.get()))
      fail(conn_, r.get(), sql);
  }

  struct Prepared {
    std::string name;
    std::vector<Oid> types;
  };

  Connection::Mode mode_;
  PGconn* conn_ = nullptr;
  // This mutex guards only cancel_, which interrupt() reads from other threads while a reconnect
  // may replace it.
  std::mutex cancel_mutex_;
  PGcancel* cancel_ = nullptr;
  const std::atomic<bool>* interrupted_ = nullptr;
  std::int64_t changes_ = 0;
  // Cached statements, keyed as in prepared_name(); the map is cleared whenever the session is
  // reset.
  std::map<std::string, Prepared> prepared_;
  std::uint64_t prepared_count_ = 0;
  std::string unnamed_;
};

// Only the first call runs the statement; each later call moves to the next buffered row. With 2
// rows the calls return true, true, false, and a statement returning no rows gives false at once.
bool PgStatement::step() {
  if (!result_) {
    result_ = connection_.run(sql_, values_, is_null_, types_);
    row_ = 0;
  } else {
    ++row_;
  }
  return row_ < PQntuples(result_.get());
}

}  // namespace

Connection open(const std::string& url, Connection::Mode mode) {
  // This throws DbError when the server cannot be reached; otherwise the session is already set
  // up.
  return Connection(std::make_unique<PgConnection>(url, mode));
}

}  // namespace tulpor::db::postgres
