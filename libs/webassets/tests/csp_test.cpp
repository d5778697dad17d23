#include "tulpor/webassets/csp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tulpor/build_settings.h"

namespace tulpor::webassets {
namespace {

TEST(Csp, WholePolicyOfALoopbackBuild) {
  EXPECT_EQ(content_security_policy(
                {.api_url = "http://127.0.0.1:4000", .auth_url = "http://127.0.0.1:4000"}),
            "default-src 'self'; img-src 'self' data: blob: https:; "
            "style-src 'self' 'unsafe-inline'; font-src 'self' data:; script-src 'self'; "
            "connect-src 'self' http://127.0.0.1:4000 ws://127.0.0.1:4000; "
            "frame-ancestors 'none'; object-src 'none'; base-uri 'self'");
}

// connect-src holds the configured origins and their socket forms, the analytics host only when
// one is configured and the development server only in a development build.
TEST(Csp, ConnectSources) {
  struct Case {
    CspSources sources;
    std::string connect;
  };
  const std::vector<Case> cases = {
      {{.api_url = "https://api.clinic.uz/v1", .auth_url = "https://auth.clinic.uz"},
       "connect-src 'self' https://api.clinic.uz https://auth.clinic.uz wss://api.clinic.uz "
       "wss://auth.clinic.uz;"},
      {{.api_url = "https://clinic.uz", .auth_url = "https://clinic.uz/auth"},
       "connect-src 'self' https://clinic.uz wss://clinic.uz;"},
      {{.api_url = "https://clinic.uz",
        .auth_url = "https://clinic.uz",
        .analytics_host = "https://eu.analytics.example"},
       "connect-src 'self' https://clinic.uz wss://clinic.uz https://eu.analytics.example;"},
      {{.api_url = "http://127.0.0.1:4000",
        .auth_url = "http://127.0.0.1:4000",
        .development = true},
       "connect-src 'self' http://127.0.0.1:4000 ws://127.0.0.1:4000 http://localhost:5173 "
       "ws://localhost:5173 http://127.0.0.1:5173 ws://127.0.0.1:5173;"},
      {{.api_url = "not a url", .auth_url = ""}, "connect-src 'self';"},
  };
  for (const auto& k : cases) {
    const auto csp = content_security_policy(k.sources);
    EXPECT_NE(csp.find(k.connect), std::string::npos) << csp;
  }
}

// The policy this build ships: the analytics host and the development server appear only when
// the build was configured for them (the default build, used by the tests, has neither).
TEST(Csp, ThisBuildsPolicy) {
  const std::string& csp = build_content_security_policy();
  EXPECT_EQ(csp.find("5173") != std::string::npos, tulpor::build::kDevelopmentBuild) << csp;
  EXPECT_EQ(csp.find("posthog") != std::string::npos,
            tulpor::build::kAnalyticsHost.find("posthog") != std::string::npos)
      << csp;
  if (!tulpor::build::kAnalyticsHost.empty()) {
    EXPECT_NE(csp.find(tulpor::build::kAnalyticsHost), std::string::npos) << csp;
  }
}

TEST(Csp, OriginOf) {
  EXPECT_EQ(origin_of("http://127.0.0.1:4000/"), "http://127.0.0.1:4000");
  EXPECT_EQ(origin_of("https://a.b/c?d#e"), "https://a.b");
  EXPECT_EQ(origin_of("ftp://a.b"), "");
  EXPECT_EQ(origin_of("https://"), "");
  EXPECT_EQ(origin_of("not a url"), "");
}

}  // namespace
}  // namespace tulpor::webassets
