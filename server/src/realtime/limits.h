#pragma once
// Limits of the realtime endpoint.

#include <chrono>
#include <cstddef>

namespace tulpor::realtime {

// The path of the WebSocket endpoint.
inline constexpr const char* kEndpointPath = "/realtime/v1/websocket";

// Largest message a client may send (a broadcast with its payload, a join with its config).
inline constexpr std::size_t kMaxIncomingMessageBytes = 256 * 1024;
// A connection without a heartbeat for this long is closed (the client sends one every 25 s).
inline constexpr std::chrono::seconds kHeartbeatTimeout{60};
// Time for the opening handshake and for a closing handshake to complete.
inline constexpr std::chrono::seconds kHandshakeTimeout{10};
// Channels one connection may have joined at a time (the interface joins one per open page
// that refreshes on changes, a few at most).
inline constexpr std::size_t kMaxChannelsPerConnection = 20;
// Connections with a channel joined with one user's tokens (browser tabs, desks, the desktop
// program of one account); the next connection's join is refused.
inline constexpr std::size_t kMaxConnectionsPerUser = 20;
// postgres_changes bindings of one channel.
inline constexpr std::size_t kMaxBindingsPerChannel = 32;
// Messages waiting to be written to one connection; a connection that falls this far behind is
// closed.
inline constexpr std::size_t kMaxQueuedMessages = 1000;
inline constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;
// A connection the server closes is dropped after this long at most, close handshake or not (a
// peer that stopped reading never takes the close frame).
inline constexpr std::chrono::seconds kCloseGrace{2};
// Commits waiting for fan-out; more are dropped with a note on stderr.
inline constexpr std::size_t kMaxPendingBatches = 10000;

}  // namespace tulpor::realtime
