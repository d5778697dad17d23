// The configuration thread with a big stack, on POSIX threads.
#include <pthread.h>

#include "../platform.h"

namespace tulpor::host::platform {

namespace {

void* trampoline(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

bool run_on_big_stack(std::size_t stack_bytes, const std::function<void()>& fn) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0)
    return false;
  bool ok = pthread_attr_setstacksize(&attr, stack_bytes) == 0;
  pthread_t thread{};
  if (ok) {
    // The callable outlives the thread: we join before returning.
    ok = pthread_create(&thread, &attr, trampoline,
                        const_cast<void*>(static_cast<const void*>(&fn))) == 0;
  }
  pthread_attr_destroy(&attr);
  if (!ok)
    return false;
  pthread_join(thread, nullptr);
  return true;
}

std::size_t current_thread_stack_size() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0)
    return 0;
  std::size_t size = 0;
  if (pthread_attr_getstacksize(&attr, &size) != 0)
    size = 0;
  pthread_attr_destroy(&attr);
  return size;
}

}  // namespace tulpor::host::platform
