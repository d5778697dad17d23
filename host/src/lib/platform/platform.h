#pragma once
// The platform seam. Everything declared here is implemented once per operating system under
// platform/<os>/ (platform/linux today; platform/windows later). Nothing outside platform/ may
// name a platform API; the core talks to the running window shell through `Shell` (shell.h).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tulpor::host {
class Application;
struct CommandLine;
struct DevOptions;
class PrinterAccess;
}  // namespace tulpor::host

namespace tulpor::host::platform {

// Runs `fn` on a new thread whose stack is `stack_bytes` and waits for it to end.
// Returns false (without running `fn`) when the thread cannot be created.
bool run_on_big_stack(std::size_t stack_bytes, const std::function<void()>& fn);

// Stack size of the calling thread in bytes (0 when unknown); used by the tests.
std::size_t current_thread_stack_size();

// Creates the window shell for `app` (single instance, window "main", private origin, bridge)
// and runs its event loop on the calling thread. Returns the process exit status; throws
// StartError when the shell cannot be started or fails while running.
int run_application(Application& app, const CommandLine& command_line, const DevOptions& dev);

// The system's printers (CUPS on Linux). Every call asks the spooler afresh and keeps no
// connection open afterwards.
std::unique_ptr<PrinterAccess> system_printers();

// The running program's file, as it was at the first call (an update may replace the file
// later; the restart starts the new one from the same place).
std::filesystem::path program_file();

// The user's cache folder (XDG_CACHE_HOME on Linux).
std::filesystem::path user_cache_dir();

// Installs a package file with the system's package manager (dpkg; through pkexec when the
// program does not run as root, so an administrator authorises it). An error text on failure.
std::optional<std::string> install_system_package(const std::filesystem::path& package);

}  // namespace tulpor::host::platform
