#pragma once
// The realtime WebSocket endpoint as the HTTP server sees it: it takes over upgrade requests for
// /realtime/v1/websocket, keeps the live sessions and closes them on the server's stop.

#include <map>
#include <memory>
#include <mutex>

#include "http/upgrade.h"
#include "realtime/session.h"

namespace tulpor::realtime {

class Endpoint final : public tulpor::http::UpgradeHandler, public SessionRegistry {
 public:
  Endpoint(Hub& hub, tulpor::auth::AuthService& auth) : hub_(hub), auth_(auth) {}

  bool handles(std::string_view path) const override;
  void take(boost::beast::tcp_stream stream, tulpor::http::BeastRequest request,
            std::string remote) override;
  void stop() override;
  std::size_t open_connections() const override;

  void remove(Session* session) override;

 private:
  Hub& hub_;
  tulpor::auth::AuthService& auth_;
  mutable std::mutex mutex_;
  std::map<Session*, std::weak_ptr<Session>> sessions_;
  bool stopping_ = false;
  std::size_t closed_since_trim_ = 0;
};

}  // namespace tulpor::realtime
