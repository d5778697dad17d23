#pragma once
// The program's entry point.

#include <functional>
#include <iosfwd>

#include "host_config.h"

namespace tulpor::host {

// `--version`: prints the version and returns 0 without touching the display.
// Otherwise: builder with the default bridge; plug-ins single instance, deep links, opener,
// updater, process; the set-up hook (scheme registration, errors ignored); the program's command
// dispatcher; the configuration on an 8 MiB thread; run.
int run_main(int argc, char** argv);

// Step 5 alone, for the tests: builds the record with `build` on the big-stack thread. On a
// ConfigError writes a line to `err` and returns 101; on a ThreadError writes
// "unable to create thread with 8MiB stack" and returns 101. 0 on success, the record in `out`.
int configure(const std::function<HostConfig()>& build, HostConfig& out, std::ostream& err,
              std::size_t stack_bytes = kConfigThreadStack);

}  // namespace tulpor::host
