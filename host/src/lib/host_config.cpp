/*
 * Builds the host's configuration record from build-time inputs, checks it, and lets a JSON update
 * source override the updater settings. build_host_config fills the fixed product fields and
 * copies the version, CSP and updater inputs. It then rejects an empty version or CSP and passes
 * the updater to check_updater with https only. apply_update_source overwrites the endpoint and
 * key from a JSON object and runs the same check, with http also allowed.
 * build_config_on_big_stack runs any builder on a thread with a chosen stack size and carries its
 * result or exception back to the calling thread.
 */
#include "host_config.h"

#include <exception>
#include <optional>

#include "platform/platform.h"
#include "tulpor/build_settings.h"
#include "tulpor/webassets/csp.h"

namespace tulpor::host {

namespace {

// Accepts the standard Base64 alphabet plus '=' at any position; padding placement is not checked,
// so only this character set and the length test in check_updater constrain the key.
bool is_base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

constexpr std::string_view kManifestPath = "/download/latest.json";

bool is_manifest_url(std::string_view url, std::string_view scheme) {
  return url.starts_with(scheme) && url.size() > scheme.size() + kManifestPath.size() &&
         url.ends_with(kManifestPath) &&
         url.find('/', scheme.size()) == url.size() - kManifestPath.size();
}

// Requires exactly one endpoint; http passes only when allow_http is set, which
// apply_update_source does and build_host_config does not. A non-empty key must then be exactly
// 152 characters, all from the Base64 set.
void check_updater(const UpdaterConfig& updater, bool allow_http = false) {
  if (updater.endpoints.size() != 1)
    throw ConfigError("updater: exactly one endpoint expected");
  const std::string& url = updater.endpoints.front();
  if (!is_manifest_url(url, "https://") && !(allow_http && is_manifest_url(url, "http://"))) {
    throw ConfigError(std::string("updater: endpoint must be ") +
                      (allow_http ? "http(s)" : "https") +
                      "://<host>/download/latest.json, got \"" + url + "\"");
  }
  const std::string& key = updater.public_key;
  if (key.empty())
    return;  // no key in this build: every update is refused
  // Length is tested before the characters, so a 151-character key is reported as a length error
  // even if it also holds non-Base64 characters.
  if (key.size() != 152)
    throw ConfigError("updater: public key must be 152 Base64 characters");
  for (char c : key) {
    if (!is_base64_char(c))
      throw ConfigError("updater: public key is not Base64 text");
  }
}

}  // namespace

// base is taken by value and returned changed, so the caller's settings are untouched when this
// throws. Both fields are type-checked before either is applied, and absent fields keep base's
// values: an object holding only public_key keeps the build's endpoint. An empty public_key string
// is accepted and empties the key.
UpdaterConfig apply_update_source(UpdaterConfig base, const nlohmann::json& source) {
  if (!source.is_object())
    throw ConfigError("update source: a JSON object expected");
  for (const char* field : {"manifest_url", "public_key"}) {
    if (source.contains(field) && !source[field].is_string())
      throw ConfigError(std::string("update source: ") + field + " must be text");
  }
  if (source.contains("manifest_url"))
    base.endpoints = {source["manifest_url"].get<std::string>()};
  if (source.contains("public_key"))
    base.public_key = source["public_key"].get<std::string>();
  check_updater(base, true);
  return base;
}

// The inputs are string_views and are copied into owned strings before any check runs; any failed
// check throws ConfigError, so no half-checked record is returned.
HostConfig build_host_config(const BuildInputs& in) {
  HostConfig c;
  c.product_name = "Tulpor";
  c.version = std::string(in.version);
  c.identifier = "uz.tulpor.desktop";
  c.main_window = {"main", "index.html", "Tulpor — Klinika boshqaruvi", 1280, 800, 1024, 640};
  c.content_security_policy = std::string(in.content_security_policy);
  c.publisher = "Tulpor LLC";
  c.description = "Tulpor Care — klinika boshqaruvi (desktop)";
  c.package_name = "tulpor-desktop";
  c.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.ico"};
  c.deep_link_schemes = {"tulpor"};
  c.updater.endpoints = {std::string(in.update_manifest_url)};
  c.updater.public_key = std::string(in.update_public_key);

  if (c.version.empty())
    throw ConfigError("version is empty");
  if (c.content_security_policy.empty())
    throw ConfigError("content security policy is empty");
  check_updater(c.updater);
  return c;
}

BuildInputs build_inputs() {
  return {tulpor::build::kVersion, tulpor::build::kUpdateManifestUrl,
          tulpor::build::kUpdatePublicKey, tulpor::webassets::build_content_security_policy()};
}

// build runs inside the callable given to run_on_big_stack. Its exception is caught there and
// stored, so it crosses back to this thread instead of leaving the thread function. Checks run in
// order: a thread that never ran gives ThreadError, then a stored exception is rethrown unchanged,
// then an empty result without an error becomes ConfigError.
HostConfig build_config_on_big_stack(const std::function<HostConfig()>& build,
                                     std::size_t stack_bytes) {
  // Empty until build returns, which tells a completed build apart from one that never assigned.
  std::optional<HostConfig> result;
  std::exception_ptr error;
  const bool ran = platform::run_on_big_stack(stack_bytes, [&] {
    try {
      result = build();
    } catch (...) {
      error = std::current_exception();
    }
  });
  if (!ran)
    throw ThreadError(std::string(kThreadErrorText));
  if (error)
    std::rethrow_exception(error);
  if (!result)
    throw ConfigError("configuration thread produced no record");
  return std::move(*result);
}

}  // namespace tulpor::host
