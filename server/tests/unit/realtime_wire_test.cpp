// Frames of the channel protocol: both serializer versions, and the binary user broadcasts of
// version 2.0.0 byte for byte (the layout the JavaScript client writes and reads).
#include <gtest/gtest.h>

#include "realtime/wire.h"

namespace tulpor::realtime {
namespace {

using nlohmann::json;

TEST(RealtimeWire, DecodesBothVersionsAndRefusesOtherShapes) {
  // Version 2 is a five-element array of join_ref, ref, topic, event and payload, each read by
  // position.
  const auto v2 = decode_text(Vsn::V2, R"(["3","4","realtime:q","phx_join",{"a":1}])");
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->join_ref, "3");
  EXPECT_EQ(v2->ref, "4");
  EXPECT_EQ(v2->topic, "realtime:q");
  EXPECT_EQ(v2->event, "phx_join");
  EXPECT_EQ(v2->payload, json({{"a", 1}}));

  // Version 1 is an object keyed by name; a null join_ref is kept as JSON null rather than
  // refused.
  const auto v1 = decode_text(
      Vsn::V1, R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"9","join_ref":null})");
  ASSERT_TRUE(v1);
  EXPECT_TRUE(v1->join_ref.is_null());
  EXPECT_EQ(v1->ref, "9");

  // Refused under version 2: an object, an array of four, a numeric join_ref, a numeric topic,
  // text that is not JSON, and an empty frame.
  for (const char* bad : {R"({"topic":"t","event":"e"})", R"([null,null,"t","e"])",
                          R"([1,null,"t","e",{}])", R"([null,null,5,"e",{}])", "not json", ""})
    EXPECT_FALSE(decode_text(Vsn::V2, bad)) << bad;
  // Each version accepts only its own shape: the array is refused under version 1, and so is an
  // object that has a topic but no event or payload.
  EXPECT_FALSE(decode_text(Vsn::V1, R"([null,null,"t","e",{}])"));
  EXPECT_FALSE(decode_text(Vsn::V1, R"({"topic":"t"})"));
}

TEST(RealtimeWire, EncodesRepliesInTheVersionsShape) {
  const Message m{"1", "2", "realtime:q", "phx_reply", {{"status", "ok"}}};
  EXPECT_EQ(encode_text(Vsn::V2, m), R"(["1","2","realtime:q","phx_reply",{"status":"ok"}])");
  // Version 1 output is compared as parsed JSON, so the order of keys in its text does not matter.
  EXPECT_EQ(json::parse(encode_text(Vsn::V1, m)), json({{"join_ref", "1"},
                                                        {"ref", "2"},
                                                        {"topic", "realtime:q"},
                                                        {"event", "phx_reply"},
                                                        {"payload", {{"status", "ok"}}}}));
}

// Builds a client push: kind byte 3, one length byte each for join_ref, ref, topic, event and
// metadata, the encoding byte, then the five texts and the payload, which has no length byte and
// takes whatever remains.
std::string push_frame(std::string_view join_ref, std::string_view ref, std::string_view topic,
                       std::string_view event, std::string_view meta, std::uint8_t encoding,
                       std::string_view payload) {
  std::string out;
  out += static_cast<char>(3);
  for (auto s : {join_ref, ref, topic, event, meta})
    out += static_cast<char>(s.size());
  out += static_cast<char>(encoding);
  for (auto s : {join_ref, ref, topic, event, meta, payload})
    out += s;
  return out;
}

TEST(RealtimeWire, ReadsBroadcastPushesAndWritesBroadcasts) {
  // Encoding 1 marks a JSON payload, so b->json is set and the payload text is kept as it was
  // sent.
  const auto b = decode_broadcast_push(
      push_frame("1", "7", "realtime:room", "ping", R"({"k":1})", 1, R"({"n":2})"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->join_ref, "1");
  EXPECT_EQ(b->ref, "7");
  EXPECT_EQ(b->topic, "realtime:room");
  EXPECT_EQ(b->event, "ping");
  EXPECT_EQ(b->meta, R"({"k":1})");
  EXPECT_TRUE(b->json);
  EXPECT_EQ(b->payload, R"({"n":2})");

  // Kind 4: kind, topic, event and metadata lengths, encoding, then the texts and the payload.
  const std::string expected = std::string("\x04\x0d\x04\x07\x01", 5) + "realtime:room" + "ping" +
                               R"({"k":1})" + R"({"n":2})";
  // Traced: 0x0d is the 13 bytes of realtime:room, 0x04 the 4 of ping, 0x07 the 7 of the metadata,
  // and 0x01 the JSON encoding. join_ref and ref are left out of the written frame.
  EXPECT_EQ(encode_broadcast(*b), expected);
  // The text form wraps the broadcast in a version 1 object with null refs and event broadcast,
  // parsing the metadata and payload back into JSON.
  EXPECT_EQ(json::parse(encode_broadcast_text(*b)), json({{"join_ref", nullptr},
                                                          {"ref", nullptr},
                                                          {"topic", "realtime:room"},
                                                          {"event", "broadcast"},
                                                          {"payload",
                                                           {{"type", "broadcast"},
                                                            {"event", "ping"},
                                                            {"payload", {{"n", 2}}},
                                                            {"meta", {{"k", 1}}}}}}));

  const std::string raw("\x00\xff\x01", 3);
  // Encoding 0 marks a binary payload; the bytes 0x00 and 0xff come through decoding unchanged.
  const auto binary = decode_broadcast_push(push_frame("", "", "realtime:r", "b", "", 0, raw));
  ASSERT_TRUE(binary);
  EXPECT_FALSE(binary->json);
  EXPECT_EQ(binary->payload, raw);
  // The written header is 5 bytes, followed by the 10 bytes of realtime:r, the 1 of b and empty
  // metadata, so everything after offset 16 is the payload alone.
  EXPECT_EQ(encode_broadcast(*binary).substr(5 + 10 + 1), raw);
}

TEST(RealtimeWire, RefusesMalformedBroadcastPushes) {
  const std::string good = push_frame("1", "2", "realtime:r", "e", "", 1, "{}");
  EXPECT_TRUE(decode_broadcast_push(good));
  // The good frame has a 7-byte header and 1 + 1 + 10 + 1 bytes of texts, so every cut from 0 to
  // 19 ends before the payload and must be refused.
  for (std::size_t cut = 0; cut < 7 + 1 + 1 + 10 + 1; ++cut)
    EXPECT_FALSE(decode_broadcast_push(good.substr(0, cut))) << cut;
  EXPECT_FALSE(decode_broadcast_push(push_frame("1", "2", "t", "e", "", 1, "{not json")));
  // Metadata that is valid JSON but not an object is refused.
  EXPECT_FALSE(decode_broadcast_push(push_frame("1", "2", "t", "e", "[1]", 1, "{}")));
  // Encoding 2 is refused, unlike 0 and 1 above.
  EXPECT_FALSE(decode_broadcast_push(push_frame("1", "2", "t", "e", "", 2, "{}")));
  std::string other_kind = good;
  // A frame of kind 4, the layout encode_broadcast writes, is not accepted as a push.
  other_kind[0] = 4;
  EXPECT_FALSE(decode_broadcast_push(other_kind));
}

}  // namespace
}  // namespace tulpor::realtime
