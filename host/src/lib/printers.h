#pragma once
// What printing needs from the operating system's spooler. One implementation per platform
// (platform::system_printers()); the tests and the command-line tool use the same seam.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::host {

class PrinterAccess {
 public:
  virtual ~PrinterAccess() = default;
  // The spooler's printer names in its own order; empty when it cannot be asked.
  virtual std::vector<std::string> printer_names() = 0;
  // One raw job holding `bytes` for the printer `name`, titled `document_name`. A description of
  // the failure (naming the spooler call that failed) when the spooler refuses it.
  virtual std::optional<std::string> print_raw(const std::string& name, std::string_view bytes,
                                               const std::string& document_name) = 0;
};

}  // namespace tulpor::host
