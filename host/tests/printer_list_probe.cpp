// One long-running process for the printing tests: for every line on standard input it lists the
// system's printers (one name a line) and ends the listing with a line holding ".".
#include <iostream>
#include <string>

#include "platform/platform.h"
#include "printers.h"

int main() {
  const auto printers = tulpor::host::platform::system_printers();
  std::string line;
  while (std::getline(std::cin, line)) {
    for (const std::string& name : printers->printer_names())
      std::cout << name << '\n';
    std::cout << ".\n" << std::flush;
  }
  return 0;
}
