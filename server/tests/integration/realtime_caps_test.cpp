// Realtime connections are bounded per user and per connection, and what closed connections
// held is given back: the real binary, WebSocket clients on loopback.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "demo_clinic.h"
#include "realtime/limits.h"
#include "server_process.h"

namespace tulpor::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using json = nlohmann::json;
using tulpor::realtime::kMaxChannelsPerConnection;
using tulpor::realtime::kMaxConnectionsPerUser;

// One realtime connection speaking the protocol's version 1.0.0 (JSON objects).
class Socket {
 public:
  explicit Socket(std::uint16_t port) : ws_(ioc_) {
    asio::ip::tcp::resolver resolver(ioc_);
    asio::connect(ws_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    ws_.handshake("127.0.0.1", "/realtime/v1/websocket?apikey=k&vsn=1.0.0");
  }
  // Joins `topic` with `bindings` change bindings of the queues; the reply's status, and its
  // reason when it is an error.
  std::pair<std::string, std::string> join(const std::string& topic, const std::string& token,
                                           int bindings = 4) {
    json changes = json::array();
    for (int i = 0; i < bindings; ++i)
      changes.push_back({{"event", "*"}, {"schema", "public"}, {"table", "queues"}});
    send({{"join_ref", topic},
          {"ref", topic},
          {"topic", "realtime:" + topic},
          {"event", "phx_join"},
          {"payload", {{"config", {{"postgres_changes", changes}}}, {"access_token", token}}}});
    const json reply = read();
    return {reply["payload"]["status"], reply["payload"]["response"].value("reason", "")};
  }
  void leave(const std::string& topic) {
    send({{"join_ref", topic},
          {"ref", "leave-" + topic},
          {"topic", "realtime:" + topic},
          {"event", "phx_leave"},
          {"payload", json::object()}});
    read();
  }
  // The close code the server closes with, after whatever it sends first.
  std::optional<int> closed_with() {
    try {
      for (;;)
        read();
    } catch (const boost::system::system_error& e) {
      if (e.code() == websocket::error::closed)
        return ws_.reason().code;
    }
    return std::nullopt;
  }
  void close() {
    boost::system::error_code ec;
    ws_.close(websocket::close_code::normal, ec);
  }

 private:
  void send(const json& message) { ws_.write(asio::buffer(message.dump())); }
  json read() {
    beast::flat_buffer b;
    ws_.read(b);
    return json::parse(beast::buffers_to_string(b.data()));
  }

  asio::io_context ioc_;
  websocket::stream<asio::ip::tcp::socket> ws_;
};

// Resident memory of the process, in KiB.
long rss_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

class RealtimeCaps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    clinic::copy_prepared_demo(dir_->path() / "data", true);
    server_ =
        std::make_unique<ServerProcess>(dir_->path() / "data", std::vector<std::string>{"--demo"});
    tokens_ = clinic::renew_demo_sessions(server_->port());
  }
  static void TearDownTestSuite() {
    server_.reset();
    dir_.reset();
  }
  static std::uint16_t port() { return server_->port(); }
  // `count` connections of the user of `token`, each with one channel joined.
  static std::vector<std::unique_ptr<Socket>> open_joined(const std::string& token,
                                                          std::size_t count,
                                                          const std::string& prefix) {
    std::vector<std::unique_ptr<Socket>> out;
    for (std::size_t i = 0; i < count; ++i) {
      out.push_back(std::make_unique<Socket>(port()));
      EXPECT_EQ(out.back()->join(prefix + std::to_string(i), token).first, "ok") << i;
    }
    return out;
  }

  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<ServerProcess> server_;
  static inline std::map<std::string, std::string> tokens_;
};

TEST_F(RealtimeCaps, OneUsersConnectionsAreCappedAndFreedOnClose) {
  const auto& reception = tokens_.at("receptionist");
  auto sockets = open_joined(reception, kMaxConnectionsPerUser, "desk");

  // One more connection of the same user: its join is refused and the connection closed.
  Socket extra(port());
  const auto [status, reason] = extra.join("extra", reception);
  EXPECT_EQ(status, "error");
  EXPECT_NE(reason.find(std::to_string(kMaxConnectionsPerUser)), std::string::npos) << reason;
  EXPECT_EQ(extra.closed_with(), static_cast<int>(websocket::close_code::policy_error));

  // The cap is per user: another member of the clinic still joins.
  Socket doctor(port());
  EXPECT_EQ(doctor.join("doctor", tokens_.at("doctor")).first, "ok");

  // More channels on one of the user's connections join there, up to the per-connection cap.
  for (std::size_t i = 1; i < kMaxChannelsPerConnection; ++i)
    EXPECT_EQ(sockets[0]->join("more" + std::to_string(i), reception).first, "ok") << i;
  EXPECT_EQ(sockets[0]->join("one-too-many", reception).first, "error");

  // A connection that leaves its only channel frees its place at once...
  sockets[1]->leave("desk1");
  auto replacement = open_joined(reception, 1, "replacement");
  // ...and so do closed ones: after all of them close, the user has every place again.
  replacement.clear();
  for (auto& s : sockets)
    s->close();
  sockets.clear();
  const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<std::unique_ptr<Socket>> again;
  while (std::chrono::steady_clock::now() < ceiling) {
    // The server notices the closes on its own threads: retry until every place is back.
    auto probe = std::make_unique<Socket>(port());
    if (probe->join("again" + std::to_string(again.size()), reception).first != "ok") {
      again.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    again.push_back(std::move(probe));
    if (again.size() == kMaxConnectionsPerUser)
      break;
  }
  EXPECT_EQ(again.size(), kMaxConnectionsPerUser);
}

TEST_F(RealtimeCaps, MemoryOfClosedConnectionsGoesBack) {
  // Every demo member fills their connections with channels of many bindings, all close, and
  // the server's resident memory comes back near where it was.
  const pid_t pid = server_->pid();
  { auto warm = open_joined(tokens_.at("receptionist"), 2, "warm"); }
  const long before = rss_kib(pid);
  long peak = before;
  {
    std::vector<std::unique_ptr<Socket>> all;
    for (const auto& [role, token] : tokens_) {
      for (std::size_t i = 0; i < kMaxConnectionsPerUser; ++i) {
        all.push_back(std::make_unique<Socket>(port()));
        for (std::size_t c = 0; c < kMaxChannelsPerConnection; ++c)
          ASSERT_EQ(
              all.back()->join(role + std::to_string(i) + "-" + std::to_string(c), token, 32).first,
              "ok");
      }
    }
    peak = rss_kib(pid);
    for (auto& s : all)
      s->close();
  }
  const long grown = peak - before;
  ASSERT_GT(grown, 0);
  // Generous: a third of what the connections took may stay (allocator caches, the pool's
  // threads' arenas), not all of it.
  const long allowed = before + grown / 3;
  const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (rss_kib(pid) > allowed && std::chrono::steady_clock::now() < ceiling)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LE(rss_kib(pid), allowed) << "before " << before << " KiB, peak " << peak << " KiB";
}

}  // namespace
}  // namespace tulpor::testing
