// libFuzzer target: what a realtime client sends. The first byte picks the reader: a text frame
// of either protocol version, the join's change bindings, or a binary broadcast frame. A decoded
// message must encode again, and a decoded broadcast must survive its own encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "realtime/change_binding.h"
#include "realtime/wire.h"

namespace {

using namespace tulpor::realtime;

const TableColumns& columns() {
  static const TableColumns table = {
      {"queues", {"id", "clinic_id", "status", "position", "called_at"}},
      {"transactions", {"id", "clinic_id", "amount_uzs", "method"}},
  };
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::uint8_t pick = data[0] % 4;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (pick) {
    case 0:
    case 1: {
      const Vsn vsn = pick == 0 ? Vsn::V1 : Vsn::V2;
      if (auto m = decode_text(vsn, bytes)) {
        const std::string again = encode_text(vsn, *m);
        if (!decode_text(vsn, again))
          std::abort();  // what we send must read back
      }
      break;
    }
    case 2: {
      const nlohmann::json changes = nlohmann::json::parse(bytes, nullptr, false);
      if (changes.is_discarded())
        break;
      std::int64_t ids = 0;
      (void)parse_bindings(changes, columns(), [&ids] { return ++ids; });
      break;
    }
    default: {
      if (auto b = decode_broadcast_push(bytes)) {
        if (b->topic.size() <= 255 && b->event.size() <= 255 && b->meta.size() <= 255)
          (void)encode_broadcast(*b);
        if (b->json)
          (void)encode_broadcast_text(*b);
      }
      break;
    }
  }
  return 0;
}
