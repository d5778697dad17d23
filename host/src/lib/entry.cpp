// The program's entry point. Separate from startup.cpp so the
// tests link the core without the real asset table.
#include <exception>
#include <iostream>
#include <string_view>

#include "application.h"
#include "dev_options.h"
#include "http_fetch.h"
#include "platform/platform.h"
#include "plugins.h"
#include "printing.h"
#include "startup.h"
#include "tulpor/build_settings.h"

namespace tulpor::host {

int run_main(int argc, char** argv) {
  CommandLine command_line;
  for (int i = 1; i < argc; ++i)
    command_line.args.emplace_back(argv[i]);
  for (const auto& arg : command_line.args) {
    if (arg == "--version") {
      std::cout << tulpor::build::kVersion << std::endl;
      return 0;
    }
  }

  try {
    const DevOptions dev = read_dev_options();
    set_host_log(dev.host_log);

    // 1. The application builder with the shell's default bridge (window "main" permissions).
    AppBuilder builder = AppBuilder::with_default_bridge();

    // 2. Plug-ins, in this order. A second start hands its arguments to the deep-link plug-in,
    //    then window "main" is restored and focused.
    auto deep_links = std::make_unique<DeepLinkPlugin>();
    DeepLinkPlugin* deep_link_plugin = deep_links.get();
    builder
        .plugin(single_instance_plugin([deep_link_plugin](Shell& shell, const CommandLine& cl) {
          deep_link_plugin->handle_arguments(shell, cl.args);
          shell.present_window("main");
        }))
        .plugin(std::move(deep_links))
        .plugin(opener_plugin())
        .plugin(updater_plugin([](const HostConfig& config) {
          return std::make_unique<Updater>(
              updater_settings(config, platform::program_file(), platform::user_cache_dir(),
                               update_source_file()),
              http_get, platform::install_system_package);
        }))
        .plugin(process_plugin());

    // 3. Set-up hook: register every deep-link scheme for the current user; failures ignored.
    builder.setup([](Shell& shell, const HostConfig& config) {
      for (const auto& scheme : config.deep_link_schemes) {
        if (auto error = shell.register_url_scheme(scheme, config)) {
          host_log("scheme-registration-failed: " + scheme + ": " + *error);
        } else {
          host_log("scheme-registered: " + scheme);
        }
      }
    });

    // 4. The program's command dispatcher.
    //    The printer access lives as long as the application runs.
    const std::unique_ptr<PrinterAccess> printers = platform::system_printers();
    builder.invoke_handler(printing_commands(*printers));
    builder.assets(webassets::embedded());

    // 5. The configuration, built on its own 8 MiB thread.
    HostConfig config;
    if (int status = configure([] { return build_host_config(build_inputs()); }, config, std::cerr);
        status != 0) {
      return status;
    }

    // 6. Run.
    return builder.run(std::move(config), command_line, dev);
  } catch (const std::exception& e) {
    std::cerr << kStartErrorPrefix << ": " << e.what() << std::endl;
    return 1;
  }
}

}  // namespace tulpor::host
