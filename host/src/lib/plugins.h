#pragma once
// The shell's plug-ins: single instance, deep links, opener, updater, process.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "updater.h"

namespace tulpor::host {

using SecondStartHandler = std::function<void(Shell&, const CommandLine&)>;

// Single instance: the platform keeps one instance per user and hands later starts' command
// lines to this one; the plug-in passes them to `handler`.
std::unique_ptr<Plugin> single_instance_plugin(SecondStartHandler handler);

// Deep links: remembers the links of this start (deep_link.get_current) and turns handed-over
// arguments into "deep_link.opened" events.
class DeepLinkPlugin : public Plugin {
 public:
  std::string_view name() const override { return "deep-link"; }
  CommandTable commands() override;
  void setup(Shell& shell, const HostConfig& config, const CommandLine& start) override;

  // Emits "deep_link.opened" with the arguments that are links of a configured scheme; nothing
  // when there are none. Returns the links.
  std::vector<std::string> handle_arguments(Shell& shell, const std::vector<std::string>& args);
  const std::vector<std::string>& current() const { return current_; }

 private:
  std::vector<std::string> schemes_;
  std::vector<std::string> current_;
};

// Opener: opener.open_url (http, https, mailto, tel only), opener.reveal_item_in_dir.
std::unique_ptr<Plugin> opener_plugin();
bool is_openable_url(std::string_view url);

// Updater: updater.check, updater.download, updater.install, updater.download_and_install, all
// off the window's thread; the download reports "updater.progress" events ({downloaded,
// total}). `make` builds the updater once the configuration is known; without it (or when it
// returns null) every operation refuses with kUpdatesOff.
using UpdaterFactory = std::function<std::unique_ptr<Updater>(const HostConfig&)>;
std::unique_ptr<Plugin> updater_plugin(UpdaterFactory make = {});
inline constexpr std::string_view kUpdateProgressEvent = "updater.progress";

// Process: process.exit (optional numeric code), process.restart.
std::unique_ptr<Plugin> process_plugin();

}  // namespace tulpor::host
