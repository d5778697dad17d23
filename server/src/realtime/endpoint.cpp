#include "realtime/endpoint.h"

#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "http/query.h"
#include "realtime/limits.h"

namespace tulpor::realtime {

namespace {

// Closed connections between two returns of freed memory to the system.
constexpr std::size_t kTrimAfterCloses = 64;

}  // namespace

bool Endpoint::handles(std::string_view path) const {
  return path == kEndpointPath;
}

void Endpoint::take(boost::beast::tcp_stream stream, tulpor::http::BeastRequest request,
                    std::string) {
  const auto target = tulpor::http::split_target(request.target());
  const auto query = tulpor::http::QueryParams::parse(target.query);
  const auto vsn = parse_vsn(query.get("vsn").value_or(""));
  auto session = std::make_shared<Session>(std::move(stream), hub_, auth_, *this, vsn);
  bool stopping = false;
  {
    // Under the lock: stop() either sees this session or it sees stopping_ set.
    std::lock_guard lock(mutex_);
    stopping = stopping_;
    sessions_.emplace(session.get(), session);
  }
  session->start(std::move(request));
  if (stopping)
    session->shutdown();
}

void Endpoint::stop() {
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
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
  bool trim = false;
  {
    std::lock_guard lock(mutex_);
    sessions_.erase(session);
    ++closed_since_trim_;
    if (closed_since_trim_ >= kTrimAfterCloses || sessions_.empty()) {
      closed_since_trim_ = 0;
      trim = true;
    }
  }
#if defined(__GLIBC__)
  // The allocator keeps what a burst of connections freed in its arenas; this gives it back.
  if (trim)
    ::malloc_trim(0);
#else
  (void)trim;
#endif
}

}  // namespace tulpor::realtime
