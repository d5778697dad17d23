/*
 * Tests the host configuration and the guarded way it is built. build_host_config turns the build
 * inputs into fixed product values and rejects a malformed manifest URL, key, version or CSP with
 * ConfigError. configure runs the builder on a thread with a large stack and turns any failure,
 * including a thread that cannot be created, into status 101 and exactly one line on the error
 * stream.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host_config.h"
#include "platform/platform.h"
#include "startup.h"
#include "tulpor/build_settings.h"
#include "tulpor/webassets/csp.h"

namespace tulpor::host {
namespace {

// A key 152 characters long passes the check, where "short" fails on length.
const std::string kKey(152, 'A');

TEST(HostConfig, ValuesOfThePart) {
  const HostConfig c = build_host_config(
      {"0.1.1", "https://updates.tulpor.uz/download/latest.json", kKey, "default-src 'self'"});
  EXPECT_EQ(c.product_name, "Tulpor");
  EXPECT_EQ(c.version, "0.1.1");
  EXPECT_EQ(c.identifier, "uz.tulpor.desktop");
  EXPECT_TRUE(c.identifier.ends_with(".desktop"));
  EXPECT_EQ(c.main_window.label, "main");
  EXPECT_EQ(c.main_window.page, "index.html");
  EXPECT_EQ(c.main_window.title, "Tulpor — Klinika boshqaruvi");
  EXPECT_EQ(c.main_window.width, 1280);
  EXPECT_EQ(c.main_window.height, 800);
  EXPECT_EQ(c.main_window.min_width, 1024);
  EXPECT_EQ(c.main_window.min_height, 640);
  EXPECT_EQ(c.content_security_policy, "default-src 'self'");
  EXPECT_EQ(c.publisher, "Tulpor LLC");
  EXPECT_EQ(c.description, "Tulpor Care — klinika boshqaruvi (desktop)");
  EXPECT_EQ(c.package_name, "tulpor-desktop");
  EXPECT_EQ(c.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                               "icons/128x128@2x.png", "icons/icon.ico"}));
  EXPECT_EQ(c.deep_link_schemes, std::vector<std::string>{"tulpor"});
  // The single manifest URL becomes the only updater endpoint.
  EXPECT_EQ(c.updater.endpoints,
            std::vector<std::string>{"https://updates.tulpor.uz/download/latest.json"});
  EXPECT_EQ(c.updater.public_key, kKey);
}

TEST(HostConfig, ThisBuildsInputs) {
  const HostConfig c = build_host_config(build_inputs());
  EXPECT_EQ(c.version, "0.1.1");
  EXPECT_EQ(c.version, tulpor::build::kVersion);
  EXPECT_EQ(c.content_security_policy, webassets::build_content_security_policy());
  EXPECT_EQ(c.updater.endpoints.front(), tulpor::build::kUpdateManifestUrl);
}

// Rejected in order: http instead of https, a path other than /download/latest.json, no host, a
// wrong key length, a key of 152 characters that fail the character check, an empty version, and
// an empty CSP. An empty key is accepted by the valid inputs elsewhere.
TEST(HostConfig, MalformedSettingsFail) {
  const BuildInputs bad[] = {
      {"0.1.1", "http://updates.tulpor.uz/download/latest.json", "", "csp"},  // not https
      {"0.1.1", "https://updates.tulpor.uz/latest.json", "", "csp"},          // wrong path
      {"0.1.1", "https:///download/latest.json", "", "csp"},                  // no host
      {"0.1.1", "https://u.uz/download/latest.json", "short", "csp"},         // key length
      {"0.1.1", "https://u.uz/download/latest.json", std::string(152, '!'), "csp"},
      {"", "https://u.uz/download/latest.json", "", "csp"},
      {"0.1.1", "https://u.uz/download/latest.json", "", ""},
  };
  for (const auto& in : bad) {
    SCOPED_TRACE(std::string(in.update_manifest_url) + " / " + std::string(in.update_public_key));
    EXPECT_THROW(build_host_config(in), ConfigError);
  }
}

TEST(BigStack, RunsOnAThreadWithAtLeast8MiB) {
  std::size_t seen = 0;
  bool deep_ok = false;
  // The callback really uses 6 MiB of its own stack, so the test passes only if the thread got at
  // least kConfigThreadStack.
  const HostConfig c = build_config_on_big_stack([&] {
    seen = platform::current_thread_stack_size();
    // Use 6 MiB of this thread's stack for real.
    volatile char block[6u * 1024u * 1024u];
    block[0] = 1;
    block[sizeof(block) - 1] = 2;
    deep_ok = block[0] + block[sizeof(block) - 1] == 3;
    return build_host_config(build_inputs());
  });
  EXPECT_GE(seen, kConfigThreadStack);
  EXPECT_TRUE(deep_ok);
  EXPECT_EQ(c.product_name, "Tulpor");
}

TEST(BigStack, ThreadThatCannotBeCreated) {
  HostConfig out;
  std::ostringstream err;
  bool ran = false;
  // A stack request of 2^62 bytes cannot be satisfied, so the builder never runs and configure
  // reports status 101 with the fixed message.
  const int status = configure(
      [&] {
        ran = true;
        return HostConfig{};
      },
      out, err, static_cast<std::size_t>(1) << 62);
  EXPECT_FALSE(ran);
  EXPECT_EQ(status, 101);
  EXPECT_EQ(err.str(), "unable to create thread with 8MiB stack\n");
}

TEST(BigStack, BuildFailureExits101WithALine) {
  HostConfig out;
  std::ostringstream err;
  const int status = configure(
      [] {
        // The ftp scheme makes the builder throw; configure catches it instead of letting it
        // escape.
        return build_host_config({"0.1.1", "ftp://x/download/latest.json", "", "csp"});
      },
      out, err);
  EXPECT_EQ(status, 101);
  const std::string text = err.str();
  EXPECT_NE(text.find("konfiguratsiya"), std::string::npos) << text;
  // The first newline being the last character means the message is exactly one line.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "exactly one line";
}

TEST(BigStack, SuccessReturnsTheRecord) {
  HostConfig out;
  std::ostringstream err;
  // On success the status is 0, the record lands in out, and nothing is written to the error
  // stream.
  EXPECT_EQ(configure([] { return build_host_config(build_inputs()); }, out, err), 0);
  EXPECT_EQ(out.identifier, "uz.tulpor.desktop");
  EXPECT_TRUE(err.str().empty());
}

}  // namespace
}  // namespace tulpor::host
