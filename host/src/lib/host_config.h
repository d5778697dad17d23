#pragma once
// The host configuration: one immutable record, built once at start-up.

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::host {

struct WindowConfig {
  std::string label;  // "main"
  std::string page;   // "index.html"
  std::string title;  // "Tulpor — Klinika boshqaruvi"
  int width = 0;      // logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // one https manifest address ending in /download/latest.json
  std::string public_key;  // minisign public key, 152 Base64 characters (empty: updates off)
};

struct HostConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain, ends in ".desktop"; names the single-instance objects
  WindowConfig main_window;
  std::string content_security_policy;  // of the entry page
  std::string publisher;
  std::string description;
  std::string package_name;
  std::vector<std::string> icons;
  std::vector<std::string> deep_link_schemes;
  UpdaterConfig updater;
};

// The build-time inputs of the record (normally tulpor/build_settings.h and the CSP builder).
struct BuildInputs {
  std::string_view version;
  std::string_view update_manifest_url;
  std::string_view update_public_key;
  std::string_view content_security_policy;
};

// Building the record failed (a build setting is malformed).
class ConfigError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The configuration thread could not be created.
class ThreadError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kConfigThreadStack = 8u * 1024u * 1024u;
inline constexpr std::string_view kThreadErrorText = "unable to create thread with 8MiB stack";

// The clinic's own update source, a JSON object {"manifest_url", "public_key"} (both optional),
// over the build's settings: desktops on a network without the internet update from the
// clinic's server. The address may be http here (the server on the clinic's own network; the
// package signature is what is trusted); it must end in /download/latest.json. Throws
// ConfigError.
UpdaterConfig apply_update_source(UpdaterConfig base, const nlohmann::json& source);

// Assembles and checks the record; throws ConfigError.
HostConfig build_host_config(const BuildInputs& inputs);

// The inputs of this build.
BuildInputs build_inputs();

// Runs `build` on a separate thread with an 8 MiB stack (or `stack_bytes`) and waits for it.
// Throws ThreadError when the thread cannot be created; rethrows what `build` threw.
HostConfig build_config_on_big_stack(const std::function<HostConfig()>& build,
                                     std::size_t stack_bytes = kConfigThreadStack);

}  // namespace tulpor::host
