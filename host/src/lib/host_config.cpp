#include "host_config.h"

#include <exception>
#include <optional>

#include "platform/platform.h"
#include "tulpor/build_settings.h"
#include "tulpor/webassets/csp.h"

namespace tulpor::host {

namespace {

bool is_base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

void check_updater(const UpdaterConfig& updater) {
  if (updater.endpoints.size() != 1)
    throw ConfigError("updater: exactly one endpoint expected");
  const std::string& url = updater.endpoints.front();
  constexpr std::string_view kHttps = "https://";
  constexpr std::string_view kPath = "/download/latest.json";
  if (!url.starts_with(kHttps) || url.size() <= kHttps.size() + kPath.size() ||
      !url.ends_with(kPath) || url.find('/', kHttps.size()) != url.size() - kPath.size()) {
    throw ConfigError("updater: endpoint must be https://<host>/download/latest.json, got \"" +
                      url + "\"");
  }
  const std::string& key = updater.public_key;
  if (key.empty())
    return;  // no key in this build: every update is refused
  if (key.size() != 152)
    throw ConfigError("updater: public key must be 152 Base64 characters");
  for (char c : key) {
    if (!is_base64_char(c))
      throw ConfigError("updater: public key is not Base64 text");
  }
}

}  // namespace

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

HostConfig build_config_on_big_stack(const std::function<HostConfig()>& build,
                                     std::size_t stack_bytes) {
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
