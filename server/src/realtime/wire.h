#pragma once
// The channel protocol's frames. Version 1.0.0 sends each message as a JSON object
// {join_ref, ref, topic, event, payload}; version 2.0.0 (the JavaScript client's default) as a
// JSON array [join_ref, ref, topic, event, payload], and a user broadcast as a binary frame:
//
//   client -> server, kind 3: kind, join_ref length, ref length, topic length, event length,
//                             metadata length, payload encoding (0 bytes, 1 JSON), the five
//                             texts, then the payload
//   server -> client, kind 4: kind, topic length, event length, metadata length, payload
//                             encoding, topic, event, metadata, then the payload
//
// Every length is one byte, so each text is at most 255 bytes.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tulpor::realtime {

enum class Vsn { V1, V2 };

// "1.0.0" or "2.0.0" (absent: 1.0.0); nullopt for any other.
std::optional<Vsn> parse_vsn(std::string_view text);

struct Message {
  nlohmann::json join_ref;  // a string, or null
  nlohmann::json ref;       // a string, or null
  std::string topic;
  std::string event;
  nlohmann::json payload;
};

// A text frame; nullopt when it is not a well-formed message of that version.
std::optional<Message> decode_text(Vsn vsn, std::string_view text);
std::string encode_text(Vsn vsn, const Message& message);

// The same as encode_text with `payload_json` (valid JSON text) spliced in as the payload
// unparsed, so one payload serialised once can go to many subscribers.
std::string encode_text_raw(Vsn vsn, const nlohmann::json& join_ref, const nlohmann::json& ref,
                            std::string_view topic, std::string_view event,
                            std::string_view payload_json);

// A user broadcast (the event and payload that `channel.send({type: "broadcast"})` carries).
struct UserBroadcast {
  std::string join_ref;  // from a push; empty when absent
  std::string ref;
  std::string topic;
  std::string event;
  std::string meta;     // JSON object text, or empty
  bool json = true;     // the payload is JSON text (else raw bytes)
  std::string payload;  // JSON text or raw bytes
};

inline constexpr std::uint8_t kKindUserBroadcastPush = 3;
inline constexpr std::uint8_t kKindUserBroadcast = 4;

// A binary frame from a client (kind 3); nullopt when malformed or of another kind, or when a
// JSON payload or metadata does not parse.
std::optional<UserBroadcast> decode_broadcast_push(std::string_view bytes);
// The binary frame (kind 4) a version 2.0.0 subscriber receives; topic, event and metadata must
// be at most 255 bytes each.
std::string encode_broadcast(const UserBroadcast& broadcast);
// The text message a version 1.0.0 subscriber receives (JSON payloads only).
std::string encode_broadcast_text(const UserBroadcast& broadcast);

}  // namespace tulpor::realtime
