#pragma once
// The program's two printing commands over a PrinterAccess: `list_printers` and `print_thermal`.

#include <chrono>
#include <optional>
#include <string>

#include "bridge.h"
#include "printers.h"
#include "tulpor/escpos/thermal_content.h"

namespace tulpor::host {

inline constexpr std::string_view kPrinterNotFound = "Printer topilmadi: ";
inline constexpr std::string_view kPrintFailed = "Chop etishda xato: ";

// A job's document name: milliseconds since 1970 in decimal, "0" before 1970.
std::string document_name(std::chrono::system_clock::time_point now);

// Renders `content` for `paper_width`, finds `printer_name` exactly among the spooler's printers
// and sends one raw job. The failure text the page receives, or nothing on success.
std::optional<std::string> print_thermal(PrinterAccess& printers, const std::string& printer_name,
                                         const escpos::ThermalContent& content,
                                         const std::string& paper_width);

// The bridge's refusal of a content that breaks the document's types.
std::string content_argument_error(const escpos::ContentError& error);

// The dispatcher of both commands on `printers` (which must outlive the table).
CommandTable printing_commands(PrinterAccess& printers);

}  // namespace tulpor::host
