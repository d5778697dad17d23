#include <gtest/gtest.h>

#include "application.h"
#include "fake_shell.h"
#include "plugins.h"
#include "program_commands.h"

namespace tulpor::host {
namespace {

// The start-up order's pieces: plug-ins in order, then the set-up hook; a failing scheme
// registration does not stop anything.
TEST(Startup, PluginOrderAndSetupHook) {
  AppBuilder builder = AppBuilder::with_default_bridge();
  builder.plugin(single_instance_plugin({}))
      .plugin(std::make_unique<DeepLinkPlugin>())
      .plugin(opener_plugin())
      .plugin(updater_plugin())
      .plugin(process_plugin());
  std::vector<std::string> hook_calls;
  builder.setup([&](Shell& shell, const HostConfig& config) {
    for (const auto& s : config.deep_link_schemes) {
      hook_calls.push_back(s);
      (void)shell.register_url_scheme(s, config);  // errors ignored
    }
  });
  builder.invoke_handler(program_commands());
  auto app = builder.build(build_host_config(build_inputs()));
  EXPECT_EQ(app->plugin_names(), (std::vector<std::string>{"single-instance", "deep-link", "opener",
                                                           "updater", "process"}));

  testing::FakeShell shell;
  shell.register_error = "no permission";
  app->started(shell, {{}, "/"});
  EXPECT_EQ(hook_calls, std::vector<std::string>{"tulpor"});
  EXPECT_EQ(shell.registered, std::vector<std::string>{"tulpor"});
  // Still serving and answering after the failed registration.
  EXPECT_FALSE(app->invoke("main", "list_printers", nullptr, shell).ok);
  EXPECT_EQ(app->invoke("main", "deep_link.get_current", nullptr, shell).value, nullptr);
}

}  // namespace
}  // namespace tulpor::host
