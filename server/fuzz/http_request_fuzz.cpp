// libFuzzer target: the bytes of a connection as the transport reads them. Requests are read one
// after another (keep-alive), each header through the strict framing checks, its body through the
// parser, then answered by the dispatcher (routing, the query, the JSON body, the static site).
// Invariants: an accepted header has unambiguous framing, and no answer is a 500 (an exception
// that escaped a reader).
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "http/cors.h"
#include "http/dispatcher.h"
#include "http/framing.h"
#include "http/router.h"
#include "http/static_site.h"

namespace {

namespace bhttp = boost::beast::http;
using namespace tulpor::http;

// A router shaped like the API's: parameters, a query, a JSON body read by the handler.
struct Fixture {
  Router router;
  tulpor::webassets::AssetTable assets{{}};
  StaticSite site{assets};
  CorsPolicy cors{{"http://127.0.0.1:5173"}};
  Dispatcher dispatcher{router, site, cors};

  Fixture() {
    const auto echo = [](RequestContext& ctx) {
      nlohmann::json out = {{"params", ctx.params}, {"page", ctx.query.get("page").value_or("")}};
      if (ctx.has_json_body)
        out["body"] = ctx.body;
      return Response::json(out);
    };
    router.add(Verb::get, "/api/v1/things", echo);
    router.add(Verb::get, "/api/v1/things/:id", echo);
    router.add(Verb::post, "/api/v1/things", echo);
    router.add(Verb::patch, "/api/v1/things/:id/parts/:part", echo);
  }
};

bool transfer_coding_is_plain_chunked(const bhttp::fields& fields) {
  const auto te = fields.equal_range(bhttp::field::transfer_encoding);
  for (auto it = te.first; it != te.second; ++it) {
    std::string_view v = it->value();
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
      v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
      v.remove_suffix(1);
    if (!boost::beast::iequals(v, "chunked"))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Fixture fixture;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (int n = 0; n < 8 && !bytes.empty(); ++n) {
    RequestParser parser;
    parser.header_limit(kMaxHeaderBytes);
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    const HeadRead head = read_request_head(bytes, parser, kMaxHeaderBytes);
    if (head.status != HeadStatus::complete)
      return 0;
    const auto& fields = parser.get().base();
    if (!transfer_coding_is_plain_chunked(fields) ||
        (fields.count(bhttp::field::transfer_encoding) > 0 &&
         fields.count(bhttp::field::content_length) > 0) ||
        fields.count(bhttp::field::content_length) > 1)
      std::abort();  // a header whose length could be read two ways got through
    bytes.remove_prefix(head.used);
    if (auto length = parser.content_length(); length && *length > kMaxBodyBytes)
      return 0;  // answered 413 and closed
    parser.body_limit(kMaxBodyBytes);
    while (!parser.is_done()) {
      boost::beast::error_code ec;
      const std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
      bytes.remove_prefix(used);
      if (ec == bhttp::error::need_more && used > 0)
        continue;
      if (ec)
        return 0;  // refused, or the connection ends before the body does
      if (used == 0)
        return 0;
    }
    const BeastRequest request = parser.release();
    const BeastResponse response = fixture.dispatcher.handle(request, "127.0.0.1");
    if (response.result_int() == 500)
      std::abort();
    if (!request.keep_alive())
      return 0;
  }
  return 0;
}
