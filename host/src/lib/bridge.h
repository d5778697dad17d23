#pragma once
// The command bridge between the page and the host (docs/desktop-bridge.md): the permission set of
// each window, the program's own dispatcher, the shell's facilities and the argument check that
// runs before any command.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell.h"

namespace tulpor::host {

enum class ArgType { String, Number, Boolean, Object, Array };
std::string_view arg_type_name(ArgType type);

struct ArgSpec {
  std::string name;  // camelCase, as the page sends it
  ArgType type = ArgType::String;
  bool required = true;  // an absent or null optional argument is allowed
};

// What a command answers: a JSON value, or an error value (for the program's commands a plain
// Uzbek string).
struct CommandResult {
  bool ok = true;
  nlohmann::json value;  // ok: the result (null for "nothing"); !ok: the error value

  static CommandResult success(nlohmann::json v = nullptr) { return {true, std::move(v)}; }
  static CommandResult failure(std::string message) { return {false, std::move(message)}; }
  // The reply the page's bridge script receives: {"ok":true,"value":…} / {"ok":false,"error":…}.
  nlohmann::json to_reply() const;
  // The reply as text for the page. Texts from outside the program (a spooler's error message
  // in the system's locale, a printer name) may not be valid UTF-8: each invalid sequence
  // becomes U+FFFD instead of failing the reply.
  std::string reply_text() const;
};

using CommandFn = std::function<CommandResult(const nlohmann::json& args, Shell& shell)>;

struct Command {
  std::string name;
  std::vector<ArgSpec> args;  // declared arguments, checked before `run`
  CommandFn run;
  // The command may wait on something slow outside the program (the print spooler): the shell
  // runs it on a worker thread and replies when it is done, so the window never waits. Such a
  // command may only call Shell::emit (which the shell delivers from its own thread).
  bool off_window_thread = false;
};

// A set of commands looked up by exact name (no case folding, no trimming).
class CommandTable {
 public:
  CommandTable& add(Command command);
  const Command* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

class PermissionSet {
 public:
  PermissionSet() = default;
  PermissionSet(std::initializer_list<std::string_view> names);
  PermissionSet& allow(std::string_view name);
  bool allows(std::string_view name) const;

 private:
  std::set<std::string, std::less<>> allowed_;
};

// The bridge's refusals (docs/desktop-bridge.md).
std::string not_permitted_error(std::string_view command);
std::string unknown_command_error(std::string_view command);
std::string argument_error(std::string_view command, std::string_view argument, ArgType expected);

// Checks `args` (a JSON object, or null for "no arguments") against the declared arguments;
// the bridge's argument error text when they do not fit.
std::optional<std::string> check_arguments(const Command& command, const nlohmann::json& args);

class Bridge {
 public:
  void set_permissions(std::string window_label, PermissionSet permissions);
  // The program's dispatcher (list_printers, print_thermal): offered every permitted call first.
  void set_program_commands(CommandTable table);
  // A facility of the shell (a plug-in's commands): offered calls the program did not handle.
  void add_facility(CommandTable table);

  // Permission check, exact-name dispatch, argument check, then the command. Never throws for a
  // command's own exceptions: they become an error reply.
  CommandResult invoke(std::string_view window_label, std::string_view command,
                       const nlohmann::json& args, Shell& shell) const;
  // True when the command that a call of `command` reaches (program or facility) is marked
  // off_window_thread.
  bool runs_off_window_thread(std::string_view command) const;

 private:
  std::map<std::string, PermissionSet, std::less<>> permissions_;
  CommandTable program_;
  std::vector<CommandTable> facilities_;
};

}  // namespace tulpor::host
