/*
 * Connects the printing commands to a PrinterAccess. print_thermal renders the receipt to bytes,
 * checks the printer name against the spooler's list, and submits one raw job titled with the
 * current time in milliseconds. printing_commands builds its table through program_commands, so
 * both commands keep the argument declarations and off-thread flag set there. Parse errors in the
 * content are turned into the bridge's argument-error text.
 */
#include "printing.h"

#include <algorithm>
#include <variant>

#include "program_commands.h"
#include "tulpor/escpos/receipt.h"

namespace tulpor::host {

std::string document_name(std::chrono::system_clock::time_point now) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // A time before the epoch gives a negative count, and every such count becomes "0": -5 ms gives
  // "0", while 1500 ms gives "1500".
  return ms < 0 ? "0" : std::to_string(ms);
}

std::optional<std::string> print_thermal(PrinterAccess& printers, const std::string& printer_name,
                                         const escpos::ThermalContent& content,
                                         const std::string& paper_width) {
  const std::string bytes =
      escpos::render_thermal_receipt(content, escpos::line_width(paper_width));
  const std::vector<std::string> names = printers.printer_names();
  // The match is exact and case-sensitive. An empty list from a spooler that cannot be asked
  // therefore also yields the not-found text.
  if (std::find(names.begin(), names.end(), printer_name) == names.end())
    return std::string(kPrinterNotFound) + printer_name;
  if (auto failure =
          printers.print_raw(printer_name, bytes, document_name(std::chrono::system_clock::now())))
    return std::string(kPrintFailed) + *failure;
  return std::nullopt;
}

std::string content_argument_error(const escpos::ContentError& error) {
  // Object is the fallback for any expected type other than the four named below.
  ArgType type = ArgType::Object;
  if (error.expected == "string")
    type = ArgType::String;
  else if (error.expected == "number")
    type = ArgType::Number;
  else if (error.expected == "boolean")
    type = ArgType::Boolean;
  else if (error.expected == "array")
    type = ArgType::Array;
  // An empty path means the content value itself is wrong. Otherwise a path such as "items.0"
  // becomes "content.items.0".
  const std::string argument = error.path.empty() ? "content" : "content." + error.path;
  return argument_error("print_thermal", argument, type);
}

CommandTable printing_commands(PrinterAccess& printers) {
  return program_commands(
      [&printers](const nlohmann::json&, Shell&) {
        // The names go back as a JSON array, in the spooler's order.
        return CommandResult::success(printers.printer_names());
      },
      [&printers](const nlohmann::json& args, Shell&) {
        auto parsed = escpos::parse_thermal_content(args.at("content"));
        // A parse failure stops here, before any printer is asked.
        if (auto* error = std::get_if<escpos::ContentError>(&parsed))
          return CommandResult::failure(content_argument_error(*error));
        if (auto failure = print_thermal(printers, args.at("printerName").get<std::string>(),
                                         std::get<escpos::ThermalContent>(parsed),
                                         args.at("paperWidth").get<std::string>()))
          return CommandResult::failure(std::move(*failure));
        return CommandResult::success();
      });
}

}  // namespace tulpor::host
