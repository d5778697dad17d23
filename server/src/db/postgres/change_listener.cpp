/*
 * Runs a thread that keeps one libpq connection LISTENing on the change channel and passes each
 * notification payload to a ChangeAssembler, whose finished batches go to the sink. The
 * constructor creates the wake eventfd, starts run(), and blocks until the first attempt succeeds
 * or fails, or wait_for_listen passes. The destructor sets stop_, writes the eventfd and joins.
 * Every wait in the thread polls the eventfd beside the socket, so a stop ends it at once. After a
 * failure run() pauses, doubling the pause up to longest_pause, then reconnects and reads the
 * table columns again.
 */
#include "db/postgres/change_listener.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <iostream>
#include <memory>
#include <system_error>
#include <utility>

#include "db/postgres/change_notifications.h"

namespace tulpor::db::postgres {

namespace {

using Clock = std::chrono::steady_clock;

// Deleters let unique_ptr free libpq objects on every exit path, including the exceptions thrown
// inside run()'s loop.
struct FinishConnection {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using PgConnection = std::unique_ptr<PGconn, FinishConnection>;
struct ClearResult {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ClearResult>;

enum class Waited { Ready, Timeout, Stop };

// Waits for `events` on `fd` (none when fd < 0), the wake descriptor, or the time.
Waited wait_for(int fd, short events, int wake_fd, std::chrono::milliseconds timeout) {
  // The wake descriptor is entry 0, so it is checked before the socket; when fd < 0, count is 1
  // and only entry 0 is polled.
  pollfd fds[2] = {{wake_fd, POLLIN, 0}, {fd, events, 0}};
  const int count = fd >= 0 ? 2 : 1;
  // Clamping keeps a negative value from reaching poll as an infinite wait: a deadline already
  // past gives 0 and a single check.
  const int ms =
      static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 60'000));
  int n = 0;
  // An interrupted poll is retried with the full timeout again.
  do {
    n = ::poll(fds, static_cast<nfds_t>(count), ms);
  } while (n < 0 && errno == EINTR);
  if (n < 0)
    throw std::system_error(errno, std::generic_category(), "poll");
  // A stop wins even when the socket is ready too; the eventfd is never read, so once written
  // every later wait returns Stop.
  if (fds[0].revents)
    return Waited::Stop;
  if (n == 0)
    return Waited::Timeout;
  return Waited::Ready;
}

// A line for stderr from libpq's message: its first line, never the URL (which may hold a
// password; libpq's messages do not repeat it).
std::string first_line(const char* message) {
  // A null message is treated as empty and becomes "unknown error".
  std::string text = message ? message : "";
  if (const auto end = text.find('\n'); end != std::string::npos)
    text.resize(end);
  return text.empty() ? "unknown error" : text;
}

// Columns of the watched tables that exist, typed as the SQLite capture types them.
TableColumnTypes read_columns(PGconn* c) {
  TableColumnTypes out;
  // A table that does not exist gives no rows and is left out of the map, so its assembler column
  // list stays null and merge skips its events.
  for (const auto& t : kWatchedTables) {
    const std::string name(t.name);
    // A failed query throws and ends this connection attempt in run()'s catch.
    PgResult r(PQexec(c, columns_query(name).c_str()));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
      throw std::runtime_error(first_line(PQresultErrorMessage(r.get())));
    if (PQntuples(r.get()) == 0)
      continue;
    auto columns = std::make_shared<std::vector<ColumnType>>();
    for (int i = 0; i < PQntuples(r.get()); ++i)
      columns->push_back({PQgetvalue(r.get(), i, 0), column_type_of(PQgetvalue(r.get(), i, 1))});
    out.emplace(name, std::move(columns));
  }
  return out;
}

}  // namespace

ChangeListener::ChangeListener(std::string database_url, ChangeSink sink)
    : ChangeListener(std::move(database_url), std::move(sink), Options{}) {}

ChangeListener::ChangeListener(std::string database_url, ChangeSink sink, Options options)
    : url_(std::move(database_url)), sink_(std::move(sink)), options_(options) {
  // Nonblocking, so the destructor's write cannot block.
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0)
    throw std::system_error(errno, std::generic_category(), "eventfd");
  thread_ = std::thread([this] { run(); });
  std::unique_lock lock(first_mutex_);
  // The predicate covers a notify that comes before the wait; on timeout the constructor still
  // returns, and listening() tells whether LISTEN is in place.
  first_cv_.wait_for(lock, options_.wait_for_listen, [this] { return first_done_; });
}

ChangeListener::~ChangeListener() {
  // stop_ is set before the wake, so the woken thread's loop checks see it.
  stop_ = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
  if (thread_.joinable())
    thread_.join();
  ::close(wake_fd_);
}

// first_done_ flips once; later calls return without notifying.
void ChangeListener::mark_first_attempt_done() {
  {
    std::lock_guard lock(first_mutex_);
    if (first_done_)
      return;
    first_done_ = true;
  }
  first_cv_.notify_all();
}

bool ChangeListener::pause(std::chrono::milliseconds how_long) {
  // fd -1 polls the eventfd alone; once stop_ is set, no wait starts.
  return !stop_ && wait_for(-1, 0, wake_fd_, how_long) != Waited::Stop;
}

void ChangeListener::run() {
  auto pause_length = options_.first_pause;
  bool lost = false;  // an outage is noted once, and its end once
  // Clears listening_, logs only the first failure of an outage, and releases a constructor still
  // waiting.
  auto fail = [&](const std::string& why) {
    listening_ = false;
    if (!lost)
      std::cerr << "tulpor-server: realtime: no PostgreSQL notification connection (" << why
                << "); changes are not announced until it is back, trying again" << std::endl;
    lost = true;
    mark_first_attempt_done();
  };

  while (!stop_) {
    try {
      // Connect without blocking, so that a stop ends a connection attempt at once.
      const char* keys[] = {"dbname",
                            "application_name",
                            "keepalives",
                            "keepalives_idle",
                            "keepalives_interval",
                            "keepalives_count",
                            nullptr};
      // The URL goes in as dbname with expand_dbname set to 1, so libpq parses a URL or connection
      // string there; keepalives of idle 30 s, interval 10 s and count 3 notice a dead peer after
      // about 60 s.
      const char* values[] = {url_.c_str(), "tulpor-server realtime", "1", "30", "10", "3",
                              nullptr};
      PgConnection c(PQconnectStartParams(keys, values, 1));
      if (!c)
        throw std::runtime_error("out of memory");
      // One 10-second deadline covers the whole nonblocking handshake.
      const auto deadline = Clock::now() + std::chrono::seconds(10);
      // Starting as WRITING makes the first wait for a writable socket, as libpq's nonblocking
      // connect requires.
      PostgresPollingStatusType status = PGRES_POLLING_WRITING;
      while (PQstatus(c.get()) != CONNECTION_BAD && status != PGRES_POLLING_OK &&
             status != PGRES_POLLING_FAILED) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
          throw std::runtime_error("connecting timed out");
        // The poll status sets the direction; a Timeout leaves status as it is, and the next pass
        // throws on the spent deadline.
        const Waited w = wait_for(
            PQsocket(c.get()), status == PGRES_POLLING_READING ? POLLIN : POLLOUT, wake_fd_, left);
        if (w == Waited::Stop)
          return;
        if (w == Waited::Ready)
          status = PQconnectPoll(c.get());
      }
      if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(first_line(PQerrorMessage(c.get())));
      // libpq would print the server's notices (and its message when it ends the connection) to
      // stderr itself; an outage is noted once, above.
      PQsetNoticeProcessor(
          c.get(), [](void*, const char*) {}, nullptr);

      // LISTEN and the column queries use blocking PQexec, so a stop during them waits for them to
      // finish.
      PgResult listen(PQexec(c.get(), ("LISTEN " + std::string(kChangeChannel)).c_str()));
      if (PQresultStatus(listen.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(first_line(PQresultErrorMessage(listen.get())));
      ChangeAssembler assembler(read_columns(c.get()));

      listening_ = true;
      ++connections_;
      if (lost)
        std::cerr << "tulpor-server: realtime: the PostgreSQL notification connection is back"
                  << std::endl;
      lost = false;
      // A success resets the backoff.
      pause_length = options_.first_pause;
      mark_first_attempt_done();

      // A throwing sink is logged and does not close the connection.
      auto deliver = [&](std::vector<RowChange> changes) {
        if (changes.empty() || !sink_)
          return;
        try {
          sink_(std::move(changes));
        } catch (const std::exception& e) {
          std::cerr << "tulpor-server: realtime: publishing changes failed: " << e.what()
                    << std::endl;
        }
      };
      while (!stop_) {
        // A transaction ends with its end notification; a long quiet ends it too.
        const Waited w =
            wait_for(PQsocket(c.get()), POLLIN, wake_fd_,
                     assembler.open() ? options_.quiet : std::chrono::milliseconds(60'000));
        if (w == Waited::Stop)
          return;
        if (w == Waited::Timeout) {
          // After a quiet spell, take(true) announces the open transaction as it is.
          deliver(assembler.take(true, std::chrono::system_clock::now()));
          continue;
        }
        // Notifications already buffered are drained and announced even when reading failed.
        const bool read = PQconsumeInput(c.get()) == 1;
        while (PGnotify* n = PQnotifies(c.get())) {
          assembler.add(n->extra ? n->extra : "");
          PQfreemem(n);
        }
        // On a read failure all is true, since the open transaction's end cannot arrive on this
        // connection.
        deliver(assembler.take(!read, std::chrono::system_clock::now()));
        if (!read || PQstatus(c.get()) != CONNECTION_OK)
          throw std::runtime_error(first_line(PQerrorMessage(c.get())));
      }
    } catch (const std::exception& e) {
      fail(e.what());
    }
    if (!pause(pause_length))
      return;
    // With the defaults the pauses are 100, 200, 400, 800, 1600, 3200, then 5000 ms.
    pause_length = std::min(pause_length * 2, options_.longest_pause);
  }
}

}  // namespace tulpor::db::postgres
