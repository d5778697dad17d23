/*
 * Keeps each connection's joined channels under one mutex and delivers row changes and user
 * broadcasts to them. Sessions attach to get an id, then join, renew and leave channels by topic,
 * and detach at the end. user_connections_ records which connections hold a channel of each user,
 * so join can cap them. publish hands batches to the single fan_out_ thread, where each change is
 * matched against every channel's clinic, table grant and bindings. Both delivery paths collect
 * outlets and frames under the lock and call send or expire only after releasing it.
 */
#include "realtime/hub.h"

#include <boost/asio/post.hpp>
#include <iostream>
#include <utility>

#include "auth/service.h"
#include "realtime/limits.h"

namespace tulpor::realtime {

namespace {

// The clinic_id of a row; none when the row or its clinic_id is not known.
std::optional<std::string> clinic_id_of(const nlohmann::json& row) {
  // A missing or non-text clinic_id counts as none, so such a row reaches no channel.
  if (!row.is_object())
    return std::nullopt;
  const auto it = row.find("clinic_id");
  if (it == row.end() || !it->is_string())
    return std::nullopt;
  return it->get<std::string>();
}

// The clinic a change belongs to: the row's clinic_id (the row before, for a delete).
std::optional<std::string> clinic_of(const db::RowChange& change) {
  return clinic_id_of(change.kind == db::ChangeKind::Delete ? change.old_record : change.record);
}

nlohmann::json ref_json(const std::string& ref) {
  // A channel joined without a ref gets null as the message's ref.
  return ref.empty() ? nlohmann::json(nullptr) : nlohmann::json(ref);
}

// `data` of a postgres_changes message, in the shape the JavaScript client reads.
std::string change_data(const db::RowChange& change) {
  // columns stays an empty array when the change carries no column list.
  nlohmann::json columns = nlohmann::json::array();
  if (change.columns)
    for (const auto& c : *change.columns)
      columns.push_back({{"name", c.name}, {"type", c.type}});
  nlohmann::json data = {{"schema", "public"},
                         {"table", change.table},
                         {"commit_timestamp", auth::iso_time(change.committed_at)},
                         {"type", db::change_kind_name(change.kind)},
                         {"columns", std::move(columns)},
                         {"errors", nullptr}};
  // record is omitted for a delete and old_record for an insert; an update carries both.
  if (change.kind != db::ChangeKind::Delete)
    data["record"] = change.record;
  // An update goes to the clinic of the row as it is now; the row before goes with it only when
  // it was that clinic's too (an update that moved a row between clinics must not show the
  // first clinic's row to the second).
  const bool old_is_theirs = change.kind == db::ChangeKind::Delete ||
                             clinic_id_of(change.old_record) == clinic_id_of(change.record);
  // Example: an update moving a row from clinic A to clinic B goes to B with old_record as {}; a
  // delete always keeps its old row, since that row chose the clinic.
  if (change.kind != db::ChangeKind::Insert)
    data["old_record"] = change.old_record.is_object() && old_is_theirs ? change.old_record
                                                                        : nlohmann::json::object();
  // With the replace handler, invalid UTF-8 in row values is substituted instead of making dump
  // throw.
  return data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Hub::Hub(TableColumns columns, Clock clock)
    : columns_(std::move(columns)), clock_(std::move(clock)) {}

Hub::~Hub() {
  // Blocks until the one thread has run every queued fan-out task, so those tasks still run while
  // the hub is alive.
  fan_out_.join();
}

std::uint64_t Hub::attach(std::weak_ptr<Outlet> outlet, Vsn vsn) {
  std::lock_guard lock(mutex_);
  // Ids start at 1 and come from a counter that only grows.
  const auto id = ++connection_ids_;
  connections_.emplace(id, Connection{std::move(outlet), vsn, {}});
  return id;
}

void Hub::detach(std::uint64_t connection) {
  std::lock_guard lock(mutex_);
  const auto it = connections_.find(connection);
  if (it == connections_.end())
    return;
  // This connection is removed from every user named by its channels, and a user left with no
  // connections loses its entry.
  for (const auto& [topic, entry] : it->second.channels) {
    if (auto u = user_connections_.find(entry.access.user_id); u != user_connections_.end()) {
      u->second.erase(connection);
      if (u->second.empty())
        user_connections_.erase(u);
    }
  }
  connections_.erase(it);
}

void Hub::release_user(std::uint64_t connection, const Connection& c, const std::string& user) {
  // The connection still counts for `user` while any of its remaining channels belongs to that
  // user.
  for (const auto& [topic, entry] : c.channels)
    if (entry.access.user_id == user)
      return;
  if (auto u = user_connections_.find(user); u != user_connections_.end()) {
    u->second.erase(connection);
    if (u->second.empty())
      user_connections_.erase(u);
  }
}

bool Hub::join(std::uint64_t connection, const std::string& topic, ChannelEntry entry) {
  std::lock_guard lock(mutex_);
  const auto it = connections_.find(connection);
  if (it == connections_.end())
    return true;  // closing already; nothing to hold
  const std::string user = entry.access.user_id;
  auto& users = user_connections_[user];
  // A connection already counted for the user may join more channels; with kMaxConnectionsPerUser
  // at 20, a join from a 21st distinct connection is refused.
  if (!users.contains(connection) && users.size() >= kMaxConnectionsPerUser)
    return false;
  users.insert(connection);
  std::optional<std::string> previous_user;
  // Joining a topic again with another user's token replaces the entry, and afterwards the old
  // user loses this connection only if no other channel still names them.
  if (auto old = it->second.channels.find(topic); old != it->second.channels.end())
    previous_user = old->second.access.user_id;
  it->second.channels.insert_or_assign(topic, std::move(entry));
  if (previous_user && *previous_user != user)
    release_user(connection, it->second, *previous_user);
  return true;
}

void Hub::leave(std::uint64_t connection, const std::string& topic) {
  std::lock_guard lock(mutex_);
  if (auto it = connections_.find(connection); it != connections_.end()) {
    const auto ch = it->second.channels.find(topic);
    if (ch == it->second.channels.end())
      return;
    const std::string user = ch->second.access.user_id;
    it->second.channels.erase(ch);
    release_user(connection, it->second, user);
  }
}

void Hub::renew(std::uint64_t connection, const std::string& topic, Access access) {
  std::lock_guard lock(mutex_);
  if (auto it = connections_.find(connection); it != connections_.end()) {
    if (auto ch = it->second.channels.find(topic); ch != it->second.channels.end()) {
      // Clearing expired lets a channel that fan-out had marked expired receive changes again.
      ch->second.access = std::move(access);
      ch->second.expired = false;
    }
  }
}

void Hub::broadcast(std::uint64_t from, const UserBroadcast& broadcast, bool self) {
  std::shared_ptr<const Frame> binary;
  std::shared_ptr<const Frame> text;
  std::vector<std::pair<std::shared_ptr<Outlet>, std::shared_ptr<const Frame>>> out;
  {
    std::lock_guard lock(mutex_);
    const auto sender = connections_.find(from);
    if (sender == connections_.end())
      return;
    const auto channel = sender->second.channels.find(broadcast.topic);
    // A sender whose own channel names no clinic reaches nobody.
    if (channel == sender->second.channels.end() || !channel->second.access.clinic_id)
      return;
    const std::string& clinic = *channel->second.access.clinic_id;
    const auto now = clock_();
    for (auto& [id, c] : connections_) {
      if (id == from && !self)
        continue;
      const auto ch = c.channels.find(broadcast.topic);
      // Broadcast skips channels whose token has run out, but does not mark them expired or notify
      // them; only fan-out does that.
      if (ch == c.channels.end() || ch->second.expired || ch->second.access.clinic_id != clinic ||
          now >= ch->second.access.expires_at)
        continue;
      if (c.vsn == Vsn::V1 && !broadcast.json)
        continue;  // JSON cannot carry a binary payload
      // Moved out of the lock below: the last reference to a session must not go while the
      // hub's mutex is held (its destructor detaches).
      auto outlet = c.outlet.lock();
      if (!outlet)
        continue;
      if (c.vsn == Vsn::V2) {
        // Each encoding is built at most once per broadcast and shared by every recipient of that
        // protocol version.
        if (!binary)
          binary = std::make_shared<const Frame>(Frame{encode_broadcast(broadcast), true});
        out.emplace_back(std::move(outlet), binary);
      } else {
        if (!text)
          text = std::make_shared<const Frame>(Frame{encode_broadcast_text(broadcast), false});
        out.emplace_back(std::move(outlet), text);
      }
    }
  }
  for (auto& [outlet, frame] : out)
    outlet->send(frame);
}

void Hub::publish(std::vector<db::RowChange> changes) {
  // dropping_ makes the note print once per run of dropped batches; the next accepted batch clears
  // it.
  if (pending_batches_.load() >= kMaxPendingBatches) {
    if (!dropping_.exchange(true))
      std::cerr << "tulpor-server: realtime: fan-out is behind; changes are dropped" << std::endl;
    return;
  }
  dropping_ = false;
  ++pending_batches_;
  boost::asio::post(fan_out_, [this, changes = std::move(changes)] {
    try {
      fan_out(changes);
    } catch (const std::exception& e) {
      std::cerr << "tulpor-server: realtime: fan-out failed: " << e.what() << std::endl;
    }
    // The count is lowered even when fan_out throws, because the exception is caught above.
    --pending_batches_;
  });
}

void Hub::fan_out(const std::vector<db::RowChange>& changes) {
  struct Expiry {
    std::shared_ptr<Outlet> outlet;
    std::string topic;
    std::string join_ref;
  };
  for (const auto& change : changes) {
    const auto clinic = clinic_of(change);
    if (!clinic)
      continue;
    // The data text is built once per change and spliced into every channel's payload.
    const std::string data = change_data(change);
    std::vector<std::pair<std::shared_ptr<Outlet>, std::shared_ptr<const Frame>>> out;
    std::vector<Expiry> expiries;
    {
      std::lock_guard lock(mutex_);
      const auto now = clock_();
      for (auto& [id, c] : connections_) {
        for (auto& [topic, ch] : c.channels) {
          // A channel without bindings, or whose token does not grant the change's table, is
          // skipped before its bindings are tried.
          if (ch.expired || ch.access.clinic_id != *clinic || ch.bindings.empty() ||
              !ch.access.may_read(change.table))
            continue;
          std::string ids;
          for (const auto& b : ch.bindings) {
            if (b.wants(change)) {
              if (!ids.empty())
                ids += ',';
              ids += std::to_string(b.id);
            }
          }
          if (ids.empty())
            continue;
          auto outlet = c.outlet.lock();
          // A dead outlet makes every channel of that connection unreachable, so its remaining
          // channels are skipped.
          if (!outlet)
            break;
          // Expiry is noticed only when a change would reach the channel: with expires_at 1000, a
          // matching change at clock 1000 marks it expired and sends no data, and later changes
          // skip it until renew.
          if (now >= ch.access.expires_at) {
            ch.expired = true;
            expiries.push_back({std::move(outlet), topic, ch.join_ref});
            continue;
          }
          // ids lists every binding of the channel that wants the change, for example [3,7], so
          // the client can route the message to each of them.
          std::string payload = "{\"ids\":[" + ids + "],\"data\":" + data + "}";
          auto frame = std::make_shared<const Frame>(
              Frame{encode_text_raw(c.vsn, ref_json(ch.join_ref), nullptr, topic,
                                    "postgres_changes", payload),
                    false});
          out.emplace_back(std::move(outlet), std::move(frame));
        }
      }
    }
    for (auto& [outlet, frame] : out)
      outlet->send(std::move(frame));
    // Expiry notices go out after this change's deliveries, outside the lock.
    for (auto& e : expiries)
      e.outlet->expire(e.topic, e.join_ref);
  }
}

}  // namespace tulpor::realtime
