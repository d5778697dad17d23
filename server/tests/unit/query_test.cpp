/*
 * Checks the URL target and query helpers. split_target separates the path from the query and
 * drops the fragment. QueryParams::parse decodes names and values, keeps repeated keys and allows
 * an empty name. percent_decode leaves broken escapes as written and turns plus into space only
 * when asked.
 */
#include "http/query.h"

#include <gtest/gtest.h>

namespace tulpor::http {
namespace {

TEST(Query, SplitsTarget) {
  auto t = split_target("/api/v1/x?a=1&b=2#frag");
  EXPECT_EQ(t.path, "/api/v1/x");
  EXPECT_EQ(t.query, "a=1&b=2");
  t = split_target("/plain");
  EXPECT_EQ(t.path, "/plain");
  EXPECT_EQ(t.query, "");
}

TEST(Query, ParsesAndDecodes) {
  const auto q = QueryParams::parse("search=Ali+Valiyev&code=%D0%90%26B&flag&a=1&a=2&&=empty");
  EXPECT_EQ(q.get("search"), "Ali Valiyev");
  EXPECT_EQ(q.get("code"), "\xD0\x90&B");
  EXPECT_EQ(q.get("flag"), "");
  EXPECT_EQ(q.all("a"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(q.get("missing"), std::nullopt);
  EXPECT_EQ(q.get(""), "empty");
}

TEST(Query, MalformedEscapesStayAsTheyAre) {
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
  EXPECT_EQ(percent_decode("a+b"), "a+b");
  EXPECT_EQ(percent_decode("a+b", true), "a b");
}

}  // namespace
}  // namespace tulpor::http
