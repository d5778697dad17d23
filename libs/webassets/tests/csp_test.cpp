#include "tulpor/webassets/csp.h"

#include <gtest/gtest.h>

namespace tulpor::webassets {
namespace {

TEST(Csp, DefaultLoopbackBuild) {
  EXPECT_EQ(content_security_policy({"http://127.0.0.1:4000", "http://127.0.0.1:4000"}),
            "default-src 'self'; img-src 'self' data: blob: https:; "
            "style-src 'self' 'unsafe-inline'; font-src 'self' data:; script-src 'self'; "
            "connect-src 'self' http://127.0.0.1:4000 ws://127.0.0.1:4000 https://*.posthog.com; "
            "frame-ancestors 'none'; object-src 'none'; base-uri 'self'");
}

TEST(Csp, ProductionUsesHttpsAndWss) {
  const auto csp = content_security_policy({"https://api.clinic.uz/v1", "https://auth.clinic.uz"});
  EXPECT_NE(csp.find("connect-src 'self' https://api.clinic.uz https://auth.clinic.uz "
                     "wss://auth.clinic.uz https://*.posthog.com;"),
            std::string::npos)
      << csp;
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
