// Hostile framing at the transport: every request whose length could be read two ways is
// answered 400 and the connection closed, so nothing after it is ever taken for a request.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "http_client.h"
#include "server_process.h"

namespace tulpor::testing {
namespace {

namespace bhttp = boost::beast::http;

// A request that would be answered 200 if it were read as a request of its own.
const std::string kSmuggled = "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n";

struct HostileCase {
  std::string name;
  std::string head;  // the request line and header fields, without the empty line
  std::string body;  // what follows the empty line (then kSmuggled)
};

class HostileTransport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    server_ = std::make_unique<ServerProcess>(dir_->path() / "data");
  }
  static void TearDownTestSuite() {
    server_.reset();
    dir_.reset();
  }
  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<ServerProcess> server_;
};
std::unique_ptr<TempDir> HostileTransport::dir_;
std::unique_ptr<ServerProcess> HostileTransport::server_;

TEST_F(HostileTransport, AmbiguousFramingIs400AndCloses) {
  const std::string post = "POST /api/v1/nope HTTP/1.1\r\nHost: x\r\n";
  const std::vector<HostileCase> cases = {
      {"a coding other than chunked", post + "Transfer-Encoding: gzip\r\n", ""},
      {"an unknown coding", post + "Transfer-Encoding: identity\r\n", "0\r\n\r\n"},
      {"chunked not last", post + "Transfer-Encoding: chunked, gzip\r\n", "0\r\n\r\n"},
      {"chunked after another coding", post + "Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n"},
      {"two Transfer-Encoding lines",
       post + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n"},
      {"chunked and a length", post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n",
       "0\r\n\r\n"},
      {"a length and chunked", post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
       "0\r\n\r\n"},
      {"two different lengths", post + "Content-Length: 2\r\nContent-Length: 0\r\n", "{}"},
      {"the same length twice", post + "Content-Length: 2\r\nContent-Length: 2\r\n", "{}"},
      {"a list of lengths", post + "Content-Length: 2, 2\r\n", "{}"},
      {"a signed length", post + "Content-Length: +2\r\n", "{}"},
      {"Transfer-Encoding in HTTP/1.0",
       "POST /api/v1/nope HTTP/1.0\r\nHost: x\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n"},
      {"a folded field line", post + "X-Note: one\r\n two\r\n", ""},
      {"a folded Transfer-Encoding", post + "Transfer-Encoding:\r\n chunked\r\n", "0\r\n\r\n"},
      {"a space before the colon", post + "Transfer-Encoding : chunked\r\n", "0\r\n\r\n"},
      {"bare LF line ends", "POST /api/v1/nope HTTP/1.1\nHost: x\nContent-Length: 0\n", ""},
      {"a bare CR inside a line", post + "X-Note: a\rb\r\n", ""},
      {"a NUL in a field", post + std::string("X-Note: a\0b\r\n", 14), ""},
  };
  for (const auto& k : cases) {
    Connection c(server_->port());
    const std::string line_end = k.name == "bare LF line ends" ? "\n" : "\r\n";
    c.send_raw(k.head + line_end + k.body + kSmuggled);
    const auto r = c.read();
    EXPECT_EQ(r.result_int(), 400u) << k.name;
    EXPECT_EQ(nlohmann::json::parse(r.body())["error"]["code"], "BAD_REQUEST") << k.name;
    EXPECT_FALSE(r.keep_alive()) << k.name;
    // No second answer: the bytes after the refused request were never read as one.
    EXPECT_TRUE(c.closed_by_server()) << k.name;
  }
  // The server is still there for honest clients.
  EXPECT_EQ(fetch(server_->port(), bhttp::verb::get, "/api/v1/health").result_int(), 200u);
}

TEST_F(HostileTransport, PlainFramingStillReadsEveryRequestOnTheConnection) {
  // The strict reading keeps what is well-formed: chunked bodies, lengths with spaces around
  // them, empty lines between requests, a header arriving a few bytes at a time.
  Connection c(server_->port());
  c.send_raw(
      "POST /api/v1/nope HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: Chunked\r\n\r\n"
      "2\r\n{}\r\n0\r\n\r\n"
      "\r\n"
      "POST /api/v1/nope HTTP/1.1\r\nHost: x\r\nContent-Length:  2 \r\n\r\n{}");
  EXPECT_EQ(c.read().result_int(), 404u);
  EXPECT_EQ(c.read().result_int(), 404u);
  const std::string split = "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
  for (std::size_t i = 0; i < split.size(); i += 7)
    c.send_raw(split.substr(i, 7));
  EXPECT_EQ(c.read().result_int(), 200u);
}

}  // namespace
}  // namespace tulpor::testing
