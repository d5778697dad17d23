#pragma once
// The window-shell application as the core sees it: the builder that start-up fills in (plug-ins,
// set-up hook, command dispatcher) and the built application that a platform backend drives.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.h"
#include "host_config.h"
#include "serving.h"
#include "shell.h"
#include "tulpor/webassets/asset_table.h"

namespace tulpor::host {

struct DevOptions;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // The facility's bridge commands, offered calls the program's dispatcher did not handle.
  virtual CommandTable commands() { return {}; }
  // Once the shell is up (first start), in registration order, before the set-up hook.
  virtual void setup(Shell&, const HostConfig&, const CommandLine& /*start*/) {}
  // A later start of the program handed its command line to this instance.
  virtual void second_start(Shell&, const CommandLine&) {}
};

using SetupHook = std::function<void(Shell&, const HostConfig&)>;

class Application {
 public:
  Application(HostConfig config, Bridge bridge, std::vector<std::unique_ptr<Plugin>> plugins,
              std::vector<SetupHook> setup_hooks, const webassets::AssetTable& assets);

  const HostConfig& config() const { return config_; }
  std::vector<std::string> plugin_names() const;

  // The private origin's answer for a request path.
  Response serve(std::string_view request_path) const;
  // A bridge call from a page of window `window_label`.
  CommandResult invoke(std::string_view window_label, std::string_view command,
                       const nlohmann::json& args, Shell& shell) const;
  // The bridge's answer: run `command` on a worker thread (Bridge::runs_off_window_thread).
  bool runs_off_window_thread(std::string_view command) const {
    return bridge_.runs_off_window_thread(command);
  }
  // First start: plug-ins' set-up in order, then the set-up hooks (errors are theirs to handle).
  void started(Shell& shell, const CommandLine& command_line);
  // Second start handed over by the single-instance mechanism: plug-ins in order.
  void second_start(Shell& shell, const CommandLine& command_line);

 private:
  HostConfig config_;
  Bridge bridge_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::vector<SetupHook> setup_hooks_;
  const webassets::AssetTable& assets_;
};

class AppBuilder {
 public:
  // The builder with the shell's default bridge: the permission set of window "main".
  static AppBuilder with_default_bridge();

  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& invoke_handler(CommandTable program_commands);
  AppBuilder& assets(const webassets::AssetTable& table);

  std::unique_ptr<Application> build(HostConfig config);
  // Builds and runs the application on this thread (platform::run_application); returns the
  // exit status, throws StartError.
  int run(HostConfig config, const CommandLine& command_line, const DevOptions& dev);

 private:
  Bridge bridge_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::vector<SetupHook> setup_hooks_;
  const webassets::AssetTable* assets_ = nullptr;
};

// The permission set of window "main".
PermissionSet main_window_permissions();

}  // namespace tulpor::host
