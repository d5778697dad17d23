/*
 * Tests read_dev_options against an injected getenv-style lookup, so each case controls the
 * environment exactly. It covers the defaults, the on/off flags, normalisation of the start path,
 * and empty values counting as unset.
 */
#include "dev_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tulpor::host {
namespace {

DevOptions read(std::map<std::string, std::string> env) {
  // Returns nullptr for unset names, as getenv does. The returned pointer stays valid because env
  // outlives the call.
  return read_dev_options([&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(DevOptions, OffByDefault) {
  const DevOptions o = read({});
  EXPECT_FALSE(o.console_log);
  EXPECT_FALSE(o.host_log);
  EXPECT_FALSE(o.start_path.has_value());
  EXPECT_FALSE(o.run_script.has_value());
}

TEST(DevOptions, FromTheEnvironment) {
  const DevOptions o = read({{"TULPOR_DESKTOP_CONSOLE_LOG", "1"},
                             {"TULPOR_DESKTOP_LOG", "1"},
                             {"TULPOR_DESKTOP_START_PATH", "/reception"}});
  EXPECT_TRUE(o.console_log);
  EXPECT_TRUE(o.host_log);
  EXPECT_EQ(o.start_path, "/reception");
  // A start path without a leading slash gets one added; a flag set to "0" is off, and empty
  // strings count as unset.
  EXPECT_EQ(read({{"TULPOR_DESKTOP_START_PATH", "login"}}).start_path, "/login");
  EXPECT_FALSE(read({{"TULPOR_DESKTOP_LOG", "0"}}).host_log);
  EXPECT_FALSE(read({{"TULPOR_DESKTOP_START_PATH", ""}}).start_path.has_value());
  EXPECT_EQ(read({{"TULPOR_DESKTOP_RUN_SCRIPT", "/tmp/t.js"}}).run_script, "/tmp/t.js");
  EXPECT_FALSE(read({{"TULPOR_DESKTOP_RUN_SCRIPT", ""}}).run_script.has_value());
}

}  // namespace
}  // namespace tulpor::host
