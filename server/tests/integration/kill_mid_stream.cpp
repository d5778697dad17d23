/*
 * Runs one client stream per thread, waits until enough steps have been answered across all of
 * them, kills the server with SIGKILL and joins every thread. The streams share the atomic
 * answered and alive counters with the waiting loop.
 */
#include "kill_mid_stream.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace tulpor::testing {

void kill_mid_stream(ServerProcess& server, int streams, int answered_before_kill,
                     const std::function<bool(int n, int i)>& step) {
  std::atomic<int> answered{0};
  std::atomic<int> alive{streams};
  const auto stream = [&](int n) {
    for (int i = 0;; ++i) {
      try {
        if (!step(n, i))
          break;
      } catch (const std::exception&) {
        break;  // the server is gone
      }
      ++answered;
    }
    --alive;
  };
  std::vector<std::thread> threads;
  for (int n = 0; n < streams; ++n)
    threads.emplace_back(stream, n);
  // The alive check also ends the wait when a stream stops before the threshold, so an early end
  // fails the expectation below instead of spinning forever.
  while (answered < answered_before_kill && alive == streams)
    std::this_thread::yield();
  EXPECT_EQ(alive, streams) << "a client stopped before the kill";
  server.stop(SIGKILL);
  for (auto& t : threads)
    t.join();
}

}  // namespace tulpor::testing
