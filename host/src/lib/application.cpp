/*
 * Turns what start-up registers into a runnable application. Each plug-in added to AppBuilder
 * gives its commands to the bridge as a facility, in registration order, and is kept for its
 * start-up calls. build() moves the bridge, plug-ins, set-up hooks and asset table into an
 * Application. run() passes that Application to the platform backend, which calls serve, invoke,
 * started and second_start on it.
 */
#include "application.h"

#include "platform/platform.h"

namespace tulpor::host {

PermissionSet main_window_permissions() {
  // These are the only commands window "main" may call. Any other name is refused as not
  // permitted, even when a program or facility command of that name exists.
  return {
      // program commands
      "list_printers",
      "print_thermal",
      // deep links: the links of this start
      "deep_link.get_current",
      // opener: web links in the default handler, a file in its folder
      "opener.open_url",
      "opener.reveal_item_in_dir",
      // process
      "process.exit",
      "process.restart",
      // updater: check, download, install, download-and-install
      "updater.check",
      "updater.download",
      "updater.install",
      "updater.download_and_install",
  };
}

Application::Application(HostConfig config, Bridge bridge,
                         std::vector<std::unique_ptr<Plugin>> plugins,
                         std::vector<SetupHook> setup_hooks, const webassets::AssetTable& assets)
    : config_(std::move(config)),
      bridge_(std::move(bridge)),
      plugins_(std::move(plugins)),
      setup_hooks_(std::move(setup_hooks)),
      assets_(assets) {}

std::vector<std::string> Application::plugin_names() const {
  std::vector<std::string> names;
  for (const auto& p : plugins_)
    names.emplace_back(p->name());
  return names;
}

Response Application::serve(std::string_view request_path) const {
  return host::serve(assets_, request_path, config_.content_security_policy);
}

CommandResult Application::invoke(std::string_view window_label, std::string_view command,
                                  const nlohmann::json& args, Shell& shell) const {
  return bridge_.invoke(window_label, command, args, shell);
}

// Plug-ins are set up first, so the set-up hooks see a shell the plug-ins have already prepared.
void Application::started(Shell& shell, const CommandLine& command_line) {
  for (auto& p : plugins_)
    p->setup(shell, config_, command_line);
  for (auto& hook : setup_hooks_)
    hook(shell, config_);
}

void Application::second_start(Shell& shell, const CommandLine& command_line) {
  for (auto& p : plugins_)
    p->second_start(shell, command_line);
}

AppBuilder AppBuilder::with_default_bridge() {
  AppBuilder b;
  // Only the label "main" gets a permission set, so Bridge::invoke refuses calls from any other
  // window label.
  b.bridge_.set_permissions("main", main_window_permissions());
  return b;
}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  // Facilities are searched in the order they were added, after the program's commands. A command
  // name in an earlier plug-in therefore hides the same name in a later one.
  bridge_.add_facility(plugin->commands());
  plugins_.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_hooks_.push_back(std::move(hook));
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandTable program_commands) {
  bridge_.set_program_commands(std::move(program_commands));
  return *this;
}

AppBuilder& AppBuilder::assets(const webassets::AssetTable& table) {
  assets_ = &table;
  return *this;
}

std::unique_ptr<Application> AppBuilder::build(HostConfig config) {
  // With no assets() call, the Application's reference points at this static empty table, which
  // lives as long as the program.
  static const webassets::AssetTable kEmpty{std::span<const webassets::Entry>{}};
  // The builder's bridge, plug-ins and hooks are moved into the application and left moved-from in
  // the builder.
  return std::make_unique<Application>(std::move(config), std::move(bridge_), std::move(plugins_),
                                       std::move(setup_hooks_), assets_ ? *assets_ : kEmpty);
}

int AppBuilder::run(HostConfig config, const CommandLine& command_line, const DevOptions& dev) {
  // The application exists only for the length of this call, and the backend's return value
  // becomes the exit status.
  auto app = build(std::move(config));
  return platform::run_application(*app, command_line, dev);
}

}  // namespace tulpor::host
