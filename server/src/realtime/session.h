#pragma once
// One realtime WebSocket connection: the channel protocol's messages in (heartbeat, phx_join,
// phx_leave, access_token, broadcast, presence), replies and fan-out out. Everything runs on the
// connection's strand; the hub reaches it through Outlet, which only posts to that strand.
//
// Writes go one at a time from a bounded queue (kMaxQueuedMessages, kMaxQueuedBytes); a
// connection that falls behind is closed instead of slowing anybody else.

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "http/dispatcher.h"
#include "realtime/hub.h"
#include "realtime/wire.h"

namespace tulpor::auth {
class AuthService;
}

namespace tulpor::realtime {

class SessionRegistry;

class Session : public Outlet, public std::enable_shared_from_this<Session> {
 public:
  Session(boost::beast::tcp_stream&& stream, Hub& hub, tulpor::auth::AuthService& auth,
          SessionRegistry& registry, std::optional<Vsn> vsn);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Completes the WebSocket handshake for `request` and starts reading.
  void start(tulpor::http::BeastRequest request);
  // The server stops: a close frame "going away" (thread-safe).
  void shutdown();

  void send(std::shared_ptr<const Frame> frame) override;
  void expire(const std::string& topic, const std::string& join_ref) override;

 private:
  struct Channel {
    std::string join_ref;
    Access access;
    bool broadcast_self = false;
    bool broadcast_ack = false;
  };

  void on_accept(boost::beast::error_code ec);
  void do_read();
  void on_read(boost::beast::error_code ec);
  void arm_heartbeat_timer();
  void end();

  void handle(Message message);
  void handle_binary(std::string_view bytes);
  void on_heartbeat(const Message& m);
  void on_join(const Message& m);
  void on_leave(const Message& m);
  void on_access_token(const Message& m);
  void on_broadcast(UserBroadcast broadcast);

  // The channel's token if it is still good; otherwise the channel is closed and null returned.
  Channel* live_channel(const std::string& topic);
  // Checks a token; the error text is for the client.
  std::optional<Access> authenticate(const nlohmann::json& token, std::string& error);
  void reply(const nlohmann::json& join_ref, const nlohmann::json& ref, const std::string& topic,
             std::string_view status, nlohmann::json response);
  // Tells the client why with a "system" message, then closes the channel (phx_close).
  void close_channel(const std::string& topic, const std::string& message);

  void queue(std::shared_ptr<const Frame> frame);
  void queue_text(std::string text);
  void do_write();
  void close_with(boost::beast::websocket::close_code code, std::string reason);
  void start_close();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  Hub& hub_;
  tulpor::auth::AuthService& auth_;
  SessionRegistry& registry_;
  std::optional<Vsn> requested_vsn_;
  Vsn vsn_ = Vsn::V2;
  std::uint64_t id_ = 0;
  bool attached_ = false;
  bool accepted_ = false;
  std::optional<tulpor::http::BeastRequest> request_;
  boost::beast::flat_buffer buffer_;
  std::map<std::string, Channel> channels_;

  std::deque<std::shared_ptr<const Frame>> queue_;
  std::shared_ptr<const Frame> in_flight_;
  std::size_t queued_bytes_ = 0;
  bool closing_ = false;
  bool ended_ = false;
  std::optional<boost::beast::websocket::close_reason> close_reason_;
  boost::asio::steady_timer heartbeat_timer_;
  boost::asio::steady_timer close_timer_;
};

// The live sessions, for the server's clean stop.
class SessionRegistry {
 public:
  virtual ~SessionRegistry() = default;
  virtual void remove(Session* session) = 0;
};

}  // namespace tulpor::realtime
