/*
 * Stands in for the platform shell in tests. Each override stores its arguments in a public vector
 * or field for later assertions. The calls log keeps the order of emit, present and register
 * requests only. Tests set has_window and register_error beforehand to choose what present_window
 * and register_url_scheme answer.
 */
#pragma once
// A Shell that records what the core asked of it.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell.h"

namespace tulpor::host::testing {

class FakeShell : public Shell {
 public:
  std::vector<std::pair<std::string, nlohmann::json>> events;
  std::vector<std::string> presented, opened, revealed, registered;
  std::vector<std::string> calls;  // every call, in order
  std::optional<int> exit_code;
  bool restarted = false;
  std::optional<std::string> register_error;
  bool has_window = true;

  void emit(std::string_view event, const nlohmann::json& payload) override {
    calls.push_back("emit " + std::string(event));
    events.emplace_back(std::string(event), payload);
  }
  bool present_window(std::string_view label) override {
    calls.push_back("present " + std::string(label));
    presented.emplace_back(label);
    return has_window;
  }
  // Records the address and reports success by returning no error text; reveal_item_in_dir does
  // the same.
  std::optional<std::string> open_uri(const std::string& uri) override {
    opened.push_back(uri);
    return std::nullopt;
  }
  std::optional<std::string> reveal_item_in_dir(const std::string& path) override {
    revealed.push_back(path);
    return std::nullopt;
  }
  void exit(int code) override { exit_code = code; }
  void restart() override { restarted = true; }
  std::optional<std::string> register_url_scheme(std::string_view scheme,
                                                 const HostConfig&) override {
    calls.push_back("register " + std::string(scheme));
    registered.emplace_back(scheme);
    // Set register_error before the call to make registration fail with that text; left empty,
    // registration succeeds.
    return register_error;
  }
};

}  // namespace tulpor::host::testing
