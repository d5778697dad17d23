#pragma once
// The program's own dispatcher: `list_printers` and `print_thermal`.

#include <string_view>
#include <vector>

#include "bridge.h"

namespace tulpor::host {

// Until printing lands (a later task) both commands refuse with this text; never a false success.
inline constexpr std::string_view kPrintingUnavailable =
    "Printerlar bilan ishlash hali mavjud emas";

// Declared arguments of print_thermal: printerName string, content object, paperWidth string.
std::vector<ArgSpec> print_thermal_arguments();

// The table of the two commands; the implementations can be replaced (the tests pass spies).
CommandTable program_commands(CommandFn list_printers = {}, CommandFn print_thermal = {});

}  // namespace tulpor::host
