// The dispatcher against a table of its own (so the interface need not be built): routing, the
// envelope for every failure, CORS, and the built interface's headers and bodies.
#include "http/dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tulpor/build_settings.h"
#include "tulpor/webassets/csp.h"
#include "tulpor/webassets/testing/test_table.h"

namespace tulpor::http {
namespace {

namespace wa = tulpor::webassets;
namespace bhttp = boost::beast::http;

// The head's end tag is uppercase, so the marker insertion expected below has to find it
// regardless of case.
const std::string kIndex =
    "<!doctype html><html><head><title>Tulpor</title></HEAD><body></body></html>";
const std::string kScript = "console.log('tulpor');";
const std::string kIcon = "icon-bytes";

class DispatcherTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: files_ before site_ that reads its table, and router_,
  // site_ and cors_ before dispatcher_, which is given all three; routes are added after
  // dispatcher_ exists, and the tests expect it to serve them.
  DispatcherTest()
      : files_({{"/assets/app-1.js", kScript}, {"/favicon.ico", kIcon}, {"/index.html", kIndex}}),
        site_(files_.table()),
        cors_(default_cors_origins()),
        dispatcher_(router_, site_, cors_) {
    auto api = router_.group("/api/v1");
    api.get("/health", [](RequestContext&) { return Response::json({{"ok", true}}); });
    // Echoes the path parameter, the decoded query value, the body and whether it was read as
    // JSON.
    api.post("/echo/:id", [](RequestContext& ctx) {
      return Response::json({{"id", ctx.param("id")},
                             {"q", ctx.query.get("q").value_or("")},
                             {"body", ctx.body},
                             {"json", ctx.has_json_body}});
    });
    api.get("/boom", [](RequestContext&) -> Response {
      // This text must never reach the response; see InternalErrorHidesTheExceptionText.
      throw std::runtime_error("secret internal detail");
    });
    api.get("/teapot", [](RequestContext&) -> Response {
      // Status, code, message and details, all of which the envelope is expected to carry through.
      throw ApiError(418, "TEAPOT", "Choynak", nlohmann::json{{"x", 1}});
    });
  }

  BeastResponse send(bhttp::verb method, std::string target, std::string body = {},
                     std::vector<std::pair<std::string, std::string>> headers = {}) {
    // Version 11 is HTTP/1.1; prepare_payload sets Content-Length from the body.
    BeastRequest req{method, target, 11};
    for (auto& [k, v] : headers)
      req.set(k, v);
    req.body() = std::move(body);
    req.prepare_payload();
    return dispatcher_.handle(req);
  }

  static nlohmann::json json(const BeastResponse& r) { return nlohmann::json::parse(r.body()); }
  static std::string code(const BeastResponse& r) { return json(r)["error"]["code"]; }

  wa::testing::TestTable files_;
  StaticSite site_;
  Router router_;
  CorsPolicy cors_;
  Dispatcher dispatcher_;
};

TEST_F(DispatcherTest, RoutesWithParamsQueryAndJsonBody) {
  auto r = send(bhttp::verb::post, "/api/v1/echo/42?q=a%20b", R"({"n":1})",
                {{"Content-Type", "application/json"}});
  ASSERT_EQ(r.result_int(), 200u) << r.body();
  // %20 in the query decodes to a space, and the JSON content type makes the body arrive parsed.
  EXPECT_EQ(json(r), nlohmann::json::parse(R"({"id":"42","q":"a b","body":{"n":1},"json":true})"));
  EXPECT_EQ(r[bhttp::field::content_type], "application/json; charset=utf-8");
  EXPECT_EQ(r[bhttp::field::cache_control], "no-store");
}

// The frame's own failures (unknown paths, malformed JSON, 405) are checked on the wire against
// the binary (server_test.cpp); here what only a handler of our own can produce.
TEST_F(DispatcherTest, HandlerFailuresAreEnvelopes) {
  struct Case {
    const char* target;
    unsigned status;
    const char* code;
  };
  for (const Case& c :
       {Case{"/api/v1/boom", 500, "INTERNAL"}, Case{"/api/v1/teapot", 418, "TEAPOT"}}) {
    const auto r = send(bhttp::verb::get, c.target);
    EXPECT_EQ(r.result_int(), c.status) << c.target;
    EXPECT_EQ(code(r), c.code) << c.target;
    EXPECT_FALSE(json(r)["error"]["message"].get<std::string>().empty()) << c.target;
    EXPECT_EQ(r[bhttp::field::content_type], "application/json; charset=utf-8") << c.target;
  }
  EXPECT_EQ(json(send(bhttp::verb::get, "/api/v1/teapot"))["error"]["details"],
            nlohmann::json({{"x", 1}}));
}

TEST_F(DispatcherTest, InternalErrorHidesTheExceptionText) {
  const auto r = send(bhttp::verb::get, "/api/v1/boom");
  EXPECT_EQ(r.body().find("secret"), std::string::npos);
  EXPECT_EQ(json(r)["error"]["message"], messages::kInternal);
}

TEST_F(DispatcherTest, HeadHasLengthButNoBody) {
  const auto r = send(bhttp::verb::head, "/api/v1/health");
  EXPECT_EQ(r.result_int(), 200u);
  // 11 is the length of {"ok":true}, the body GET would send.
  EXPECT_EQ(r[bhttp::field::content_length], "11");
  EXPECT_TRUE(r.body().empty());
}

// Which origins the default list admits: exact matches only. The headers a browser then gets
// (or not) are checked on the wire against the binary (server_test.cpp).
TEST(CorsPolicyTest, TheDefaultListAdmitsExactOriginsOnly) {
  struct Case {
    const char* origin;
    bool allowed;
  };
  // Only exact strings match: a different scheme, port or case, a trailing slash, the literal
  // "null" and an empty origin are all refused.
  const Case cases[] = {
      {"tulpor-app://localhost", true},
      // The development server only in development builds.
      {"http://localhost:5173", tulpor::build::kDevelopmentBuild},
      {"http://127.0.0.1:5173", tulpor::build::kDevelopmentBuild},
      {"http://evil.example", false},
      {"http://attacker.example", false},
      {"http://localhost:5174", false},
      {"https://localhost:5173", false},
      {"TULPOR-APP://localhost", false},
      {"tulpor-app://localhost/", false},
      {"null", false},
      {"", false},
  };
  const CorsPolicy policy(default_cors_origins());
  for (const auto& c : cases)
    EXPECT_EQ(policy.allows(c.origin), c.allowed) << c.origin;
}

TEST_F(DispatcherTest, EntryPageAtAnyRouteWithMarkerCspAndNoCache) {
  // Every path outside the assets, including query strings and paths with dot segments, raw or
  // percent-encoded, gets the entry page rather than a file.
  for (const char* target : {"/", "/index.html", "/reception", "/reception/", "/patients/7?tab=x",
                             "/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd"}) {
    const auto r = send(bhttp::verb::get, target);
    ASSERT_EQ(r.result_int(), 200u) << target;
    EXPECT_EQ(r[bhttp::field::content_type], "text/html; charset=utf-8");
    EXPECT_EQ(r[bhttp::field::cache_control], "no-cache, no-store, must-revalidate");
    EXPECT_EQ(r["Content-Security-Policy"], wa::build_content_security_policy());
    // Without Accept-Encoding the page is sent uncompressed.
    EXPECT_EQ(r.find(bhttp::field::content_encoding), r.end());
    EXPECT_EQ(r.body(),
              "<!doctype html><html><head><title>Tulpor</title>"
              "<meta name=\"tulpor-api\" content=\"same-origin\"></HEAD><body></body></html>")
        << target;
  }
}

TEST_F(DispatcherTest, EntryPageInBrotliKeepsTheMarker) {
  const auto r =
      send(bhttp::verb::get, "/reception", {}, {{"Accept-Encoding", "gzip, deflate, br"}});
  EXPECT_EQ(r[bhttp::field::content_encoding], "br");
  // The marker survives compression, so it has to be added before the page is compressed.
  EXPECT_NE(wa::testing::brotli_decompress(r.body(), 4096).find("tulpor-api"), std::string::npos);
}

TEST_F(DispatcherTest, AssetsAreImmutableAndPassBrotliThrough) {
  auto r = send(bhttp::verb::get, "/assets/app-1.js", {}, {{"Accept-Encoding", "br"}});
  ASSERT_EQ(r.result_int(), 200u);
  EXPECT_EQ(r[bhttp::field::content_type], "text/javascript; charset=utf-8");
  EXPECT_EQ(r[bhttp::field::cache_control], "public, max-age=31536000, immutable");
  EXPECT_EQ(r[bhttp::field::content_encoding], "br");
  // The stored brotli bytes are sent as they are.
  EXPECT_EQ(r.body(), files_.entry("/assets/app-1.js").brotli);
  EXPECT_EQ(r.find("Content-Security-Policy"), r.end());

  // br;q=0 refuses brotli, so the plain script is sent.
  r = send(bhttp::verb::get, "/assets/app-1.js", {}, {{"Accept-Encoding", "gzip, br;q=0"}});
  EXPECT_EQ(r.find(bhttp::field::content_encoding), r.end());
  EXPECT_EQ(r.body(), kScript);

  r = send(bhttp::verb::head, "/favicon.ico");
  // The favicon lies outside /assets and is not treated as immutable.
  EXPECT_EQ(r[bhttp::field::cache_control], "no-cache");
  EXPECT_EQ(r[bhttp::field::content_length], std::to_string(kIcon.size()));
  EXPECT_TRUE(r.body().empty());
}

// A program built before the interface has an empty table: every interface path is the 503
// envelope, and the API is served as usual. (The real binary always carries the interface, so
// this is the level where an empty table exists.)
TEST(DispatcherEmptyTable, InterfaceNotBuiltIs503) {
  // A C++ array cannot be empty, so one placeholder entry exists, but the span covers none of it.
  const wa::Entry none[] = {{"", {}, 0}};
  wa::AssetTable table(std::span<const wa::Entry>(none, 0));
  StaticSite site(table);
  EXPECT_FALSE(site.available());
  Router router;
  router.group("/api/v1").get("/health", [](RequestContext&) {
    return Response::json({{"ok", true}});
  });
  CorsPolicy cors({});
  Dispatcher d(router, site, cors);
  // HEAD gets the same status and type; only GET's body is parsed, since HEAD has none.
  for (const auto method : {bhttp::verb::get, bhttp::verb::head}) {
    for (const char* target : {"/", "/reception", "/index.html", "/assets/app-1.js"}) {
      SCOPED_TRACE(target);
      BeastRequest req{method, target, 11};
      const auto r = d.handle(req);
      EXPECT_EQ(r.result_int(), 503u);
      EXPECT_EQ(r[bhttp::field::content_type], "application/json; charset=utf-8");
      if (method == bhttp::verb::get) {
        const auto body = nlohmann::json::parse(r.body());
        EXPECT_EQ(body["error"]["code"], "INTERFACE_NOT_BUILT");
        EXPECT_FALSE(body["error"]["message"].get<std::string>().empty());
      }
    }
  }
  BeastRequest health{bhttp::verb::get, "/api/v1/health", 11};
  EXPECT_EQ(d.handle(health).result_int(), 200u);
}

TEST(StaticSiteHelpers, AcceptsBrotli) {
  // Tokens are matched regardless of case, a q of 0 refuses brotli, and "brotli" is not the token
  // br.
  EXPECT_TRUE(accepts_brotli("br"));
  EXPECT_TRUE(accepts_brotli("gzip, deflate, br, zstd"));
  EXPECT_TRUE(accepts_brotli("BR;q=0.5"));
  EXPECT_FALSE(accepts_brotli(""));
  EXPECT_FALSE(accepts_brotli("gzip"));
  EXPECT_FALSE(accepts_brotli("br;q=0"));
  EXPECT_FALSE(accepts_brotli("brotli"));
}

TEST(StaticSiteHelpers, MarkerGoesBeforeHeadEnd) {
  EXPECT_EQ(insert_same_origin_meta("<head></head>"),
            "<head><meta name=\"tulpor-api\" content=\"same-origin\"></head>");
  // With no head end tag, the marker is put at the front.
  EXPECT_EQ(insert_same_origin_meta("<p>"),
            "<meta name=\"tulpor-api\" content=\"same-origin\"><p>");
}

}  // namespace
}  // namespace tulpor::http
