/*
 * Tests the printing bridge commands end to end against a spooler held in memory. Each call builds
 * a fresh Bridge that allows only list_printers and print_thermal for the main window, installs
 * the commands over FakePrinters, and invokes one command with a FakeShell. Assertions read the
 * CommandResult and the jobs the fake spooler kept, so a refused command must leave jobs empty.
 */
#include "printing.h"

#include <gtest/gtest.h>

#include <chrono>

#include "bridge.h"
#include "fake_shell.h"
#include "tulpor/escpos/receipt.h"

namespace tulpor::host {
namespace {

using nlohmann::json;

// A spooler in memory: its printer list, and every job it was given.
class FakePrinters : public PrinterAccess {
 public:
  // Two names differ from XP-58 only by case or a trailing space, so only matching by exact name
  // lets the refusal cases below miss.
  std::vector<std::string> names{"XP-58", "Kassa_80", "xp-58 "};
  std::optional<std::string> refusal;
  std::vector<std::pair<std::string, std::string>> jobs;  // printer, bytes

  std::vector<std::string> printer_names() override { return names; }
  std::optional<std::string> print_raw(const std::string& name, std::string_view bytes,
                                       const std::string&) override {
    // A set refusal is handed back before the job is stored, so a refused print leaves jobs empty.
    if (refusal)
      return refusal;
    jobs.emplace_back(name, std::string(bytes));
    return std::nullopt;
  }
};

// A new Bridge and FakeShell per call carry no state between cases; the permissions grant both
// commands to the main window label.
CommandResult invoke(FakePrinters& printers, const char* command, const json& args) {
  Bridge bridge;
  bridge.set_permissions("main", {"list_printers", "print_thermal"});
  bridge.set_program_commands(printing_commands(printers));
  testing::FakeShell shell;
  return bridge.invoke("main", command, args, shell);
}

TEST(PrintingCommands, ListsThePrintersInTheSpoolersOrder) {
  FakePrinters printers;
  const CommandResult r = invoke(printers, "list_printers", nullptr);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value, json({"XP-58", "Kassa_80", "xp-58 "}));
}

// Each case fails before the spooler is reached. Causes are an unknown printer name (compared
// exactly, so case, a trailing space or an empty name all miss), a missing or non-string
// paperWidth, or a content field of the wrong type, whose message names its path, such as
// content.lines[0].text.
TEST(PrintingCommands, RefusalsPrintNothing) {
  const struct {
    const char* args;
    const char* error;
  } cases[] = {
      {R"({"printerName":"xp-58","content":{},"paperWidth":"58mm"})", "Printer topilmadi: xp-58"},
      {R"({"printerName":"XP-58 ","content":{},"paperWidth":"58mm"})", "Printer topilmadi: XP-58 "},
      {R"({"printerName":"","content":{},"paperWidth":"58mm"})", "Printer topilmadi: "},
      {R"({"printerName":"XP-58","content":{}})",
       "Buyruq print_thermal uchun argument noto'g'ri: paperWidth (string kutilgan)"},
      {R"({"printerName":"XP-58","content":{},"paperWidth":58})",
       "Buyruq print_thermal uchun argument noto'g'ri: paperWidth (string kutilgan)"},
      {R"({"printerName":"XP-58","content":{"total_uzs":"5"},"paperWidth":"58mm"})",
       "Buyruq print_thermal uchun argument noto'g'ri: content.total_uzs (number kutilgan)"},
      {R"({"printerName":"XP-58","content":{"lines":[{"bold":true}]},"paperWidth":"58mm"})",
       "Buyruq print_thermal uchun argument noto'g'ri: content.lines[0].text (string kutilgan)"},
      {R"({"printerName":"XP-58","content":{"items":[{"qty":2}]},"paperWidth":"58mm"})",
       "Buyruq print_thermal uchun argument noto'g'ri: content.items[0].name (string kutilgan)"},
  };
  for (const auto& c : cases) {
    FakePrinters printers;
    const CommandResult r = invoke(printers, "print_thermal", json::parse(c.args));
    EXPECT_FALSE(r.ok) << c.args;
    EXPECT_EQ(r.value, c.error) << c.args;
    EXPECT_TRUE(printers.jobs.empty()) << c.args;
  }
}

TEST(PrintingCommands, SendsTheRenderedStreamToTheExactName) {
  FakePrinters printers;
  // The qr field is left out of the expected content below, so rendering is shown to ignore it;
  // 80mm paper is expected to render at 48 columns.
  const json content = {{"header", "KLINIKA"}, {"total_uzs", 5}, {"qr", "ignored"}};
  const CommandResult r =
      invoke(printers, "print_thermal",
             {{"printerName", "Kassa_80"}, {"content", content}, {"paperWidth", "80mm"}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value, nullptr);
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0].first, "Kassa_80");
  escpos::ThermalContent expected;
  expected.header = "KLINIKA";
  expected.total_uzs = 5;
  EXPECT_EQ(printers.jobs[0].second, escpos::render_thermal_receipt(expected, 48));
}

TEST(PrintingCommands, ASpoolerRefusalIsReportedWithItsDescription) {
  FakePrinters printers;
  printers.refusal = "cupsCreateJob failed: not accepting jobs";
  const CommandResult r =
      invoke(printers, "print_thermal",
             {{"printerName", "XP-58"}, {"content", json::object()}, {"paperWidth", "58mm"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, "Chop etishda xato: cupsCreateJob failed: not accepting jobs");
}

// Document names are milliseconds since the epoch in decimal; a time before the epoch, such as -5
// ms, is expected to come out as 0.
TEST(DocumentName, MillisecondsSince1970) {
  using namespace std::chrono;
  EXPECT_EQ(document_name(system_clock::time_point(milliseconds(1767225600000))), "1767225600000");
  EXPECT_EQ(document_name(system_clock::time_point(milliseconds(0))), "0");
  EXPECT_EQ(document_name(system_clock::time_point(milliseconds(-5))), "0");
}

}  // namespace
}  // namespace tulpor::host
