/*
 * Drives one realtime WebSocket connection from handshake to close. start sets the socket options
 * and accepts the handshake. on_accept attaches the session to the hub and starts a read loop,
 * which decodes each text or binary frame and dispatches it by topic and event to the heartbeat,
 * join, leave, token and broadcast handlers. Replies, and hub frames posted through send, go
 * through one queue that is written one frame at a time; in_flight_ and queued_bytes_ track the
 * pending write. close_with sends a close frame once any write in progress is done, end closes the
 * socket outright, and closing_ and ended_ keep each of them from running twice.
 */
#include "realtime/session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <exception>
#include <utility>

#include "auth/service.h"
#include "realtime/limits.h"
#include "realtime/table_rights.h"

namespace tulpor::realtime {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

namespace {

constexpr std::string_view kTopicPrefix = "realtime:";
constexpr std::size_t kMaxTopicBytes = 255;  // one byte holds a topic's length in binary frames

const char* kTokenMissing = "Kirish tokeni yo'q";
const char* kTokenInvalid = "Kirish tokeni yaroqsiz";
const char* kTokenExpired = "Kirish tokeni muddati tugagan";
const char* kMemberInactive = "Hisobingiz klinikada o'chirilgan";
const char* kTokenOtherUser = "Yangi token boshqa foydalanuvchi yoki klinikaga tegishli";
const std::string kTooManyConnections = "Bitta foydalanuvchining ulanishlari soni " +
                                        std::to_string(kMaxConnectionsPerUser) +
                                        " tadan oshmasligi kerak";

// Reads config[group][key] as a boolean. A missing level, a non-object or a non-boolean value
// gives false, so {"broadcast":{"self":"yes"}} leaves self off.
bool bool_at(const nlohmann::json& config, const char* group, const char* key) {
  if (!config.is_object())
    return false;
  const auto g = config.find(group);
  if (g == config.end() || !g->is_object())
    return false;
  const auto v = g->find(key);
  return v != g->end() && v->is_boolean() && v->get<bool>();
}

}  // namespace

Session::Session(beast::tcp_stream&& stream, Hub& hub, tulpor::auth::AuthService& auth,
                 SessionRegistry& registry, std::optional<Vsn> vsn)
    : ws_(std::move(stream)),
      hub_(hub),
      auth_(auth),
      registry_(registry),
      requested_vsn_(vsn),
      vsn_(vsn.value_or(Vsn::V2)),
      heartbeat_timer_(ws_.get_executor()),
      close_timer_(ws_.get_executor()) {}

// end and close_with may already have detached, so detach runs only while attached_ is set.
// Removal from the registry happens in every case.
Session::~Session() {
  if (attached_)
    hub_.detach(id_);
  registry_.remove(this);
}

void Session::start(tulpor::http::BeastRequest request) {
  request_ = std::move(request);
  // The TCP stream's own deadline is switched off: the websocket timeout below covers the
  // handshake, and after that the heartbeat timer decides when a silent peer is dropped.
  beast::get_lowest_layer(ws_).expires_never();
  // Notifications are small frames sent as they happen: without this, Nagle's algorithm holds a
  // frame back until the previous one is acknowledged.
  boost::system::error_code nodelay_error;
  beast::get_lowest_layer(ws_).socket().set_option(asio::ip::tcp::no_delay(true), nodelay_error);
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = kHandshakeTimeout;
  // With no idle timeout and no keep-alive pings, the client's heartbeats, watched by
  // heartbeat_timer_, are the only liveness check.
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  ws_.set_option(timeouts);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& res) { res.set(beast::http::field::server, "tulpor-server"); }));
  // A message larger than kMaxIncomingMessageBytes fails the read, which reaches on_read as an
  // error and ends the connection.
  ws_.read_message_max(kMaxIncomingMessageBytes);
  // Starts the handshake on the connection's executor. self keeps the session alive until
  // on_accept runs.
  asio::dispatch(ws_.get_executor(), [self = shared_from_this()] {
    self->ws_.async_accept(*self->request_, [self](beast::error_code ec) { self->on_accept(ec); });
  });
}

void Session::on_accept(beast::error_code ec) {
  request_.reset();
  // closing_ is set when shutdown arrived during the handshake. close_with then returned early
  // because accepted_ was false, which leaves ending the connection to this line.
  if (ec || closing_)
    return end();
  accepted_ = true;
  // An unsupported vsn still completes the handshake so that the close frame can carry a reason.
  // The read is started first so that the peer's answering close frame is received. Such a session
  // is never attached to the hub.
  if (!requested_vsn_) {
    do_read();
    return close_with(websocket::close_code::protocol_error,
                      "Protokol versiyasi qo'llab-quvvatlanmaydi (vsn: 1.0.0 yoki 2.0.0)");
  }
  id_ = hub_.attach(weak_from_this(), vsn_);
  attached_ = true;
  // The heartbeat timer is armed only after attaching, so a client that never sends a heartbeat is
  // closed kHeartbeatTimeout after the handshake.
  arm_heartbeat_timer();
  do_read();
}

void Session::shutdown() {
  // Posting lets another thread call shutdown, while close_with runs on the session's executor.
  asio::post(ws_.get_executor(), [self = shared_from_this()] {
    self->close_with(websocket::close_code::going_away, "Server to'xtamoqda");
  });
}

void Session::arm_heartbeat_timer() {
  // Setting a new expiry cancels the pending wait, whose handler then returns on its error. Each
  // heartbeat therefore moves the deadline kHeartbeatTimeout forward.
  heartbeat_timer_.expires_after(kHeartbeatTimeout);
  heartbeat_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec)
      return;  // re-armed or cancelled
    self->close_with(websocket::close_code::policy_error, "Heartbeat kelmadi");
  });
}

void Session::do_read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->on_read(ec);
  });
}

void Session::on_read(beast::error_code ec) {
  if (ec)
    return end();
  const std::string data = beast::buffers_to_string(buffer_.data());
  // The buffer is emptied before the next read; otherwise the next message would be appended after
  // this one.
  buffer_.consume(buffer_.size());
  // While closing, incoming messages are dropped, but reading goes on so that the peer's close
  // frame can arrive.
  if (!closing_) {
    try {
      if (ws_.got_text()) {
        // A text frame that does not decode is ignored and gets no reply.
        if (auto m = decode_text(vsn_, data))
          handle(std::move(*m));
      } else {
        handle_binary(data);
      }
    } catch (const std::exception&) {
      // A fault in one message must not take the server down; the connection goes.
      close_with(websocket::close_code::internal_error, "Ichki xatolik");
    }
  }
  // The loop stops only on a read error. An error reply or a close started above does not stop it.
  do_read();
}

// end also sets closing_, so that queue refuses every later frame. Closing the socket makes
// pending reads, writes and closes complete with errors; their handlers call end again and return
// at ended_.
void Session::end() {
  if (ended_)
    return;
  ended_ = true;
  closing_ = true;
  heartbeat_timer_.cancel();
  close_timer_.cancel();
  if (attached_) {
    hub_.detach(id_);
    attached_ = false;
  }
  queue_.clear();
  // Set to the in-flight frame's size because that write's completion subtracts that size, which
  // brings the count back to zero.
  queued_bytes_ = in_flight_ ? in_flight_->data.size() : 0;
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().close(ignored);
}

void Session::handle(Message m) {
  // Messages on the "phoenix" topic other than heartbeat are dropped without a reply.
  if (m.topic == "phoenix") {
    if (m.event == "heartbeat")
      on_heartbeat(m);
    return;
  }
  // Join is handled before the membership check, so it works for new topics and also replaces an
  // existing join.
  if (m.event == "phx_join")
    return on_join(m);
  if (!channels_.contains(m.topic)) {
    // A leave for a topic that is not joined is still answered ok; any other event on it gets
    // "unmatched topic".
    if (m.event != "phx_leave")
      return reply(m.join_ref, m.ref, m.topic, "error", {{"reason", "unmatched topic"}});
    return reply(m.join_ref, m.ref, m.topic, "ok", nlohmann::json::object());
  }
  if (m.event == "phx_leave")
    return on_leave(m);
  if (m.event == "access_token")
    return on_access_token(m);
  if (m.event == "broadcast") {
    const auto& p = m.payload;
    if (!p.is_object() || !p.contains("event") || !p["event"].is_string())
      return reply(m.join_ref, m.ref, m.topic, "error", {{"reason", "broadcast event yo'q"}});
    UserBroadcast b;
    // A ref that is not a string becomes empty, and on_broadcast turns an empty ref back into JSON
    // null.
    b.join_ref = m.join_ref.is_string() ? m.join_ref.get<std::string>() : "";
    b.ref = m.ref.is_string() ? m.ref.get<std::string>() : "";
    b.topic = m.topic;
    b.event = p["event"].get<std::string>();
    b.json = true;
    // The payload is serialized compactly, with invalid UTF-8 replaced, and a missing payload
    // becomes "{}"; json = true marks it as JSON for the hub.
    b.payload = p.contains("payload")
                    ? p["payload"].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                    : "{}";
    return on_broadcast(std::move(b));
  }
  // Presence is acknowledged and nothing else is done with it.
  if (m.event == "presence")
    return reply(m.join_ref, m.ref, m.topic, "ok", nlohmann::json::object());
  reply(m.join_ref, m.ref, m.topic, "error", {{"reason", "Noma'lum hodisa: " + m.event}});
}

void Session::handle_binary(std::string_view bytes) {
  auto b = decode_broadcast_push(bytes);
  if (!b)
    return;  // not a frame of this protocol
  if (!channels_.contains(b->topic)) {
    return reply(b->join_ref.empty() ? nlohmann::json(nullptr) : nlohmann::json(b->join_ref),
                 b->ref.empty() ? nlohmann::json(nullptr) : nlohmann::json(b->ref), b->topic,
                 "error", {{"reason", "unmatched topic"}});
  }
  on_broadcast(std::move(*b));
}

void Session::on_heartbeat(const Message& m) {
  arm_heartbeat_timer();
  reply(nullptr, m.ref, "phoenix", "ok", nlohmann::json::object());
  // A channel whose token ran out stops here even when nothing was sent to it.
  std::vector<std::string> topics;
  for (const auto& [topic, ch] : channels_)
    topics.push_back(topic);
  for (const auto& topic : topics)
    live_channel(topic);
}

// A caller with no member record gets no clinic_id and an empty table list. Any exception other
// than AuthError gives a generic error rather than escaping.
std::optional<Access> Session::authenticate(const nlohmann::json& token, std::string& error) {
  if (!token.is_string() || token.get<std::string>().empty()) {
    error = kTokenMissing;
    return std::nullopt;
  }
  try {
    const auto caller = auth_.authenticate(token.get<std::string>());
    if (caller.member && !caller.member->active) {
      error = kMemberInactive;
      return std::nullopt;
    }
    Access access{caller.claims.user_id, std::nullopt, caller.claims.expires_at, {}};
    if (caller.member) {
      // The member's rights, worked out as for an API request.
      access.clinic_id = caller.member->clinic_id;
      access.tables = readable_tables(tulpor::auth::member_permissions(*caller.member));
    }
    return access;
  } catch (const tulpor::auth::AuthError& e) {
    error = e.is_expired_token() ? kTokenExpired : kTokenInvalid;
  } catch (const std::exception&) {
    error = "Serverda ichki xatolik";
  }
  return std::nullopt;
}

void Session::on_join(const Message& m) {
  // Used for every refusal below. It also drops a subscription left from an earlier join of the
  // same topic.
  const auto fail = [&](const std::string& reason) {
    // A failed join (again) of a joined topic ends the old subscription too.
    if (channels_.erase(m.topic) > 0)
      hub_.leave(id_, m.topic);
    reply(m.join_ref, m.ref, m.topic, "error", {{"reason", reason}});
  };
  // Only the prefix and the length are checked, so a topic of exactly 256 bytes is refused, while
  // the bare prefix "realtime:" is accepted.
  if (!m.topic.starts_with(kTopicPrefix) || m.topic.size() > kMaxTopicBytes)
    return fail("Kanal nomi noto'g'ri");
  // The channel limit counts only new topics, so rejoining a topic already held at the limit is
  // allowed.
  if (!channels_.contains(m.topic) && channels_.size() >= kMaxChannelsPerConnection)
    return fail("Bir ulanishdagi kanallar soni " + std::to_string(kMaxChannelsPerConnection) +
                " tadan oshmasligi kerak");
  const auto& payload = m.payload;
  const nlohmann::json config =
      payload.is_object() ? payload.value("config", nlohmann::json()) : nlohmann::json();
  std::string error;
  const auto access = authenticate(
      payload.is_object() ? payload.value("access_token", nlohmann::json()) : nlohmann::json(),
      error);
  if (!access)
    return fail(error);
  const nlohmann::json changes =
      config.is_object() ? config.value("postgres_changes", nlohmann::json()) : nlohmann::json();
  // The bindings are checked against the hub's known columns; any binding error refuses the whole
  // join.
  auto parsed = parse_bindings(changes, hub_.columns(), [this] { return hub_.next_binding_id(); });
  if (!parsed.bindings)
    return fail(parsed.error);

  Channel channel;
  // The join_ref comes from join_ref, else from ref, else it is empty. expire matches against it,
  // and close_channel echoes it.
  channel.join_ref = m.join_ref.is_string() ? m.join_ref.get<std::string>()
                     : m.ref.is_string()    ? m.ref.get<std::string>()
                                            : "";
  channel.access = *access;
  channel.broadcast_self = bool_at(config, "broadcast", "self");
  channel.broadcast_ack = bool_at(config, "broadcast", "ack");

  nlohmann::json listed = nlohmann::json::array();
  for (const auto& b : *parsed.bindings)
    listed.push_back(b.reply);

  ChannelEntry entry;
  entry.join_ref = channel.join_ref;
  entry.access = *access;
  entry.bindings = std::move(*parsed.bindings);
  entry.broadcast_self = channel.broadcast_self;
  // The hub refusing the join is answered with the per-user connection limit message.
  if (!hub_.join(id_, m.topic, std::move(entry))) {
    fail(kTooManyConnections);
    // A connection with nothing joined is of no use to anybody: it goes.
    if (channels_.empty())
      close_with(websocket::close_code::policy_error, kTooManyConnections);
    return;
  }
  // On a rejoin the old channel is replaced together with its join_ref, so a late expire for the
  // old join no longer matches.
  channels_.insert_or_assign(m.topic, std::move(channel));
  reply(m.join_ref, m.ref, m.topic, "ok", {{"postgres_changes", std::move(listed)}});
}

void Session::on_leave(const Message& m) {
  channels_.erase(m.topic);
  hub_.leave(id_, m.topic);
  reply(m.join_ref, m.ref, m.topic, "ok", nlohmann::json::object());
}

void Session::on_access_token(const Message& m) {
  // handle only routes here for joined topics, so at finds the channel.
  auto& channel = channels_.at(m.topic);
  std::string error;
  const auto access = authenticate(
      m.payload.is_object() ? m.payload.value("access_token", nlohmann::json()) : nlohmann::json(),
      error);
  // A bad token closes only this channel; the connection and its other channels stay.
  if (!access)
    return close_channel(m.topic, error);
  // A token may prolong a channel, never move it to another user or clinic.
  if (access->user_id != channel.access.user_id || access->clinic_id != channel.access.clinic_id)
    return close_channel(m.topic, kTokenOtherUser);
  channel.access = *access;
  hub_.renew(id_, m.topic, *access);
}

Session::Channel* Session::live_channel(const std::string& topic) {
  const auto it = channels_.find(topic);
  if (it == channels_.end())
    return nullptr;
  // At exactly expires_at the channel already counts as expired.
  if (hub_.now() >= it->second.access.expires_at) {
    close_channel(topic, kTokenExpired);
    return nullptr;
  }
  return &it->second;
}

void Session::on_broadcast(UserBroadcast b) {
  const Channel* channel = live_channel(b.topic);
  if (!channel)
    return;
  const bool ack = channel->broadcast_ack;
  const nlohmann::json join_ref =
      b.join_ref.empty() ? nlohmann::json(nullptr) : nlohmann::json(b.join_ref);
  const nlohmann::json ref = b.ref.empty() ? nlohmann::json(nullptr) : nlohmann::json(b.ref);
  // A longer event name would not fit the one-byte length of a binary frame. Without ack such an
  // event is dropped silently.
  if (b.event.size() > 255) {
    if (ack)
      reply(join_ref, ref, b.topic, "error", {{"reason", "Hodisa nomi juda uzun"}});
    return;
  }
  hub_.broadcast(id_, b, channel->broadcast_self);
  if (ack)
    reply(join_ref, ref, b.topic, "ok", nlohmann::json::object());
}

// The hub may call this from any thread, so the work is posted. The join_ref check keeps an expiry
// meant for an earlier join from closing a rejoined channel.
void Session::expire(const std::string& topic, const std::string& join_ref) {
  asio::post(ws_.get_executor(), [self = shared_from_this(), topic, join_ref] {
    const auto it = self->channels_.find(topic);
    if (it != self->channels_.end() && it->second.join_ref == join_ref)
      self->close_channel(topic, kTokenExpired);
  });
}

void Session::close_channel(const std::string& topic, const std::string& message) {
  const auto it = channels_.find(topic);
  const nlohmann::json join_ref = it == channels_.end() || it->second.join_ref.empty()
                                      ? nlohmann::json(nullptr)
                                      : nlohmann::json(it->second.join_ref);
  if (it != channels_.end())
    channels_.erase(it);
  // hub_.leave is called even when the topic is missing from channels_, and then the join_ref sent
  // is null.
  hub_.leave(id_, topic);
  queue_text(encode_text(vsn_, Message{join_ref,
                                       nullptr,
                                       topic,
                                       "system",
                                       {{"extension", "system"},
                                        {"status", "error"},
                                        {"message", message},
                                        {"channel", topic.substr(kTopicPrefix.size())}}}));
  // The client closes the channel on phx_close whose ref is the join's.
  queue_text(
      encode_text(vsn_, Message{join_ref, join_ref, topic, "phx_close", nlohmann::json::object()}));
}

void Session::reply(const nlohmann::json& join_ref, const nlohmann::json& ref,
                    const std::string& topic, std::string_view status, nlohmann::json response) {
  queue_text(encode_text(
      vsn_, Message{join_ref,
                    ref,
                    topic,
                    "phx_reply",
                    {{"status", std::string(status)}, {"response", std::move(response)}}}));
}

// This is the hub's entry point and may run on any thread; the frame is queued on the session's
// executor.
void Session::send(std::shared_ptr<const Frame> frame) {
  asio::post(ws_.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
    self->queue(std::move(frame));
  });
}

void Session::queue_text(std::string text) {
  queue(std::make_shared<const Frame>(Frame{std::move(text), false}));
}

void Session::queue(std::shared_ptr<const Frame> frame) {
  if (closing_)
    return;
  // queued_bytes_ includes the in-flight frame. When either bound is passed, the whole connection
  // is closed with try_again_later rather than dropping frames, since a gap in the stream would go
  // unnoticed.
  if (queue_.size() >= kMaxQueuedMessages || queued_bytes_ + frame->data.size() > kMaxQueuedBytes) {
    return close_with(websocket::close_code::try_again_later,
                      "Mijoz xabarlarni o'qishga ulgurmayapti");
  }
  queued_bytes_ += frame->data.size();
  queue_.push_back(std::move(frame));
  // When a write is already in flight, its completion picks up the queue.
  if (!in_flight_)
    do_write();
}

void Session::do_write() {
  if (queue_.empty())
    return;
  in_flight_ = std::move(queue_.front());
  queue_.pop_front();
  // The binary flag is set before each write because the stream applies it to the next message it
  // sends.
  ws_.binary(in_flight_->binary);
  ws_.async_write(asio::buffer(in_flight_->data),
                  [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    // The byte count is adjusted before any early return so that it stays in step
                    // with queue_.
                    self->queued_bytes_ -= self->in_flight_->data.size();
                    self->in_flight_.reset();
                    if (ec)
                      return self->end();
                    if (self->closing_) {
                      // close_reason_ is set only by close_with, so a session closed by end starts
                      // no close frame here.
                      if (self->close_reason_)
                        self->start_close();
                      return;
                    }
                    self->do_write();
                  });
}

void Session::close_with(websocket::close_code code, std::string reason) {
  if (closing_)
    return;
  closing_ = true;
  // Before the handshake there is no WebSocket to send a close over.
  if (!accepted_)
    return;  // on_accept ends the connection
  heartbeat_timer_.cancel();
  if (attached_) {
    hub_.detach(id_);
    attached_ = false;
  }
  queue_.clear();
  // Same bookkeeping as in end: the pending write's completion brings the count to zero.
  queued_bytes_ = in_flight_ ? in_flight_->data.size() : 0;
  // close_reason_ also tells the write completion to start the close.
  close_reason_ = websocket::close_reason(code, reason);
  // Whatever the peer does, the connection goes after kCloseGrace.
  close_timer_.expires_after(kCloseGrace);
  close_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (!ec)
      self->end();
  });
  // A write in progress finishes first; its completion starts the close.
  if (!in_flight_)
    start_close();
}

void Session::start_close() {
  ws_.async_close(*close_reason_, [self = shared_from_this()](beast::error_code ec) {
    if (ec)
      self->end();
    // Otherwise the read loop ends when the peer's close frame comes.
  });
}

}  // namespace tulpor::realtime
