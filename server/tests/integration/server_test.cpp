// The real binary on a free loopback port with a temporary data folder, over HTTP. Test names
// say which protocol edge they pin.
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <boost/beast/http/field.hpp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "db/migrations.h"
#include "http_client.h"
#include "server_process.h"
#include "test_database.h"
#include "tulpor/webassets/asset_table.h"
#include "tulpor/webassets/csp.h"

namespace tulpor::testing {
namespace {

namespace bhttp = boost::beast::http;
namespace fs = std::filesystem;
namespace wa = tulpor::webassets;
using bhttp::verb;

nlohmann::json json_of(const Response& r) {
  return nlohmann::json::parse(r.body());
}
std::string code_of(const Response& r) {
  return json_of(r)["error"]["code"];
}

// True when the server's end of every established loopback connection to `port` has an empty
// receive queue: whatever a client sent has been read by the server (Linux /proc/net/tcp).
bool all_read_by_server(std::uint16_t port) {
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  std::getline(tcp, line);  // the heading
  char want[8];
  std::snprintf(want, sizeof want, ":%04X", static_cast<unsigned>(port));
  bool any = false;
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    fields >> slot >> local >> remote >> state >> queues;
    if (!local.ends_with(want) || state != "01")
      continue;  // not the server's end, or not established
    any = true;
    if (queues.substr(queues.find(':') + 1) != "00000000")
      return false;
  }
  return any;
}

// The rows of a query on the store of the server on `data_dir`: one line a row, columns joined
// by '|'; "error: …" when it fails.
std::string query_db(const fs::path& data_dir, const std::string& sql) {
  std::string out;
  try {
    auto c = open_store(data_dir);
    auto st = c.prepare(sql);
    while (st.step()) {
      if (!out.empty())
        out += "\n";
      for (int i = 0; i < st.column_count(); ++i)
        out += (i ? "|" : "") + st.column_text(i);
    }
  } catch (const tulpor::db::DbError& e) {
    out = std::string("error: ") + e.what();
  }
  return out;
}

// The migrations built into the binary, as "version|name" lines.
std::size_t migration_count() {
  return tulpor::db::embedded_migrations(store_engine()).size();
}
// The highest embedded version (versions increase; a gap is allowed).
std::int64_t latest_version() {
  return tulpor::db::embedded_migrations(store_engine()).back().version;
}
std::string migrations_listing() {
  std::string out;
  for (const auto& m : tulpor::db::embedded_migrations(store_engine())) {
    if (!out.empty())
      out += "\n";
    out += std::to_string(m.version) + "|" + std::string(m.name);
  }
  return out;
}

// One server for the tests that do not stop it.
class ServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    server_ = std::make_unique<ServerProcess>(dir_->path() / "data");
  }
  static void TearDownTestSuite() {
    server_.reset();
    dir_.reset();
  }
  static std::uint16_t port() { return server_->port(); }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<ServerProcess> server_;
};
std::unique_ptr<TempDir> ServerTest::dir_;
std::unique_ptr<ServerProcess> ServerTest::server_;

TEST_F(ServerTest, ListeningLineIsExactlyOneLine) {
  EXPECT_TRUE(
      std::regex_match(server_->listening_line(),
                       std::regex(R"(tulpor-server: listening on http://127\.0\.0\.1:\d+)")));
}

TEST_F(ServerTest, Health) {
  const auto r = fetch(port(), verb::get, "/api/v1/health");
  EXPECT_EQ(r.result_int(), 200u);
  EXPECT_EQ(json_of(r), nlohmann::json({{"ok", true}}));
  EXPECT_EQ(r[bhttp::field::content_type], "application/json; charset=utf-8");
}

struct ErrorCase {
  verb method;
  std::string target;
  std::string body;
  unsigned status;
  std::string code;
};

// The frame's failures as the binary sends them (the interface is built into it, so a path that
// fell through to the interface would answer its page instead). What only a handler produces
// (500, an ApiError of its own) is in the dispatcher's unit test.
TEST_F(ServerTest, ErrorEnvelopes) {
  const std::vector<ErrorCase> cases = {
      {verb::get, "/api/v1/does-not-exist", "", 404, "NOT_FOUND"},
      {verb::get, "/api/v1/does-not-exist/deeper?x=1", "", 404, "NOT_FOUND"},
      {verb::get, "/api/v2/health", "", 404, "NOT_FOUND"},
      {verb::get, "/api", "", 404, "NOT_FOUND"},
      {verb::get, "/auth/v1/no-such-endpoint", "", 404, "NOT_FOUND"},
      {verb::get, "/realtime/v1/websocket", "", 404, "NOT_FOUND"},
      {verb::get, "/storage/v1/bucket", "", 404, "NOT_FOUND"},
      {verb::get, "/storage/v1/no-such-endpoint/x", "", 404, "NOT_FOUND"},
      // A bucket's own address takes DELETE only (the removal of several objects).
      {verb::get, "/storage/v1/object/x", "", 405, "METHOD_NOT_ALLOWED"},
      {verb::get, "/rest/v1/reviews", "", 404, "NOT_FOUND"},
      // Without --payment-sandbox its pages are unknown, and never the interface's.
      {verb::get, "/sandbox/pay/x", "", 404, "NOT_FOUND"},
      {verb::get, "/api/../../etc/passwd", "", 404, "NOT_FOUND"},
      {verb::post, "/api/v1/does-not-exist", "{not json", 400, "INVALID_JSON"},
      {verb::post, "/api/v1/health", "{\"a\":", 400, "INVALID_JSON"},
      // Parsed before routing, so before the route's token check.
      {verb::patch, "/api/v1/patients/1", "{\"a\":", 400, "INVALID_JSON"},
      {verb::delete_, "/api/v1/health", "[1,]", 400, "INVALID_JSON"},
      {verb::patch, "/api/v1/anything/7", "", 404, "NOT_FOUND"},
      {verb::delete_, "/api/v1/health", "", 405, "METHOD_NOT_ALLOWED"},
      {verb::post, "/api/v1/health", "{}", 405, "METHOD_NOT_ALLOWED"},
      // The interface answers GET and HEAD only.
      {verb::post, "/", "", 405, "METHOD_NOT_ALLOWED"},
  };
  Connection c(port());  // all on one kept-alive connection
  for (const auto& k : cases) {
    const auto r = c.request(k.method, k.target, k.body, {{"Content-Type", "application/json"}});
    EXPECT_EQ(r.result_int(), k.status) << k.target;
    EXPECT_EQ(code_of(r), k.code) << k.target;
    EXPECT_FALSE(json_of(r)["error"]["message"].get<std::string>().empty());
    EXPECT_EQ(r[bhttp::field::content_type], "application/json; charset=utf-8") << k.target;
  }
}

TEST_F(ServerTest, MethodNotAllowedCarriesAllow) {
  const auto r = fetch(port(), verb::put, "/api/v1/health");
  EXPECT_EQ(r.result_int(), 405u);
  EXPECT_EQ(r[bhttp::field::allow], "GET, HEAD, OPTIONS");
}

TEST_F(ServerTest, BodyOverTheLimitIs413WithContentLength) {
  Connection c(port());
  const std::string body(2 * 1024 * 1024, 'x');
  c.send_raw(
      "POST /api/v1/health HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Content-Length: " +
      std::to_string(body.size()) + "\r\n\r\n");
  const auto r = c.read();  // answered before the body is read
  EXPECT_EQ(r.result_int(), 413u);
  EXPECT_EQ(code_of(r), "PAYLOAD_TOO_LARGE");
  EXPECT_FALSE(r.keep_alive());
}

TEST_F(ServerTest, BodyOverTheLimitIs413WhenChunked) {
  Connection c(port());
  std::string raw = "POST /api/v1/health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string chunk(256 * 1024, ' ');
  for (int i = 0; i < 5; ++i)
    raw += "40000\r\n" + chunk + "\r\n";
  raw += "0\r\n\r\n";
  c.send_raw(raw);
  const auto r = c.read();
  EXPECT_EQ(r.result_int(), 413u);
  EXPECT_EQ(code_of(r), "PAYLOAD_TOO_LARGE");
}

TEST_F(ServerTest, BodyJustUnderTheLimitIsRead) {
  // 1 MiB of JSON whitespace around a value: read fully, parsed, then routed (405 on health).
  std::string body(1024 * 1024 - 2, ' ');
  body += "{}";
  const auto r = fetch(port(), verb::post, "/api/v1/health", body);
  EXPECT_EQ(r.result_int(), 405u);
}

// The headers a browser gets for an admitted origin and for one that is not; which origins the
// list admits is the CORS policy's unit test (dispatcher_test.cpp).
TEST_F(ServerTest, CorsHeadersForAnAdmittedOriginAndNoneForOthers) {
  for (const std::string origin : {"tulpor-app://localhost", "http://attacker.example"}) {
    SCOPED_TRACE(origin);
    const bool allowed = origin == "tulpor-app://localhost";
    const auto r =
        fetch(port(), verb::options, "/api/v1/health", {},
              {{"Origin", origin},
               {"Access-Control-Request-Method", "PATCH"},
               {"Access-Control-Request-Headers", "authorization,content-type,x-client-info"}});
    const auto g = fetch(port(), verb::get, "/api/v1/health", {}, {{"Origin", origin}});
    const auto missing = fetch(port(), verb::get, "/api/v1/nope", {}, {{"Origin", origin}});
    EXPECT_EQ(missing.result_int(), 404u);
    if (allowed) {
      EXPECT_EQ(r.result_int(), 204u);
      EXPECT_EQ(r[bhttp::field::access_control_allow_origin], origin);
      EXPECT_EQ(r[bhttp::field::access_control_allow_methods],
                "GET, POST, PUT, PATCH, DELETE, OPTIONS");
      const std::string headers(r[bhttp::field::access_control_allow_headers]);
      for (const char* h : {"authorization", "content-type", "accept-language", "apikey",
                            "x-client-info", "x-supabase-api-version", "prefer", "range"}) {
        EXPECT_NE(headers.find(h), std::string::npos) << h;
      }
      EXPECT_EQ(r[bhttp::field::access_control_max_age], "600");
      for (const Response* x : {&g, &missing}) {
        EXPECT_EQ((*x)[bhttp::field::access_control_allow_origin], origin);
        EXPECT_NE((*x)[bhttp::field::vary].find("Origin"), std::string::npos);
      }
    } else {
      EXPECT_EQ(r.result_int(), 403u);
      EXPECT_EQ(code_of(r), "ORIGIN_NOT_ALLOWED");
      for (const Response* x : {&r, &g, &missing}) {
        for (auto f :
             {bhttp::field::access_control_allow_origin, bhttp::field::access_control_allow_methods,
              bhttp::field::access_control_allow_headers}) {
          EXPECT_EQ(x->find(f), x->end());
        }
      }
    }
  }
}

TEST_F(ServerTest, PipelinedRequestsAreAnsweredInOrder) {
  Connection c(port());
  c.send_raw(
      "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n"
      "GET /api/v1/nope HTTP/1.1\r\nHost: x\r\n\r\n"
      "HEAD /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n"
      "GET /api/v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  auto a = c.read();
  auto b = c.read();
  auto h = c.read(true);
  auto d = c.read();
  EXPECT_EQ(a.result_int(), 200u);
  EXPECT_EQ(b.result_int(), 404u);
  EXPECT_EQ(h.result_int(), 200u);
  EXPECT_EQ(h[bhttp::field::content_length], "11");
  EXPECT_EQ(d.result_int(), 200u);
  EXPECT_TRUE(c.closed_by_server());
}

TEST_F(ServerTest, ContentLengthFramesTheBodyExactly) {
  // The body is exactly Content-Length bytes; what follows is the next request, not body.
  Connection c(port());
  c.send_raw(
      "POST /api/v1/nope HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Content-Length: 2\r\n\r\n{}"
      "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(c.read().result_int(), 404u);  // {} parsed fine, then no such route
  EXPECT_EQ(c.read().result_int(), 200u);
}

TEST_F(ServerTest, ContentLengthTooShortLeavesJsonMalformed) {
  Connection c(port());
  c.send_raw("POST /api/v1/nope HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\n{\"a\"");
  const auto r = c.read();
  EXPECT_EQ(r.result_int(), 400u);
  EXPECT_EQ(code_of(r), "INVALID_JSON");
}

struct BadFramingCase {
  std::string name;
  std::string raw;
};

TEST_F(ServerTest, UnparseableRequestsAre400AndClose) {
  const std::vector<BadFramingCase> cases = {
      {"garbage", "HELLO THERE\r\n\r\n"},
      {"two different lengths",
       "POST /api/v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: "
       "3\r\n\r\n{}"},
      {"negative length", "POST /api/v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n"},
      {"bad chunk size",
       "POST /api/v1/health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
      {"bad version", "GET /api/v1/health HTTP/9.9x\r\n\r\n"},
  };
  for (const auto& k : cases) {
    Connection c(port());
    c.send_raw(k.raw);
    const auto r = c.read();
    EXPECT_EQ(r.result_int(), 400u) << k.name;
    EXPECT_EQ(code_of(r), "BAD_REQUEST") << k.name;
    EXPECT_TRUE(c.closed_by_server()) << k.name;
  }
}

TEST_F(ServerTest, HugeHeaderIs431) {
  Connection c(port());
  c.send_raw("GET /api/v1/health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(40000, 'a') +
             "\r\n\r\n");
  const auto r = c.read();
  EXPECT_EQ(r.result_int(), 431u);
  EXPECT_EQ(code_of(r), "HEADERS_TOO_LARGE");
}

TEST_F(ServerTest, PathTraversalNeverReadsTheFileSystem) {
  for (const char* target :
       {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2fetc%2fpasswd",
        "/assets/../../../../etc/passwd", "/assets/%2e%2e%2f%2e%2e%2fetc%2fpasswd",
        "/%2F..%2F..%2Fetc%2Fpasswd", "//etc/passwd"}) {
    Connection c(port());
    c.send_raw(std::string("GET ") + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto r = c.read();
    EXPECT_EQ(r.body().find("root:"), std::string::npos) << target;
    // The entry page (an interface route) or the 503 when the interface is not built.
    EXPECT_TRUE(r.result_int() == 200u || r.result_int() == 503u)
        << target << " " << r.result_int();
    if (r.result_int() == 200u) {
      EXPECT_EQ(r[bhttp::field::content_type], "text/html; charset=utf-8") << target;
    }
  }
}

TEST_F(ServerTest, AccessLogHasNoQueryString) {
  const auto r = fetch(port(), verb::get, "/api/v1/health?access_token=SECRET-TOKEN-123&x=1", {},
                       {{"Authorization", "Bearer SECRET-BEARER-456"}});
  ASSERT_EQ(r.result_int(), 200u);
  std::string log;
  for (int i = 0; i < 100 && log.find("GET /api/v1/health 200") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log = server_->stderr_text();
  }
  EXPECT_TRUE(std::regex_search(
      log,
      std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z GET /api/v1/health 200 11 [0-9.]+ms)")))
      << log;
  EXPECT_EQ(log.find("SECRET"), std::string::npos);
  EXPECT_EQ(log.find("access_token"), std::string::npos);
}

TEST_F(ServerTest, ReceptionAnswersTheEntryPage) {
  if (!wa::embedded().find(wa::kEntryPage)) {
    GTEST_SKIP() << "the interface is not built (app/dist missing when the binary was built); "
                    "'make build' builds it before the C++";
  }
  auto r = fetch(port(), verb::get, "/reception");
  ASSERT_EQ(r.result_int(), 200u);
  EXPECT_EQ(r[bhttp::field::content_type], "text/html; charset=utf-8");
  EXPECT_EQ(r[bhttp::field::cache_control], "no-cache, no-store, must-revalidate");
  EXPECT_EQ(r["Content-Security-Policy"], wa::build_content_security_policy());
  const auto meta = r.body().find(R"(<meta name="tulpor-api" content="same-origin">)");
  ASSERT_NE(meta, std::string::npos);
  EXPECT_LT(meta, r.body().find("</head>"));

  // With Brotli accepted: compressed, and still with the marker.
  r = fetch(port(), verb::get, "/reception", {}, {{"Accept-Encoding", "gzip, br"}});
  ASSERT_EQ(r[bhttp::field::content_encoding], "br");
  std::string html(1 << 22, '\0');
  std::size_t size = html.size();
  ASSERT_EQ(
      BrotliDecoderDecompress(r.body().size(), reinterpret_cast<const uint8_t*>(r.body().data()),
                              &size, reinterpret_cast<uint8_t*>(html.data())),
      BROTLI_DECODER_RESULT_SUCCESS);
  html.resize(size);
  EXPECT_NE(html.find("tulpor-api"), std::string::npos);
}

TEST_F(ServerTest, AnAssetIsServedImmutable) {
  const wa::Entry* asset = nullptr;
  for (const auto& e : wa::embedded().entries()) {
    if (e.path.starts_with("/assets/")) {
      asset = &e;
      break;
    }
  }
  if (!asset)
    GTEST_SKIP() << "the interface is not built; no /assets/ file in the table";
  const std::string target(asset->path);
  auto r = fetch(port(), verb::get, target);
  ASSERT_EQ(r.result_int(), 200u);
  EXPECT_EQ(r[bhttp::field::cache_control], "public, max-age=31536000, immutable");
  EXPECT_EQ(r[bhttp::field::content_type], wa::content_type_for(target));
  EXPECT_EQ(r.body(), wa::decompress(*asset).value());
  r = fetch(port(), verb::get, target, {}, {{"Accept-Encoding", "br"}});
  EXPECT_EQ(r[bhttp::field::content_encoding], "br");
  EXPECT_EQ(r.body(), std::string(asset->brotli));
}

TEST_F(ServerTest, DatabaseIsInWalModeWithMigrationsRecorded) {
  const fs::path data = dir_->path() / "data";
  EXPECT_EQ(query_db(data, "SELECT version, name FROM schema_migrations ORDER BY version"),
            migrations_listing());
  struct stat st {};
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (on_postgres())
    return;  // no store file: the rest is SQLite's
  EXPECT_EQ(query_db(data, "PRAGMA journal_mode"), "wal");
  ASSERT_EQ(::stat((data / "tulpor.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(ServerTest, SlowClientsDoNotHoldTheThreads) {
  // More half-sent requests than the pool has threads: the I/O is asynchronous, so other
  // requests are answered while every slow one is still open. Were the threads held, the
  // health requests would wait for the slow ones to time out and be closed, and finishing a
  // slow request afterwards would find its connection gone. (How fast the answers come beside
  // slow clients is measured in bench/.)
  std::vector<std::unique_ptr<Connection>> slow;
  for (int i = 0; i < 24; ++i) {
    slow.push_back(std::make_unique<Connection>(port()));
    slow.back()->send_raw(
        "POST /api/v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{");
  }
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(fetch(port(), verb::get, "/api/v1/health").result_int(), 200u);
  for (auto& c : slow) {
    c->send_raw(std::string(99, ' '));
    EXPECT_GT(c->read().result_int(), 0u) << "a slow request lost its connection";
  }
}

TEST_F(ServerTest, ExpectContinueGetsAnInterimAnswer) {
  Connection c(port());
  c.send_raw(
      "POST /api/v1/nope HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n");
  EXPECT_EQ(c.read().result_int(), 100u);
  c.send_raw("{}");
  EXPECT_EQ(c.read().result_int(), 404u);
}

// Tests that start and stop servers of their own.

TEST(ServerLifecycle, SigtermLetsARequestInFlightFinish) {
  TempDir dir;
  ServerProcess server(dir.path() / "data");
  Connection c(server.port());
  c.send_raw("GET /api/v1/health HTTP/1.1\r\nHost: x\r\n");  // the header is not complete yet
  // The request is in flight once the server has taken the bytes off its socket.
  const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!all_read_by_server(server.port()) && std::chrono::steady_clock::now() < ceiling)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(all_read_by_server(server.port()));
  ::kill(server.pid(), SIGTERM);
  // Not accepting any more, once the signal is handled: a new connection is refused (the ones
  // tried before that are answered normally).
  bool refused = false;
  while (!refused && std::chrono::steady_clock::now() < ceiling) {
    try {
      Connection(server.port()).request(verb::get, "/api/v1/health");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } catch (const std::exception&) {
      refused = true;
    }
  }
  EXPECT_TRUE(refused);
  c.send_raw("\r\n");
  const auto r = c.read();
  EXPECT_EQ(r.result_int(), 200u);
  EXPECT_FALSE(r.keep_alive());
  EXPECT_EQ(server.stop(0, std::chrono::seconds(8)), 0);
}

TEST(ServerLifecycle, SigtermExitsZeroAfterInFlightConnections) {
  TempDir dir;
  ServerProcess server(dir.path() / "data");
  Connection idle(server.port());  // an idle kept-alive connection must not hold the stop
  EXPECT_EQ(idle.request(verb::get, "/api/v1/health").result_int(), 200u);
  EXPECT_EQ(server.stop(SIGTERM, std::chrono::seconds(8)), 0);
  EXPECT_NE(server.stderr_text().find("stopped"), std::string::npos);
}

TEST(ServerLifecycle, SigintExitsZero) {
  TempDir dir;
  ServerProcess server(dir.path() / "data");
  EXPECT_EQ(server.stop(SIGINT), 0);
}

TEST(ServerLifecycle, RestartKeepsTheSchemaAndDoesNotReapply) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  std::string first_applied;
  {
    ServerProcess server(data);
    EXPECT_NE(
        server.stderr_text().find("applied " + std::to_string(migration_count()) + " migration"),
        std::string::npos)
        << server.stderr_text();
    ASSERT_EQ(server.stop(SIGTERM), 0);
  }
  first_applied = query_db(data, "SELECT applied_at FROM schema_migrations");
  const std::string instance =
      query_db(data, "SELECT value FROM server_settings WHERE key = 'instance_id'");
  ASSERT_EQ(instance.size(), 32u);
  {
    ServerProcess server(data);
    EXPECT_EQ(fetch(server.port(), verb::get, "/api/v1/health").result_int(), 200u);
    const std::string err = server.stderr_text();
    EXPECT_NE(err.find("at schema version " + std::to_string(latest_version())), std::string::npos)
        << err;
    EXPECT_EQ(err.find("applied"), std::string::npos) << err;
    ASSERT_EQ(server.stop(SIGTERM), 0);
  }
  EXPECT_EQ(query_db(data, "SELECT count(*) FROM schema_migrations"),
            std::to_string(migration_count()));
  EXPECT_EQ(query_db(data, "SELECT applied_at FROM schema_migrations"), first_applied);
  EXPECT_EQ(query_db(data, "SELECT value FROM server_settings WHERE key = 'instance_id'"),
            instance);
}

TEST(ServerLifecycle, DatabaseNewerThanTheProgramFailsToStart) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  {
    ServerProcess server(data);
    ASSERT_EQ(server.stop(SIGTERM), 0);
  }
  open_store(data, tulpor::db::Connection::Mode::ReadWrite)
      .exec("INSERT INTO schema_migrations VALUES (9999, 'future', 'x')");
  const auto r = run_server({"--port", "0", "--data-dir", data.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("newer than this program"), std::string::npos) << r.err;
}

struct CliCase {
  std::vector<std::string> args;
  int exit_code;
  std::string out_contains;
  std::string err_contains;
};

// A PostgreSQL server that cannot be reached ends the start with the address, never the password.
TEST(ServerCommandLine, AnUnreachableDatabaseServerIsNamedWithoutItsPassword) {
  TempDir dir;
  const auto r = run_server({"--port", "0", "--data-dir", (dir.path() / "data").string(),
                             "--database-url", "postgresql://u:Secret-pw@127.0.0.1:1/db"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("cannot connect to postgresql://u:***@127.0.0.1:1/db"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Secret-pw"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Secret-pw"), std::string::npos) << r.out;
}

TEST(ServerCommandLine, FlagsAndErrors) {
  const std::vector<CliCase> cases = {
      {{"--version"}, 0, "0.1.1", ""},
      {{"--help"}, 0, "--cors-origin", ""},
      {{"--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
      {{"--port", "70000"}, 2, "", "invalid --port"},
      {{"--port"}, 2, "", "needs a value"},
      {{"--bind", "nowhere"}, 2, "", "invalid --bind"},
      {{"--cors-origin", "*"}, 2, "", "invalid --cors-origin"},
      {{"--database-url", "mysql://db/tulpor"}, 2, "", "unsupported 'mysql://db/tulpor'"},
  };
  for (const auto& k : cases) {
    const auto r = run_server(k.args);
    EXPECT_EQ(r.exit_code, k.exit_code) << k.args[0];
    EXPECT_NE(r.out.find(k.out_contains), std::string::npos) << k.args[0] << ": " << r.out;
    EXPECT_NE(r.err.find(k.err_contains), std::string::npos) << k.args[0] << ": " << r.err;
    if (k.exit_code == 2) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(ServerCommandLine, PortInUseFailsClearly) {
  TempDir dir;
  ServerProcess first(dir.path() / "a");
  const auto r = run_server(
      {"--port", std::to_string(first.port()), "--data-dir", (dir.path() / "b").string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("cannot listen"), std::string::npos) << r.err;
}

TEST(ServerCommandLine, CorsOriginFlagReplacesTheDefaults) {
  TempDir dir;
  ServerProcess server(dir.path() / "data", {"--cors-origin", "http://192.168.1.20:4000"});
  auto r = fetch(server.port(), verb::get, "/api/v1/health", {},
                 {{"Origin", "http://192.168.1.20:4000"}});
  EXPECT_EQ(r[bhttp::field::access_control_allow_origin], "http://192.168.1.20:4000");
  r = fetch(server.port(), verb::get, "/api/v1/health", {}, {{"Origin", "http://localhost:5173"}});
  EXPECT_EQ(r.find(bhttp::field::access_control_allow_origin), r.end());
}

}  // namespace
}  // namespace tulpor::testing
