/*
 * Tests the HTTP router, which matches a verb and a path against patterns registered through
 * prefix groups. It captures parameters, percent-decodes them, ranks a literal segment above a
 * parameter and above a rest-of-path segment, and reports MethodNotAllowed with the allowed verbs
 * when only the verb fails. Every test handler answers a JSON body naming its route, so `call` can
 * read back which registration a match chose. Middleware from nested groups wraps the handler
 * outermost first, and registration throws logic_error on duplicate or malformed patterns.
 */
#include "http/router.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tulpor::http {
namespace {

// The text is captured by value, so the handler keeps it after the argument is gone.
Handler answer(std::string text) {
  return [text](RequestContext&) { return Response::json({{"route", text}}); };
}

// Needs a Found match, since it calls through m.route. The params are copied in because the
// handler sees only the context, and the "route" field tells which registration answered.
std::string call(const Router::Match& m, RequestContext ctx = {}) {
  ctx.params = m.params;
  return nlohmann::json::parse(m.route->handler(ctx).body).at("route").get<std::string>();
}

class RouterTest : public ::testing::Test {
 protected:
  // The parameter route is added before "/patients/search". LiteralSegmentBeatsParameter shows the
  // literal still wins, so registration order does not decide the match.
  void SetUp() override {
    auto api = router.group("/api/v1");
    api.get("/health", answer("health"));
    api.get("/patients/:id", answer("patient"));
    api.get("/patients/search", answer("search"));
    api.patch("/patients/:id", answer("patch"));
    api.del("/patients/:id/files/:file", answer("file"));
  }
  Router router;
};

TEST_F(RouterTest, MatchesLiteralRoute) {
  auto m = router.match(Verb::get, "/api/v1/health");
  ASSERT_EQ(m.kind, Router::Match::Kind::Found);
  EXPECT_EQ(call(m), "health");
  EXPECT_TRUE(m.params.empty());
}

TEST_F(RouterTest, CapturesParameters) {
  // The path is split before decoding, so "%20" becomes a space only inside the captured value.
  auto m = router.match(Verb::delete_, "/api/v1/patients/p-42/files/scan%20one.pdf");
  ASSERT_EQ(m.kind, Router::Match::Kind::Found);
  EXPECT_EQ(m.params.at("id"), "p-42");
  EXPECT_EQ(m.params.at("file"), "scan one.pdf");  // percent-decoded
}

TEST_F(RouterTest, EncodedSlashStaysInsideOneParameter) {
  // Because decoding follows the split, "%2F" stays inside one parameter ("a/b") instead of adding
  // a segment.
  auto m = router.match(Verb::get, "/api/v1/patients/a%2Fb");
  ASSERT_EQ(m.kind, Router::Match::Kind::Found);
  EXPECT_EQ(m.params.at("id"), "a/b");
}

TEST_F(RouterTest, LiteralSegmentBeatsParameter) {
  EXPECT_EQ(call(router.match(Verb::get, "/api/v1/patients/search")), "search");
  EXPECT_EQ(call(router.match(Verb::get, "/api/v1/patients/123")), "patient");
  // Only the parameter route has PATCH, so "search" is an id there.
  auto m = router.match(Verb::patch, "/api/v1/patients/search");
  ASSERT_EQ(m.kind, Router::Match::Kind::Found);
  EXPECT_EQ(m.params.at("id"), "search");
}

TEST_F(RouterTest, UnknownPathIsNotFound) {
  // Trailing or doubled slashes leave an empty segment that no pattern has, and the bare group
  // prefix is no route at all.
  for (const char* path : {"/api/v1/nope", "/api/v1", "/api/v1/health/extra", "/api/v1/patients",
                           "/api/v1/patients/", "/api/v1//health", "", "/"}) {
    EXPECT_EQ(router.match(Verb::get, path).kind, Router::Match::Kind::NotFound) << path;
  }
}

TEST_F(RouterTest, KnownPathWithOtherMethodIsMethodNotAllowed) {
  auto m = router.match(Verb::post, "/api/v1/patients/7");
  EXPECT_EQ(m.kind, Router::Match::Kind::MethodNotAllowed);
  // GET brings HEAD with it (see HeadMatchesGet), PATCH is the only other verb on this pattern,
  // and OPTIONS is listed too, all in this exact order.
  EXPECT_EQ(m.allowed, (std::vector<std::string>{"GET", "HEAD", "PATCH", "OPTIONS"}));
  EXPECT_EQ(m.route, nullptr);
}

TEST_F(RouterTest, HeadMatchesGet) {
  auto m = router.match(Verb::head, "/api/v1/health");
  ASSERT_EQ(m.kind, Router::Match::Kind::Found);
  EXPECT_EQ(call(m), "health");
}

TEST_F(RouterTest, RejectsDuplicatesAndMalformedPatterns) {
  EXPECT_THROW(router.add(Verb::get, "/api/v1/health", answer("x")), std::logic_error);
  // A parameter in the place of ":id" has the same shape, so it counts as a duplicate whatever its
  // name.
  EXPECT_THROW(router.add(Verb::get, "/api/v1/patients/:other", answer("x")), std::logic_error);
  EXPECT_THROW(router.add(Verb::get, "no-slash", answer("x")), std::logic_error);
  EXPECT_THROW(router.add(Verb::get, "/a//b", answer("x")), std::logic_error);
  EXPECT_THROW(router.add(Verb::get, "/a/:id/:id", answer("x")), std::logic_error);
  EXPECT_THROW(router.add(Verb::get, "/a/:", answer("x")), std::logic_error);
  // The same path under another verb is a new route.
  EXPECT_NO_THROW(router.add(Verb::post, "/api/v1/health", answer("x")));
}

TEST(RouterMiddleware, RunsOutermostFirstAndCanAnswerItself) {
  Router router;
  std::vector<std::string> trace;
  // Each tag records its name, then passes on. It holds trace by reference, so trace must outlive
  // every call of the handler.
  auto tag = [&trace](std::string name) -> Middleware {
    return [&trace, name](RequestContext& ctx, const Handler& next) {
      trace.push_back(name);
      return next(ctx);
    };
  };
  Middleware deny = [](RequestContext& ctx, const Handler& next) {
    if (ctx.header("authorization").empty())
      return Response::json({{"route", "denied"}}, 401);
    return next(ctx);
  };
  // The outer group's middleware comes first, then "inner" and then deny, which gives the order
  // the traces expect.
  auto api = router.group("/api/v1", {tag("outer")});
  auto secured = api.group("/clinic", {tag("inner"), deny});
  secured.get("/settings", [&trace](RequestContext&) {
    trace.push_back("handler");
    return Response::json({{"route", "settings"}});
  });

  auto m = router.match(Verb::get, "/api/v1/clinic/settings");
  ASSERT_EQ(m.kind, Router::Match::Kind::Found);
  EXPECT_EQ(m.route->pattern, "/api/v1/clinic/settings");
  RequestContext ctx;
  // With no headers, deny answers 401 by itself: both tags ran, the handler did not.
  EXPECT_EQ(m.route->handler(ctx).status, 401u);
  EXPECT_EQ(trace, (std::vector<std::string>{"outer", "inner"}));

  trace.clear();
  Headers headers;
  headers.set("Authorization", "Bearer t");
  // ctx keeps a pointer, so headers must live while ctx is used. The lowercase lookup finds the
  // header set as "Authorization".
  ctx.headers = &headers;
  EXPECT_EQ(m.route->handler(ctx).status, 200u);
  EXPECT_EQ(trace, (std::vector<std::string>{"outer", "inner", "handler"}));
}

}  // namespace
}  // namespace tulpor::http

namespace tulpor::http {
namespace {

// A last "*name" segment takes the rest of the path; literal segments and parameters of another
// route at the same place still win.
TEST(RouterRestTest, RestOfPathRanksBelowLiteralsAndParameters) {
  Router router;
  auto storage = router.group("/storage/v1");
  // Registered before the "sign" and "list" routes, yet those still win wherever their literal
  // segment fits.
  storage.post("/object/:bucket/*name", answer("upload"));
  storage.post("/object/sign/:bucket/*name", answer("sign"));
  storage.post("/object/sign/:bucket", answer("sign many"));
  storage.post("/object/list/:bucket", answer("list"));

  struct Case {
    const char* path;
    const char* route;
    const char* bucket;
    const char* name;  // null: no rest captured
  };
  const Case cases[] = {
      {"/storage/v1/object/media/c1/patients/p1/a%20b.pdf", "upload", "media",
       "c1/patients/p1/a b.pdf"},
      {"/storage/v1/object/media/one", "upload", "media", "one"},
      {"/storage/v1/object/sign/media/c1/x.png", "sign", "media", "c1/x.png"},
      {"/storage/v1/object/sign/media", "sign many", "media", nullptr},
      {"/storage/v1/object/list/media", "list", "media", nullptr},
      // Empty and dot segments reach the handler as they are: it judges the name.
      {"/storage/v1/object/media/c1//..%2Fx", "upload", "media", "c1//../x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto m = router.match(Verb::post, c.path);
    ASSERT_EQ(m.kind, Router::Match::Kind::Found);
    EXPECT_EQ(call(m), c.route);
    EXPECT_EQ(m.params.at("bucket"), c.bucket);
    if (c.name)
      EXPECT_EQ(m.params.at("name"), c.name);
    else
      EXPECT_EQ(m.params.count("name"), 0u);
  }
  // The rest needs at least one segment.
  EXPECT_EQ(router.match(Verb::post, "/storage/v1/object").kind, Router::Match::Kind::NotFound);
  // A rest segment may only be the last one.
  EXPECT_THROW(router.add(Verb::get, "/files/*rest/more", answer("x")), std::logic_error);
  // A rest segment needs a name.
  EXPECT_THROW(router.add(Verb::get, "/files/*", answer("x")), std::logic_error);
}

}  // namespace
}  // namespace tulpor::http
