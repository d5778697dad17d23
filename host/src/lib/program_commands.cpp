#include "program_commands.h"

#include <string>

namespace tulpor::host {

std::vector<ArgSpec> print_thermal_arguments() {
  return {{"printerName", ArgType::String},
          {"content", ArgType::Object},
          {"paperWidth", ArgType::String}};
}

CommandTable program_commands(CommandFn list_printers, CommandFn print_thermal) {
  const CommandFn unavailable = [](const nlohmann::json&, Shell&) {
    return CommandResult::failure(std::string(kPrintingUnavailable));
  };
  CommandTable t;
  // Both talk to the print spooler, which may be slow or absent: off the window's thread.
  t.add({"list_printers", {}, list_printers ? std::move(list_printers) : unavailable, true});
  t.add({"print_thermal", print_thermal_arguments(),
         print_thermal ? std::move(print_thermal) : unavailable, true});
  return t;
}

}  // namespace tulpor::host
