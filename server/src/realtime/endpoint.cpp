#include "realtime/endpoint.h"

#include <vector>

#include "http/query.h"
#include "realtime/limits.h"

namespace tulpor::realtime {

bool Endpoint::handles(std::string_view path) const {
  return path == kEndpointPath;
}

void Endpoint::take(boost::beast::tcp_stream stream, tulpor::http::BeastRequest request,
                    std::string) {
  if (stopping_) {
    boost::beast::error_code ignored;
    stream.socket().close(ignored);
    return;
  }
  const auto target = tulpor::http::split_target(request.target());
  const auto query = tulpor::http::QueryParams::parse(target.query);
  const auto vsn = parse_vsn(query.get("vsn").value_or(""));
  auto session = std::make_shared<Session>(std::move(stream), hub_, auth_, *this, vsn);
  {
    std::lock_guard lock(mutex_);
    sessions_.emplace(session.get(), session);
  }
  session->start(std::move(request));
}

void Endpoint::stop() {
  stopping_ = true;
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(mutex_);
    for (auto& [ptr, weak] : sessions_)
      if (auto s = weak.lock())
        live.push_back(std::move(s));
  }
  for (auto& s : live)
    s->shutdown();
}

std::size_t Endpoint::open_connections() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

void Endpoint::remove(Session* session) {
  std::lock_guard lock(mutex_);
  sessions_.erase(session);
}

}  // namespace tulpor::realtime
