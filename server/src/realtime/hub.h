#pragma once
// The realtime hub: who has joined which channel with which token, and the fan-out of committed
// changes and user broadcasts to them. Isolation: a change reaches a channel only when the
// channel's token names a clinic and the changed row's `clinic_id` is that clinic; a broadcast
// reaches only channels of the same topic whose tokens name the sender's clinic.
//
// publish() is what the database's change sink calls: it queues the batch for the hub's own
// fan-out thread and returns, so the writer never waits for a subscriber.

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/change_capture.h"
#include "realtime/change_binding.h"
#include "realtime/wire.h"

namespace tulpor::realtime {

// One frame to write to a connection.
struct Frame {
  std::string data;
  bool binary = false;
};

// What a channel's token allows.
struct Access {
  std::string user_id;
  std::optional<std::string> clinic_id;  // none: the channel receives nothing
  std::int64_t expires_at = 0;           // Unix seconds
  std::vector<std::string> tables;       // the watched tables whose rows the member may read

  bool may_read(std::string_view table) const {
    for (const auto& t : tables)
      if (t == table)
        return true;
    return false;
  }
};

// A connection as the hub sees it. Both calls come from any thread and must not block.
class Outlet {
 public:
  virtual ~Outlet() = default;
  virtual void send(std::shared_ptr<const Frame> frame) = 0;
  // The token of channel `topic` (joined as `join_ref`) ran out: tell the client, drop it.
  virtual void expire(const std::string& topic, const std::string& join_ref) = 0;
};

struct ChannelEntry {
  std::string join_ref;
  Access access;
  std::vector<ChangeBinding> bindings;
  bool broadcast_self = false;
  bool expired = false;
};

class Hub {
 public:
  using Clock = std::function<std::int64_t()>;  // Unix seconds

  Hub(TableColumns columns, Clock clock);
  // Finishes the queued fan-out, then stops its thread.
  ~Hub();
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  const TableColumns& columns() const { return columns_; }
  std::int64_t now() const { return clock_(); }
  std::int64_t next_binding_id() { return ++binding_ids_; }

  // A connection; its id names it in the calls below.
  std::uint64_t attach(std::weak_ptr<Outlet> outlet, Vsn vsn);
  void detach(std::uint64_t connection);
  // Joins (or joins again) `topic` on the connection. Refused (false, nothing joined) when the
  // entry's user already has kMaxConnectionsPerUser other connections with a channel.
  bool join(std::uint64_t connection, const std::string& topic, ChannelEntry entry);
  void leave(std::uint64_t connection, const std::string& topic);
  // A fresh token for a joined channel (the caller checked that it names the same user and
  // clinic).
  void renew(std::uint64_t connection, const std::string& topic, Access access);

  // Sends a user broadcast of the connection's channel `broadcast.topic` to the other channels
  // of that topic and clinic (and back to the sender when `self`).
  void broadcast(std::uint64_t from, const UserBroadcast& broadcast, bool self);

  // Queues committed changes for fan-out; never blocks.
  void publish(std::vector<db::RowChange> changes);

 private:
  struct Connection {
    std::weak_ptr<Outlet> outlet;
    Vsn vsn;
    std::map<std::string, ChannelEntry> channels;
  };

  void fan_out(const std::vector<db::RowChange>& changes);
  // Drops `connection` from `user`'s connections when none of its channels is the user's any
  // more (mutex_ held).
  void release_user(std::uint64_t connection, const Connection& c, const std::string& user);

  const TableColumns columns_;
  const Clock clock_;
  std::atomic<std::int64_t> binding_ids_{0};
  std::mutex mutex_;
  std::uint64_t connection_ids_ = 0;
  std::map<std::uint64_t, Connection> connections_;
  // The connections with at least one channel of each user, for kMaxConnectionsPerUser.
  std::map<std::string, std::set<std::uint64_t>> user_connections_;
  std::atomic<std::size_t> pending_batches_{0};
  std::atomic<bool> dropping_{false};
  boost::asio::thread_pool fan_out_{1};
};

}  // namespace tulpor::realtime
