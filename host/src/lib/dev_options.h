#pragma once
// Development and test aids read from the environment. They only add output, change the first
// page or run a given script in it; they never change behaviour otherwise (docs/desktop-host.md).
//
//   TULPOR_DESKTOP_CONSOLE_LOG=1   page console messages on stdout (WebKit's
//                                  enable-write-console-messages-to-stdout)
//   TULPOR_DESKTOP_LOG=1           host events on stdout: "uri: <uri>", "deep-link: <link>",
//                                  "invoke: <command> ok|error: <text>"
//   TULPOR_DESKTOP_START_PATH=/p   load /p instead of the window's page (index.html)
//   TULPOR_DESKTOP_RUN_SCRIPT=f.js evaluate the JavaScript file f.js in the page once, when the
//                                  first page load of window "main" has finished (the desktop
//                                  tests drive the bridge with it, as the page would)

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tulpor::host {

struct DevOptions {
  bool console_log = false;
  bool host_log = false;
  std::optional<std::string> start_path;  // always starts with "/"
  std::optional<std::string> run_script;  // a file path
};

// `getenv` is a parameter so the tests can feed their own environment.
DevOptions read_dev_options(const std::function<const char*(const char*)>& getenv_fn);
DevOptions read_dev_options();

// One line on stdout, flushed, when host logging is on.
void set_host_log(bool enabled);
void host_log(std::string_view line);

}  // namespace tulpor::host
