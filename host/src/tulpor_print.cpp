// tulpor-print: the desktop program's printing from the command line, with the same code.
//   tulpor-print list                                  one printer name a line
//   tulpor-print render --paper 58mm [--encoding CP1251] FILE|-   the ESC/POS bytes on standard
//                                                      output (UTF-8 unless told)
//   tulpor-print send --printer NAME --paper 80mm FILE|-   prints; status 1 and the error text
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.h"
#include "printers.h"
#include "printing.h"
#include "tulpor/escpos/receipt.h"

namespace {

using tulpor::escpos::ContentError;
using tulpor::escpos::ThermalContent;

// Printed on standard error with status 2 for any bad usage, after the specific error text when
// there is one.
constexpr const char* kUsage =
    "usage: tulpor-print list\n"
    "       tulpor-print render --paper WIDTH [--encoding UTF-8|CP1251|CP866] FILE\n"
    "       tulpor-print send --printer NAME --paper WIDTH FILE\n"
    "FILE is a ThermalContent JSON document; - reads standard input.\n";

// Each has_ flag records whether the option was given at all. main needs that to tell the commands
// apart: --printer is required for send and refused for render, and --encoding is refused for send
// even though encoding already defaults to UTF-8.
struct Options {
  std::string printer;
  std::string paper;
  std::string encoding = "UTF-8";
  std::string file;
  bool has_printer = false;
  bool has_paper = false;
  bool has_file = false;
  bool has_encoding = false;
};

// Flags and the one file argument after the command; an error text on bad usage.
std::variant<Options, std::string> parse_options(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // --printer and --paper share one branch, and the ternaries pick the target field. A repeated
    // flag simply overwrites the earlier value.
    if (a == "--printer" || a == "--paper") {
      // A flag given as the last argument is an error, rather than a read past the end of args.
      if (i + 1 >= args.size())
        return a + " needs a value";
      (a == "--printer" ? o.printer : o.paper) = args[++i];
      (a == "--printer" ? o.has_printer : o.has_paper) = true;
    } else if (a == "--encoding") {
      if (i + 1 >= args.size())
        return a + " needs a value";
      o.encoding = args[++i];
      o.has_encoding = true;
    } else if (!o.has_file && (a == "-" || a.rfind("--", 0) != 0)) {
      o.file = a;
      o.has_file = true;
    } else {
      return "unexpected argument: " + a;
    }
  }
  return o;
}

// The document from FILE or standard input; an error text when it cannot be read or parsed.
std::variant<ThermalContent, std::string> read_content(const std::string& file) {
  // The whole input is read into memory before parsing.
  std::ostringstream buffer;
  if (file == "-") {
    buffer << std::cin.rdbuf();
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in)
      return "cannot read " + file;
    buffer << in.rdbuf();
  }
  const std::string text = buffer.str();
  // Parsing with exceptions off returns a discarded value instead of throwing, so invalid JSON
  // becomes an error text.
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded())
    return file + ": not valid JSON";
  auto parsed = tulpor::escpos::parse_thermal_content(value);
  if (auto* error = std::get_if<ContentError>(&parsed))
    return tulpor::host::content_argument_error(*error);
  return std::get<ThermalContent>(std::move(parsed));
}

// Writes the text and a newline to standard error. Status 1 is for run-time failures, and callers
// pass 2 for usage errors.
int fail(const std::string& text, int status = 1) {
  std::cerr << text << '\n';
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  if (all.empty())
    return fail(kUsage, 2);
  const std::string command = all.front();
  // Options are parsed for every command before the command itself is checked, so a malformed flag
  // is reported even for list.
  auto options = parse_options({all.begin() + 1, all.end()});
  if (auto* error = std::get_if<std::string>(&options))
    return fail(*error + "\n" + kUsage, 2);
  const Options& o = std::get<Options>(options);

  if (command == "list") {
    if (o.has_file || o.has_paper || o.has_printer || o.has_encoding)
      return fail(kUsage, 2);
    for (const std::string& name : tulpor::host::platform::system_printers()->printer_names())
      std::cout << name << '\n';
    return 0;
  }
  const bool send = command == "send";
  // Usage rules: the command is render or send, FILE and --paper are both required, --printer is
  // given exactly when sending, and --encoding only when rendering. For example, "render --printer
  // X --paper 58mm f" fails because send (false) differs from has_printer (true).
  if ((command != "render" && !send) || !o.has_file || !o.has_paper || send != o.has_printer ||
      (send && o.has_encoding))
    return fail(kUsage, 2);
  // The encoding is resolved before the file is read, so an unknown name fails without consuming
  // standard input.
  const auto encoding = tulpor::escpos::encoding_named(o.encoding);
  if (!encoding)
    return fail("unknown encoding: " + o.encoding + "\n" + kUsage, 2);

  auto content = read_content(o.file);
  if (auto* error = std::get_if<std::string>(&content))
    return fail(*error);
  const ThermalContent& document = std::get<ThermalContent>(content);
  if (!send) {
    // The paper string is turned into a line width here; send instead passes the paper string
    // itself to print_thermal.
    const std::string bytes = tulpor::escpos::render_thermal_receipt(
        document, tulpor::escpos::line_width(o.paper), *encoding);
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    // Status 1 when writing or flushing standard output left the stream in a failed state.
    return std::cout ? 0 : 1;
  }
  auto printers = tulpor::host::platform::system_printers();
  // print_thermal returns an error text on failure and nothing on success.
  if (auto failure = tulpor::host::print_thermal(*printers, o.printer, document, o.paper))
    return fail(*failure);
  return 0;
}
