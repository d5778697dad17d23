/*
 * Reads the development switches through an injectable getenv and keeps the host-log switch in a
 * global that host_log consults on every call.
 */
#include "dev_options.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tulpor::host {

namespace {

bool is_on(const char* value) {
  if (value == nullptr)
    return false;
  const std::string_view v(value);
  // Matching is exact and case-sensitive, so "TRUE", "0" or an empty value all count as off.
  return v == "1" || v == "true" || v == "yes" || v == "on";
}

// Atomic so that setting and reading the switch from different threads is not a data race.
std::atomic<bool> g_host_log{false};

}  // namespace

DevOptions read_dev_options(const std::function<const char*(const char*)>& getenv_fn) {
  DevOptions o;
  o.console_log = is_on(getenv_fn("TULPOR_DESKTOP_CONSOLE_LOG"));
  o.host_log = is_on(getenv_fn("TULPOR_DESKTOP_LOG"));
  // An empty value is treated as unset. A value without a leading slash gets one, so "p" becomes
  // "/p".
  if (const char* p = getenv_fn("TULPOR_DESKTOP_START_PATH"); p != nullptr && *p != '\0') {
    std::string path(p);
    if (path.front() != '/')
      path.insert(path.begin(), '/');
    o.start_path = std::move(path);
  }
  if (const char* f = getenv_fn("TULPOR_DESKTOP_RUN_SCRIPT"); f != nullptr && *f != '\0')
    o.run_script = std::string(f);
  return o;
}

DevOptions read_dev_options() {
  return read_dev_options([](const char* name) { return std::getenv(name); });
}

void set_host_log(bool enabled) {
  g_host_log = enabled;
}

void host_log(std::string_view line) {
  if (!g_host_log)
    return;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Each line is flushed so that a reader of the pipe sees it at once.
  std::fflush(stdout);
}

}  // namespace tulpor::host
