#pragma once
// What the running window shell offers to the core. Implemented by the platform backend
// (platform/<os>/), and by fakes in the tests.

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::host {

struct HostConfig;

// The program's arguments (without the program name) and working directory, of this start or of
// a later start handed over by the single-instance mechanism.
struct CommandLine {
  std::vector<std::string> args;
  std::string cwd;
};

// The shell could not be started or failed while running ("Tulpor desktop ilovasini
// ishga tushirishda xato: <description>").
class StartError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kStartErrorPrefix =
    "Tulpor desktop ilovasini ishga tushirishda xato";

class Shell {
 public:
  virtual ~Shell() = default;

  // Sends an event to the page(s) of every window (window.__TULPOR_HOST__.__emit).
  virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
  // Restores the window if minimised and gives it the focus; false when there is no such window.
  virtual bool present_window(std::string_view label) = 0;
  // Opens a URI with the system's default handler; an error text on failure.
  virtual std::optional<std::string> open_uri(const std::string& uri) = 0;
  // Shows a file in its folder in the file manager; an error text on failure.
  virtual std::optional<std::string> reveal_item_in_dir(const std::string& path) = 0;
  // Ends the event loop; the process exits with `code`.
  virtual void exit(int code) = 0;
  // Ends the event loop and starts the program again.
  virtual void restart() = 0;
  // Registers `scheme` with the operating system for the current user; an error text on failure.
  virtual std::optional<std::string> register_url_scheme(std::string_view scheme,
                                                         const HostConfig& config) = 0;
};

}  // namespace tulpor::host
