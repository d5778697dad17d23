/*
 * Runs the configuration builder on a large-stack thread and turns any failure into exit code 101
 * with one line on err.
 */
#include "startup.h"

#include <exception>
#include <iostream>
#include <string_view>

#include "application.h"
#include "dev_options.h"
#include "plugins.h"
#include "program_commands.h"
#include "tulpor/build_settings.h"

namespace tulpor::host {

int configure(const std::function<HostConfig()>& build, HostConfig& out, std::ostream& err,
              std::size_t stack_bytes) {
  try {
    out = build_config_on_big_stack(build, stack_bytes);
    return 0;
  } catch (const ThreadError& e) {
    err << e.what() << std::endl;
    return 101;
  } catch (const std::exception& e) {
    err << "Tulpor: host konfiguratsiyasini yaratib bo'lmadi (failed to create the host "
           "configuration): "
        << e.what() << std::endl;
    return 101;
  }
}

}  // namespace tulpor::host
