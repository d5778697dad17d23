/*
 * Tests the command bridge between the page and the host. A fixture builds the real start-up
 * bridge with its plugins, swaps the two program commands for spies, and checks permissions,
 * argument validation, results and the plugins' commands in a single table. Standalone tests build
 * a bare Bridge with explicit permissions to cover permitted-but-unhandled names, the stock
 * program commands, thrown exceptions, reply shape, UTF-8 repair of reply text, and which commands
 * run off the window thread.
 */
#include "bridge.h"

#include <gtest/gtest.h>

#include "application.h"
#include "fake_shell.h"
#include "plugins.h"
#include "program_commands.h"

namespace tulpor::host {
namespace {

using nlohmann::json;
using testing::FakeShell;

// The smallest content object: an empty lines array, which is enough to pass the bridge's
// object-type check.
const json kContent = {{"lines", json::array()}};

// The real start-up's bridge, with spies in place of the two program commands.
class BridgeTest : public ::testing::Test {
 protected:
  // The config has an empty public key, so the updater commands refuse. The start's command line
  // carries a flag and a tulpor link, so deep_link.get_current has exactly one link to return.
  void SetUp() override {
    AppBuilder builder = AppBuilder::with_default_bridge();
    auto deep = std::make_unique<DeepLinkPlugin>();
    builder.plugin(single_instance_plugin({}))
        .plugin(std::move(deep))
        .plugin(opener_plugin())
        .plugin(updater_plugin())
        .plugin(process_plugin())
        .invoke_handler(program_commands(
            [this](const json&, Shell&) {
              // The first spy counts calls and returns one printer name. The second records each
              // argument object it receives.
              ++list_calls;
              return CommandResult::success(json::array({"XP-58"}));
            },
            [this](const json& args, Shell&) {
              print_calls.push_back(args);
              return CommandResult::success();
            }));
    HostConfig config = build_host_config(
        {"0.1.1", "https://u.example/download/latest.json", "", "default-src 'self'"});
    app = builder.build(config);
    // The command line is the argument list plus a working directory; only the tulpor link among
    // the arguments is kept as a deep link.
    app->started(shell, {{"--flag", "tulpor://auth-callback#access_token=a&refresh_token=b"}, "/"});
  }

  // Defaults to the "main" window, whose permissions cover the commands in the table; other labels
  // have none.
  CommandResult call(std::string_view command, const json& args, std::string_view window = "main") {
    return app->invoke(window, command, args, shell);
  }

  FakeShell shell;
  std::unique_ptr<Application> app;
  int list_calls = 0;
  std::vector<json> print_calls;
};

struct Case {
  const char* name;
  const char* command;
  json args;
  bool ok;
  // On success this is the expected value (null when the command returns none); on failure it is
  // the expected error text, since r.value holds either one.
  json expected;  // value or error
  int prints;     // print_thermal spy calls expected
};

TEST_F(BridgeTest, DispatchTable) {
  const json good_print = {{"printerName", "XP-58"}, {"content", kContent}, {"paperWidth", "58mm"}};
  const std::vector<Case> cases = {
      {"allowed program command", "list_printers", nullptr, true, json::array({"XP-58"}), 0},
      {"allowed with arguments", "print_thermal", good_print, true, nullptr, 1},
      {"extra arguments are ignored",
       "print_thermal",
       {{"printerName", "A"}, {"content", kContent}, {"paperWidth", "80mm"}, {"x", 1}},
       true,
       nullptr,
       1},
      {"print_thermal without paperWidth",
       "print_thermal",
       {{"printerName", "XP-58"}, {"content", kContent}},
       false,
       "Buyruq print_thermal uchun argument noto'g'ri: paperWidth (string kutilgan)",
       0},
      {"paperWidth of the wrong type",
       "print_thermal",
       {{"printerName", "XP-58"}, {"content", kContent}, {"paperWidth", 58}},
       false,
       "Buyruq print_thermal uchun argument noto'g'ri: paperWidth (string kutilgan)",
       0},
      {"content not an object",
       "print_thermal",
       {{"printerName", "XP-58"}, {"content", "text"}, {"paperWidth", "58mm"}},
       false,
       "Buyruq print_thermal uchun argument noto'g'ri: content (object kutilgan)",
       0},
      {"printerName null",
       "print_thermal",
       {{"printerName", nullptr}, {"content", kContent}, {"paperWidth", "58mm"}},
       false,
       "Buyruq print_thermal uchun argument noto'g'ri: printerName (string kutilgan)",
       0},
      {"no arguments at all", "print_thermal", nullptr, false,
       "Buyruq print_thermal uchun argument noto'g'ri: printerName (string kutilgan)", 0},
      {"arguments not an object", "print_thermal", json::array({1}), false,
       "Buyruq print_thermal uchun argument noto'g'ri: args (object kutilgan)", 0},
      {"not permitted", "fs.read_file", nullptr, false, "Buyruqqa ruxsat yo'q: fs.read_file", 0},
      {"names are exact (case)", "List_Printers", nullptr, false,
       "Buyruqqa ruxsat yo'q: List_Printers", 0},
      {"names are exact (space)", "list_printers ", nullptr, false,
       "Buyruqqa ruxsat yo'q: list_printers ", 0},
      {"deep links of this start", "deep_link.get_current", nullptr, true,
       json::array({"tulpor://auth-callback#access_token=a&refresh_token=b"}), 0},
      {"updater without an address or key refuses", "updater.check", nullptr, false,
       "Yangilanish sozlanmagan (manzil yoki kalit yo'q)", 0},
      {"download and install refuses", "updater.download_and_install", nullptr, false,
       "Yangilanish sozlanmagan (manzil yoki kalit yo'q)", 0},
      {"opener: web link", "opener.open_url", {{"url", "https://tulpor.uz"}}, true, nullptr, 0},
      {"opener: other schemes refused",
       "opener.open_url",
       {{"url", "file:///etc/passwd"}},
       false,
       "Bu manzilni ochib bo'lmaydi: file:///etc/passwd (faqat http, https, mailto, tel)",
       0},
      {"opener: url missing", "opener.open_url", json::object(), false,
       "Buyruq opener.open_url uchun argument noto'g'ri: url (string kutilgan)", 0},
      {"process.exit code of the wrong type",
       "process.exit",
       {{"code", "3"}},
       false,
       "Buyruq process.exit uchun argument noto'g'ri: code (number kutilgan)",
       0},
  };
  // The spy's call count only grows, so each case checks just its own prints as the difference
  // from the previous total. After case two the total is 1, and case three must raise it to 2.
  std::size_t prints_before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult r = call(c.command, c.args);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.value, c.expected);
    // Shows that a command failing argument validation never reaches the print spy.
    EXPECT_EQ(print_calls.size() - prints_before, static_cast<std::size_t>(c.prints));
    prints_before = print_calls.size();
  }
  // Only the https link reached the shell's opener; the file: URL was refused before any call to
  // it.
  EXPECT_EQ(shell.opened, std::vector<std::string>{"https://tulpor.uz"});
}

// Also checks that the failure reply carries ok false and the error text, with no value key.
TEST_F(BridgeTest, PrintThermalWithoutPaperWidthNeverRuns) {
  const CommandResult r = call("print_thermal", {{"printerName", "XP-58"}, {"content", kContent}});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(print_calls.empty());
  EXPECT_EQ(
      r.to_reply(),
      (json{{"ok", false},
            {"error",
             "Buyruq print_thermal uchun argument noto'g'ri: paperWidth (string kutilgan)"}}));
}

// An unknown window label gets the same not-permitted error as an unknown command, and the handler
// never runs.
TEST_F(BridgeTest, OtherWindowsHaveNoPermissions) {
  const CommandResult r = call("list_printers", nullptr, "other");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, "Buyruqqa ruxsat yo'q: list_printers");
  EXPECT_EQ(list_calls, 0);
}

// Without a code, process.exit exits with 0. The fake shell records both the exit code and the
// restart request.
TEST_F(BridgeTest, ProcessFacility) {
  EXPECT_TRUE(call("process.exit", {{"code", 3}}).ok);
  EXPECT_EQ(shell.exit_code, 3);
  EXPECT_TRUE(call("process.exit", nullptr).ok);
  EXPECT_EQ(shell.exit_code, 0);
  EXPECT_TRUE(call("process.restart", nullptr).ok);
  EXPECT_TRUE(shell.restarted);
}

// Permission alone is not enough: a permitted name that has no handler gives "unknown command"
// rather than "not permitted".
TEST(Bridge, PermittedButUnhandledIsUnknown) {
  Bridge bridge;
  bridge.set_permissions("main", {"list_printers", "shell.secret"});
  bridge.set_program_commands(program_commands());
  FakeShell shell;
  const CommandResult r = bridge.invoke("main", "shell.secret", nullptr, shell);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, "Noma'lum buyruq: shell.secret");
}

// program_commands() with no handlers refuses both commands with the same text, even when the
// print arguments are valid.
TEST(Bridge, RealProgramCommandsRefuseUntilPrintingLands) {
  Bridge bridge;
  bridge.set_permissions("main", main_window_permissions());
  bridge.set_program_commands(program_commands());
  FakeShell shell;
  const CommandResult list = bridge.invoke("main", "list_printers", nullptr, shell);
  EXPECT_FALSE(list.ok);
  EXPECT_EQ(list.value, "Printerlar bilan ishlash hali mavjud emas");
  const CommandResult print = bridge.invoke(
      "main", "print_thermal",
      {{"printerName", "XP-58"}, {"content", json::object()}, {"paperWidth", "58mm"}}, shell);
  EXPECT_FALSE(print.ok);
  EXPECT_EQ(print.value, "Printerlar bilan ishlash hali mavjud emas");
}

// An exception thrown by a handler becomes a failure whose text names the command and carries the
// exception's message.
TEST(Bridge, CommandExceptionsBecomeErrors) {
  Bridge bridge;
  bridge.set_permissions("main", {"boom"});
  CommandTable t;
  t.add({"boom", {}, [](const json&, Shell&) -> CommandResult { throw std::runtime_error("x"); }});
  bridge.set_program_commands(std::move(t));
  FakeShell shell;
  const CommandResult r = bridge.invoke("main", "boom", nullptr, shell);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, "Buyruq boom bajarilmadi: x");
}

// Success replies always have ok and value (null when there is none); failure replies have ok and
// error.
TEST(Bridge, ReplyShape) {
  EXPECT_EQ(CommandResult::success(json::array({1})).to_reply(),
            (json{{"ok", true}, {"value", {1}}}));
  EXPECT_EQ(CommandResult::success().to_reply(), (json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(CommandResult::failure("e").to_reply(), (json{{"ok", false}, {"error", "e"}}));
}

// A spooler's message in a legacy locale, or a queue name in Latin-1, must still reach the page:
// the reply text is valid UTF-8 with U+FFFD for each bad sequence, never an exception.
TEST(Bridge, ReplyTextIsValidUtf8WhateverTheErrorText) {
  // The expected texts list "error" before "ok" because nlohmann::json objects keep their keys
  // sorted. Each invalid byte, whether a stray Latin-1 byte like \xea or a cut-off lead byte like
  // \xd0, becomes the three bytes EF BF BD.
  const struct {
    const char* name;
    CommandResult result;
    std::string expected;
  } cases[] = {
      {"valid text is unchanged", CommandResult::failure("Printer topilmadi: Kassa_80 — oʻ"),
       R"({"error":"Printer topilmadi: Kassa_80 — oʻ","ok":false})"},
      {"a Latin-1 byte in a CUPS message",
       CommandResult::failure("Chop etishda xato: cupsCreateJob failed: Imprimante arr\xeat\xe9"
                              "e"),
       "{\"error\":\"Chop etishda xato: cupsCreateJob failed: Imprimante "
       "arr\xef\xbf\xbdt\xef\xbf\xbd"
       "e\",\"ok\":false}"},
      {"a cut-off sequence in a printer name", CommandResult::success(json::array({"Kassa\xd0"})),
       "{\"ok\":true,\"value\":[\"Kassa\xef\xbf\xbd\"]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.reply_text(), c.expected);
  }
}

// The spooler's two commands run off the window's thread; nothing else does.
TEST(Bridge, OnlyThePrintingCommandsRunOffTheWindowThread) {
  // No permissions are set here, because the answer depends only on the command name. It is an
  // exact, case-sensitive match against the two printing commands.
  Bridge bridge;
  bridge.set_program_commands(program_commands());
  CommandTable facility;
  facility.add(
      {"process.restart", {}, [](const json&, Shell&) { return CommandResult::success(); }});
  bridge.add_facility(std::move(facility));
  EXPECT_TRUE(bridge.runs_off_window_thread("list_printers"));
  EXPECT_TRUE(bridge.runs_off_window_thread("print_thermal"));
  EXPECT_FALSE(bridge.runs_off_window_thread("process.restart"));
  EXPECT_FALSE(bridge.runs_off_window_thread("List_printers"));
  EXPECT_FALSE(bridge.runs_off_window_thread("nope"));
}

}  // namespace
}  // namespace tulpor::host
