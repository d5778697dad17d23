/*
 * Implements the page-to-host command bridge. invoke first checks the window's permission set,
 * then looks the name up in the program's table and then in each facility in turn, then checks the
 * declared arguments, then runs the command. Every refusal or thrown exception becomes a failure
 * result with an Uzbek error text. CommandResult turns that outcome into the JSON reply the page
 * receives.
 */
#include "bridge.h"

#include <exception>

namespace tulpor::host {

std::string_view arg_type_name(ArgType type) {
  switch (type) {
    case ArgType::String:
      return "string";
    case ArgType::Number:
      return "number";
    case ArgType::Boolean:
      return "boolean";
    case ArgType::Object:
      return "object";
    case ArgType::Array:
      return "array";
  }
  return "?";
}

nlohmann::json CommandResult::to_reply() const {
  // For example, failure("x") gives {"ok":false,"error":"x"}, and success(5) gives
  // {"ok":true,"value":5}.
  if (ok)
    return {{"ok", true}, {"value", value}};
  return {{"ok", false}, {"error", value}};
}

std::string CommandResult::reply_text() const {
  // -1 gives compact output. The replace handler turns invalid UTF-8 into U+FFFD instead of
  // throwing.
  return to_reply().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

CommandTable& CommandTable::add(Command command) {
  // The name is copied before the command is moved. Adding a second command with the same name
  // replaces the first.
  std::string name = command.name;
  commands_.insert_or_assign(std::move(name), std::move(command));
  return *this;
}

const Command* CommandTable::find(std::string_view name) const {
  // The transparent comparator looks up a string_view without building a std::string.
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  // Names come back in the map's sorted byte order, not in the order they were added.
  std::vector<std::string> out;
  for (const auto& [name, command] : commands_)
    out.push_back(name);
  return out;
}

PermissionSet::PermissionSet(std::initializer_list<std::string_view> names) {
  for (auto n : names)
    allow(n);
}

PermissionSet& PermissionSet::allow(std::string_view name) {
  allowed_.emplace(name);
  return *this;
}

bool PermissionSet::allows(std::string_view name) const {
  return allowed_.contains(name);
}

std::string not_permitted_error(std::string_view command) {
  return "Buyruqqa ruxsat yo'q: " + std::string(command);
}

std::string unknown_command_error(std::string_view command) {
  return "Noma'lum buyruq: " + std::string(command);
}

std::string argument_error(std::string_view command, std::string_view argument, ArgType expected) {
  return "Buyruq " + std::string(command) + " uchun argument noto'g'ri: " + std::string(argument) +
         " (" + std::string(arg_type_name(expected)) + " kutilgan)";
}

namespace {

bool has_type(const nlohmann::json& v, ArgType type) {
  switch (type) {
    case ArgType::String:
      return v.is_string();
    case ArgType::Number:
      return v.is_number();
    case ArgType::Boolean:
      return v.is_boolean();
    case ArgType::Object:
      return v.is_object();
    case ArgType::Array:
      return v.is_array();
  }
  return false;
}

}  // namespace

std::optional<std::string> check_arguments(const Command& command, const nlohmann::json& args) {
  // Null means "no arguments". Any other non-object, such as an array, fails, naming "args" with
  // object expected.
  if (!args.is_null() && !args.is_object()) {
    return argument_error(command.name, "args", ArgType::Object);
  }
  for (const ArgSpec& spec : command.args) {
    // A null value counts as absent. An optional null is skipped, and a required null fails like a
    // missing one.
    const bool present =
        args.is_object() && args.contains(spec.name) && !args.at(spec.name).is_null();
    if (!present) {
      if (spec.required)
        return argument_error(command.name, spec.name, spec.type);
      continue;
    }
    // Only declared names are checked, and extra keys are ignored. The first failing spec, in
    // declaration order, decides the error.
    if (!has_type(args.at(spec.name), spec.type)) {
      return argument_error(command.name, spec.name, spec.type);
    }
  }
  return std::nullopt;
}

void Bridge::set_permissions(std::string window_label, PermissionSet permissions) {
  permissions_.insert_or_assign(std::move(window_label), std::move(permissions));
}

bool Bridge::runs_off_window_thread(std::string_view command) const {
  // This is the same lookup order as invoke: program first, then facilities in the order added.
  const Command* found = program_.find(command);
  for (auto it = facilities_.begin(); found == nullptr && it != facilities_.end(); ++it)
    found = it->find(command);
  return found != nullptr && found->off_window_thread;
}

void Bridge::set_program_commands(CommandTable table) {
  program_ = std::move(table);
}

void Bridge::add_facility(CommandTable table) {
  facilities_.push_back(std::move(table));
}

CommandResult Bridge::invoke(std::string_view window_label, std::string_view command,
                             const nlohmann::json& args, Shell& shell) const {
  auto perms = permissions_.find(window_label);
  // The permission check comes before the lookup, so an unpermitted name reports "not permitted"
  // even when no such command exists.
  if (perms == permissions_.end() || !perms->second.allows(command)) {
    return CommandResult::failure(not_permitted_error(command));
  }
  const Command* found = program_.find(command);
  for (auto it = facilities_.begin(); found == nullptr && it != facilities_.end(); ++it) {
    found = it->find(command);
  }
  if (found == nullptr)
    return CommandResult::failure(unknown_command_error(command));

  if (auto error = check_arguments(*found, args))
    return CommandResult::failure(*error);
  // Commands always receive an object, never null.
  const nlohmann::json& given = args.is_null() ? nlohmann::json::object() : args;
  try {
    return found->run(given, shell);
  } catch (const std::exception& e) {
    return CommandResult::failure("Buyruq " + std::string(command) + " bajarilmadi: " + e.what());
  }
}

}  // namespace tulpor::host
