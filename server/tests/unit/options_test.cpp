#include "config/options.h"

#include <gtest/gtest.h>

#include <map>

#include "http/cors.h"
#include "tulpor/build_settings.h"

namespace tulpor::config {
namespace {

GetEnv env(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end())
      return std::nullopt;
    return it->second;
  };
}

Options parse(std::vector<std::string_view> args,
              std::map<std::string, std::string> vars = {{"HOME", "/home/u"}}) {
  return parse_options(args, env(std::move(vars)));
}

TEST(Options, Defaults) {
  const Options o = parse({});
  EXPECT_EQ(o.bind, "127.0.0.1");
  EXPECT_EQ(o.port, 4000);
  EXPECT_EQ(o.data_dir, "/home/u/.local/share/tulpor");
  EXPECT_EQ(database_target(o).file, "/home/u/.local/share/tulpor/tulpor.db");
  EXPECT_EQ(o.cors_origins, tulpor::http::default_cors_origins());
}

// The default list is the desktop program's origin; only a development build adds the
// development server, and the default build (tests, releases) is not one.
TEST(Options, DefaultCorsListOfProductionAndDevelopmentBuilds) {
  EXPECT_EQ(tulpor::http::default_cors_origins(false),
            std::vector<std::string>{"tulpor-app://localhost"});
  EXPECT_EQ(tulpor::http::default_cors_origins(true),
            (std::vector<std::string>{"tulpor-app://localhost", "http://localhost:5173",
                                      "http://127.0.0.1:5173"}));
  EXPECT_EQ(tulpor::http::default_cors_origins(),
            tulpor::http::default_cors_origins(tulpor::build::kDevelopmentBuild));
}

TEST(Options, XdgDataHome) {
  EXPECT_EQ(parse({}, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/x/data"}}).data_dir,
            "/x/data/tulpor");
  // A relative XDG_DATA_HOME is ignored, as the XDG spec says.
  EXPECT_EQ(parse({}, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "rel"}}).data_dir,
            "/home/u/.local/share/tulpor");
}

TEST(Options, Flags) {
  const Options o = parse({"--bind", "0.0.0.0", "--port=0", "--data-dir", "/tmp/d", "--cors-origin",
                           "http://192.168.1.5:4000", "--cors-origin=https://clinic.example"});
  EXPECT_EQ(o.bind, "0.0.0.0");
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.data_dir, "/tmp/d");
  EXPECT_EQ(o.cors_origins,
            (std::vector<std::string>{"http://192.168.1.5:4000", "https://clinic.example"}));
  EXPECT_TRUE(parse({"--help"}, {}).help);
  EXPECT_TRUE(parse({"--version"}, {}).version);
}

TEST(Options, SignInSettings) {
  const Options plain = parse({});
  EXPECT_FALSE(plain.demo);
  EXPECT_FALSE(plain.allow_signup);
  EXPECT_EQ(plain.demo_mail_domain, "demo.tulpor.uz");
  EXPECT_EQ(plain.access_token_seconds, 3600);

  const Options demo = parse({"--demo", "--demo-mail-domain", "demo.clinic.uz"});
  EXPECT_TRUE(demo.demo);
  EXPECT_TRUE(demo.allow_signup);
  EXPECT_EQ(demo.demo_mail_domain, "demo.clinic.uz");

  const Options owner = parse({"create-owner", "--email", "boss@clinic.uz"});
  EXPECT_TRUE(owner.create_owner);
  EXPECT_EQ(owner.email, "boss@clinic.uz");

  EXPECT_EQ(parse({}, {{"HOME", "/h"}, {"TULPOR_ACCESS_TOKEN_SECONDS", "0"}}).access_token_seconds,
            0);
  for (const char* bad : {"-1", "1h", "86401"}) {
    EXPECT_THROW(parse({}, {{"HOME", "/h"}, {"TULPOR_ACCESS_TOKEN_SECONDS", bad}}), UsageError)
        << bad;
  }
}

TEST(Options, RoutesNeedsNoDataFolder) {
  const Options routes = parse({"routes"}, {});  // neither HOME nor XDG_DATA_HOME
  EXPECT_TRUE(routes.list_routes);
  EXPECT_TRUE(routes.data_dir.empty());
}

TEST(Options, PaymentSandboxOnlyWhenAsked) {
  EXPECT_FALSE(parse({}).payment_sandbox);
  EXPECT_FALSE(parse({"--allow-signup"}).payment_sandbox);
  EXPECT_TRUE(parse({"--payment-sandbox"}).payment_sandbox);
  EXPECT_TRUE(parse({"--demo"}).payment_sandbox);
  EXPECT_THROW(parse({"--payment-sandbox=yes"}), UsageError);
}

TEST(Options, PinLockBaseDuration) {
  EXPECT_EQ(parse({}).pin_lock_seconds, 15 * 60);
  EXPECT_EQ(parse({}, {{"HOME", "/h"}, {"TULPOR_PIN_LOCK_SECONDS", "2"}}).pin_lock_seconds, 2);
  for (const char* bad : {"0", "-1", "15m", "86401"}) {
    EXPECT_THROW(parse({}, {{"HOME", "/h"}, {"TULPOR_PIN_LOCK_SECONDS", bad}}), UsageError) << bad;
  }
}

TEST(Options, StoreRetryDrill) {
  EXPECT_FALSE(parse({}).store_retry_drill);
  EXPECT_TRUE(parse({}, {{"HOME", "/h"}, {"TULPOR_STORE_RETRY_DRILL", "1"}}).store_retry_drill);
  EXPECT_FALSE(parse({}, {{"HOME", "/h"}, {"TULPOR_STORE_RETRY_DRILL", "0"}}).store_retry_drill);
  for (const char* bad : {"yes", "2", " 1"}) {
    EXPECT_THROW(parse({}, {{"HOME", "/h"}, {"TULPOR_STORE_RETRY_DRILL", bad}}), UsageError) << bad;
  }
}

TEST(Options, PublicUrl) {
  EXPECT_EQ(parse({}).public_url, "");
  EXPECT_EQ(parse({"--public-url", "http://192.168.1.10:4000/"}).public_url,
            "http://192.168.1.10:4000");
  EXPECT_EQ(parse({"--public-url=https://clinic.example/tulpor"}).public_url,
            "https://clinic.example/tulpor");
  for (const char* bad : {"192.168.1.10:4000", "ftp://h", "http://", "http:///x", "http://h?a=1",
                          "http://h/#x", "http://h/\"<x>", "http://a b"}) {
    EXPECT_THROW(parse({"--public-url", bad}), UsageError) << bad;
  }
}

TEST(Options, DatabaseUrl) {
  EXPECT_EQ(database_target(parse({"--database-url", "sqlite:///var/t.db"})).file, "/var/t.db");
  EXPECT_EQ(database_target(parse({"--database-url", "sqlite:rel.db"})).file, "rel.db");
}

TEST(Options, BadCommandLines) {
  const std::vector<std::vector<std::string_view>> cases = {
      {"--nope"},
      {"positional"},
      {"--port"},
      {"--port", "65536"},
      {"--port", "-1"},
      {"--port", "80x"},
      {"--port", ""},
      {"--bind", "localhost:4000"},
      {"--bind", "not-an-ip"},
      {"--cors-origin", "*"},
      {"--cors-origin", "http://a/b"},
      {"--cors-origin", "example.com"},
      {"--data-dir", ""},
      {"--help=yes"},
      {"--database-url", "mysql://h/db"},
      {"--database-url", "postgresql://"},
      {"--demo=yes"},
      {"--demo-mail-domain", "Demo.Example"},
      {"--demo-mail-domain", ""},
      {"--email", "a@b.uz"},            // belongs to create-owner
      {"create-owner"},                 // needs --email
      {"--port", "1", "create-owner"},  // the command comes first
      {"routes", "--port", "1"},        // routes takes no options
      {"--port", "1", "routes"},
  };
  for (const auto& args : cases) {
    EXPECT_THROW(parse(args), UsageError) << (args.size() > 1 ? args[1] : args[0]);
  }
  EXPECT_THROW(parse({}, {}), UsageError);  // neither HOME nor XDG_DATA_HOME
}

}  // namespace
}  // namespace tulpor::config
