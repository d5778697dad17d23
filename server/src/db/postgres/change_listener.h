#pragma once
// Change capture on PostgreSQL: one connection of its own that LISTENs on the channel the watched
// tables' trigger notifies (server/migrations/postgresql/0021_change_notifications.sql), on a
// thread of its own. Every server instance on the same database has one, so a change committed
// through any instance reaches the sink of every instance. The notifications become RowChange
// batches (ChangeAssembler) and go to the sink, which must hand them off and return.
//
// A lost connection is opened again with a growing pause (the changes committed meanwhile are not
// announced: PostgreSQL keeps notifications only for connections listening when they commit).
// Nothing here ever blocks a caller of the store.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "db/change_capture.h"

namespace tulpor::db::postgres {

class ChangeListener {
 public:
  struct Options {
    std::chrono::milliseconds first_pause{100};  // after the first failed attempt
    std::chrono::milliseconds longest_pause{5000};
    // How long the constructor waits for the first LISTEN to be in place, so that a server
    // starting on a reachable database announces every change from its first request on.
    std::chrono::milliseconds wait_for_listen{5000};
    // A transaction's changes are announced when its end notification arrives; one whose end
    // has not come after this long of a quiet connection is announced as it is.
    std::chrono::milliseconds quiet{1000};
  };

  // `database_url`: a postgresql:// URL or a libpq connection string.
  ChangeListener(std::string database_url, ChangeSink sink);
  ChangeListener(std::string database_url, ChangeSink sink, Options options);
  ~ChangeListener();
  ChangeListener(const ChangeListener&) = delete;
  ChangeListener& operator=(const ChangeListener&) = delete;

  // Whether the LISTEN is in place now.
  bool listening() const { return listening_.load(); }
  // How many times the LISTEN has been put in place (1 after the start; more after reconnects).
  std::uint64_t connections() const { return connections_.load(); }

 private:
  void run();
  // Waits up to `pause` or until stop; false when stopping.
  bool pause(std::chrono::milliseconds pause);
  void mark_first_attempt_done();

  std::string url_;
  ChangeSink sink_;
  Options options_;
  int wake_fd_ = -1;  // an eventfd the destructor writes to end every wait of the thread
  std::atomic<bool> stop_{false};
  std::atomic<bool> listening_{false};
  std::atomic<std::uint64_t> connections_{0};
  std::mutex first_mutex_;
  std::condition_variable first_cv_;
  bool first_done_ = false;
  std::thread thread_;
};

}  // namespace tulpor::db::postgres
