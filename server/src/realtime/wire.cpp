/*
 * Converts channel messages between wire bytes and Message or UserBroadcast values. Text frames
 * are JSON: in V2 a five-element array [join_ref, ref, topic, event, payload], in V1 an object
 * with those keys. decode_text checks the shape and the ref types, and encode_text_raw splices an
 * already serialized payload in unchanged. Binary frames carry user broadcasts as a kind byte,
 * one-byte part lengths and an encoding byte, followed by the parts and the payload.
 */
#include "realtime/wire.h"

namespace tulpor::realtime {

namespace {

// A ref must be null or a string; a numeric ref rejects the message.
bool is_ref(const nlohmann::json& v) {
  return v.is_null() || v.is_string();
}

// Invalid UTF-8 is replaced instead of making dump throw.
std::string json_text(const nlohmann::json& v) {
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_quoted(std::string_view text) {
  return json_text(nlohmann::json(std::string(text)));
}

bool parses_as_json(std::string_view text) {
  return nlohmann::json::accept(text);
}

}  // namespace

std::optional<Vsn> parse_vsn(std::string_view text) {
  // A missing vsn means V1.
  if (text.empty() || text == "1.0.0")
    return Vsn::V1;
  if (text == "2.0.0")
    return Vsn::V2;
  return std::nullopt;
}

std::optional<Message> decode_text(Vsn vsn, std::string_view text) {
  // Parsing without exceptions: a syntax error gives a discarded value.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded())
    return std::nullopt;
  Message m;
  if (vsn == Vsn::V2) {
    if (!doc.is_array() || doc.size() != 5 || !is_ref(doc[0]) || !is_ref(doc[1]) ||
        !doc[2].is_string() || !doc[3].is_string())
      return std::nullopt;
    m.join_ref = std::move(doc[0]);
    m.ref = std::move(doc[1]);
    m.topic = doc[2].get<std::string>();
    m.event = doc[3].get<std::string>();
    m.payload = std::move(doc[4]);
  } else {
    if (!doc.is_object() || !doc.contains("topic") || !doc["topic"].is_string() ||
        !doc.contains("event") || !doc["event"].is_string())
      return std::nullopt;
    m.join_ref = doc.value("join_ref", nlohmann::json(nullptr));
    m.ref = doc.value("ref", nlohmann::json(nullptr));
    if (!is_ref(m.join_ref) || !is_ref(m.ref))
      return std::nullopt;
    m.topic = doc["topic"].get<std::string>();
    m.event = doc["event"].get<std::string>();
    m.payload = doc.value("payload", nlohmann::json::object());
  }
  // An explicit null payload becomes {}, the same as a missing one in V1.
  if (m.payload.is_null())
    m.payload = nlohmann::json::object();
  return m;
}

std::string encode_text(Vsn vsn, const Message& m) {
  return encode_text_raw(vsn, m.join_ref, m.ref, m.topic, m.event, json_text(m.payload));
}

std::string encode_text_raw(Vsn vsn, const nlohmann::json& join_ref, const nlohmann::json& ref,
                            std::string_view topic, std::string_view event,
                            std::string_view payload_json) {
  std::string out;
  // The extra 64 bytes are only a capacity hint for the punctuation and the refs.
  out.reserve(payload_json.size() + topic.size() + event.size() + 64);
  if (vsn == Vsn::V2) {
    out += '[';
    out += json_text(join_ref);
    out += ',';
    out += json_text(ref);
    out += ',';
    out += json_quoted(topic);
    out += ',';
    out += json_quoted(event);
    out += ',';
    // The payload is inserted verbatim, so callers must pass valid JSON text.
    out += payload_json;
    out += ']';
  } else {
    out += "{\"join_ref\":";
    out += json_text(join_ref);
    out += ",\"ref\":";
    out += json_text(ref);
    out += ",\"topic\":";
    out += json_quoted(topic);
    out += ",\"event\":";
    out += json_quoted(event);
    out += ",\"payload\":";
    out += payload_json;
    out += '}';
  }
  return out;
}

std::optional<UserBroadcast> decode_broadcast_push(std::string_view bytes) {
  // The header is a kind byte, five lengths and an encoding byte, 7 bytes in all. With lengths 1,
  // 1, 10, 4 and 0, the topic occupies offsets 9 to 18.
  constexpr std::size_t kHeader = 7;
  if (bytes.size() < kHeader || static_cast<std::uint8_t>(bytes[0]) != kKindUserBroadcastPush)
    return std::nullopt;
  std::size_t lengths[5];
  for (std::size_t i = 0; i < 5; ++i)
    lengths[i] = static_cast<std::uint8_t>(bytes[1 + i]);
  const auto encoding = static_cast<std::uint8_t>(bytes[6]);
  if (encoding > 1)
    return std::nullopt;
  std::size_t offset = kHeader;
  std::string_view parts[5];
  for (std::size_t i = 0; i < 5; ++i) {
    // offset never exceeds size here, so the subtraction cannot wrap; each part must fit in what
    // is left.
    if (bytes.size() - offset < lengths[i])
      return std::nullopt;
    parts[i] = bytes.substr(offset, lengths[i]);
    offset += lengths[i];
  }
  UserBroadcast b;
  b.join_ref = parts[0];
  b.ref = parts[1];
  b.topic = parts[2];
  b.event = parts[3];
  b.meta = parts[4];
  b.json = encoding == 1;
  // Everything after the five parts is the payload.
  b.payload = bytes.substr(offset);
  if (b.json && !parses_as_json(b.payload))
    return std::nullopt;
  if (!b.meta.empty()) {
    const auto meta = nlohmann::json::parse(b.meta, nullptr, false);
    if (!meta.is_object())
      return std::nullopt;
  }
  return b;
}

// The outgoing frame has no refs: a kind byte, three lengths and the encoding byte, then the
// parts. Each length fits one byte because joins cap topics at 255 bytes, on_broadcast refuses
// longer events, and meta arrives with a one-byte length.
std::string encode_broadcast(const UserBroadcast& b) {
  std::string out;
  out.reserve(5 + b.topic.size() + b.event.size() + b.meta.size() + b.payload.size());
  out += static_cast<char>(kKindUserBroadcast);
  out += static_cast<char>(static_cast<std::uint8_t>(b.topic.size()));
  out += static_cast<char>(static_cast<std::uint8_t>(b.event.size()));
  out += static_cast<char>(static_cast<std::uint8_t>(b.meta.size()));
  out += static_cast<char>(b.json ? 1 : 0);
  out += b.topic;
  out += b.event;
  out += b.meta;
  out += b.payload;
  return out;
}

std::string encode_broadcast_text(const UserBroadcast& b) {
  std::string payload = "{\"type\":\"broadcast\",\"event\":";
  payload += json_quoted(b.event);
  payload += ",\"payload\":";
  payload += b.payload;
  if (!b.meta.empty()) {
    payload += ",\"meta\":";
    payload += b.meta;
  }
  payload += '}';
  // Always framed as a V1 object with null refs.
  return encode_text_raw(Vsn::V1, nullptr, nullptr, b.topic, "broadcast", payload);
}

}  // namespace tulpor::realtime
