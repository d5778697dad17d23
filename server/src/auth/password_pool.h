#pragma once
// A small pool of threads for password hashing. argon2id takes a long time and a lot of memory
// on purpose; on the request threads it would hold up every other route while someone tries
// passwords. Requests post the hash here and answer later (http::Response::deferred), and the
// queue is bounded: when it is full the caller answers "try again" at once instead of waiting.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tulpor::auth {

class PasswordPool {
 public:
  struct Limits {
    unsigned threads = 1;
    std::size_t queue = 16;  // jobs waiting for a thread, besides the running ones
  };
  // Half the cores (at least one), and a queue a few seconds long.
  static Limits default_limits();

  // A job runs with true; with false when the pool stops before its turn (it should answer
  // without doing the work).
  using Job = std::function<void(bool run)>;

  explicit PasswordPool(Limits limits = default_limits());
  // Finishes the running jobs, cancels the waiting ones, joins the threads.
  ~PasswordPool();
  PasswordPool(const PasswordPool&) = delete;
  PasswordPool& operator=(const PasswordPool&) = delete;

  // Queues the job; false (and the job is dropped unrun) when the queue is full or stopping.
  bool submit(Job job);

  const Limits& limits() const { return limits_; }

 private:
  void work();

  Limits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tulpor::auth
