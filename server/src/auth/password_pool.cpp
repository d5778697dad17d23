/*
 * Runs password jobs on a fixed set of worker threads that share one mutex-guarded queue and a
 * condition variable. submit appends under the lock and wakes one worker, and each worker takes
 * jobs front-first and calls them with true outside the lock. The destructor sets stopping_, takes
 * the waiting jobs out, wakes and joins every worker, then calls each taken job with false.
 */
#include "auth/password_pool.h"

#include <exception>
#include <iostream>

namespace tulpor::auth {

PasswordPool::Limits PasswordPool::default_limits() {
  const unsigned cores = std::thread::hardware_concurrency();
  Limits l;
  // Under 4 cores gives one thread, otherwise half rounded down: 8 cores give 4 threads and a
  // queue of 8*4+8 = 40, while 2 cores give 1 thread and a queue of 16.
  l.threads = cores < 4 ? 1 : cores / 2;
  l.queue = 8 * l.threads + 8;
  return l;
}

PasswordPool::PasswordPool(Limits limits) : limits_(limits) {
  // With zero threads no worker would ever take a queued job, so the count is raised to one.
  if (limits_.threads == 0)
    limits_.threads = 1;
  for (unsigned i = 0; i < limits_.threads; ++i)
    threads_.emplace_back([this] { work(); });
}

PasswordPool::~PasswordPool() {
  std::deque<Job> left;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // The waiting jobs are taken out under the lock, so workers find an empty queue and return
    // after their current job.
    left.swap(queue_);
  }
  wake_.notify_all();
  for (auto& t : threads_)
    t.join();
  // Each cancelled job still gets its call with false so it can answer, and a throw from one is
  // logged without stopping the rest.
  for (auto& job : left) {
    try {
      job(false);
    } catch (const std::exception& e) {
      std::cerr << "tulpor-server: cancelling a password job failed: " << e.what() << std::endl;
    }
  }
}

bool PasswordPool::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    // Only waiting jobs count against limits_.queue, not the running ones.
    if (stopping_ || queue_.size() >= limits_.queue)
      return false;
    queue_.push_back(std::move(job));
  }
  // The notify comes after the lock is released, so the woken worker does not block on the mutex.
  wake_.notify_one();
  return true;
}

void PasswordPool::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // An empty queue after the wait means stopping_ is set.
      if (queue_.empty())
        return;  // stopping
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      // The job runs outside the lock so submit and the other workers are not held up for the
      // length of the hash.
      job(true);
    } catch (const std::exception& e) {
      // Jobs answer their own errors; this is a bug, not a reason to lose the thread.
      std::cerr << "tulpor-server: a password job failed: " << e.what() << std::endl;
    }
  }
}

}  // namespace tulpor::auth
