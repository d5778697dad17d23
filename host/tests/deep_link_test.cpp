/*
 * Tests deep-link handling. These cases pick out which command-line arguments are scheme links and
 * filter arguments in order. They also check the event payload shape and how a second start of the
 * program forwards its links to the page before bringing the main window forward.
 */
#include "deep_link.h"

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "plugins.h"

namespace tulpor::host {
namespace {

TEST(DeepLink, WhichArgumentsAreLinks) {
  struct Case {
    const char* arg;
    bool link;
  };
  // A link is the scheme in any case, then ':', then at least one more character. Names that only
  // share a prefix or suffix with the scheme, and paths that merely contain the scheme, are not
  // links.
  const Case cases[] = {
      {"tulpor://auth-callback#access_token=a&refresh_token=b", true},
      {"tulpor://auth-callback?access_token=a", true},  // the page decides what to do with it
      {"TULPOR://x", true},                             // schemes ignore case
      {"tulpor:x", true},
      {"tulpor:", false},
      {"tulpor", false},
      {"tulporx://a", false},
      {"xtulpor://a", false},
      {"https://tulpor.uz", false},
      {"--version", false},
      {"/home/u/tulpor://x", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(is_scheme_url(c.arg, "tulpor"), c.link);
  }
}

TEST(DeepLink, FilterKeepsOrder) {
  const std::vector<std::string> args = {"--flag", "tulpor://b", "x", "tulpor://a", "https://y"};
  EXPECT_EQ(deep_link_arguments(args, {"tulpor"}),
            (std::vector<std::string>{"tulpor://b", "tulpor://a"}));
  // With no schemes configured, no argument counts as a link.
  EXPECT_TRUE(deep_link_arguments(args, {}).empty());
}

TEST(DeepLink, EventPayloadIsAnArrayOfStrings) {
  EXPECT_EQ(opened_event_payload({"tulpor://a"}), nlohmann::json::array({"tulpor://a"}));
  EXPECT_EQ(opened_event_payload({}), nlohmann::json::array());
}

HostConfig config() {
  HostConfig c;
  c.deep_link_schemes = {"tulpor"};
  return c;
}

TEST(DeepLink, SecondStartEmitsThenPresents) {
  testing::FakeShell shell;
  auto deep = std::make_unique<DeepLinkPlugin>();
  DeepLinkPlugin* plugin = deep.get();
  // The second-start callback does what start-up wires: it hands the arguments to the deep-link
  // plugin, then presents the main window.
  auto single = single_instance_plugin([plugin](Shell& s, const CommandLine& cl) {
    plugin->handle_arguments(s, cl.args);
    s.present_window("main");
  });
  const HostConfig c = config();
  single->setup(shell, c, {});
  deep->setup(shell, c, {});
  single->second_start(
      shell, {{"/tmp/file", "tulpor://auth-callback#access_token=a&refresh_token=b"}, "/tmp"});
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].first, "deep_link.opened");
  EXPECT_EQ(shell.events[0].second,
            nlohmann::json::array({"tulpor://auth-callback#access_token=a&refresh_token=b"}));
  // The event is emitted before the window is presented.
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"emit deep_link.opened", "present main"}));

  // No link: no event, the window is still brought forward.
  shell.calls.clear();
  // A second start without links emits nothing but still presents the window.
  single->second_start(shell, {{}, "/"});
  EXPECT_EQ(shell.calls, std::vector<std::string>{"present main"});
}

TEST(DeepLink, CurrentLinksOfTheStart) {
  testing::FakeShell shell;
  DeepLinkPlugin plugin;
  // The links of this start come from the command line given to setup; the non-link "b" is
  // dropped.
  plugin.setup(shell, config(), {{"tulpor://a", "b"}, "/"});
  EXPECT_EQ(plugin.current(), std::vector<std::string>{"tulpor://a"});
}

}  // namespace
}  // namespace tulpor::host
