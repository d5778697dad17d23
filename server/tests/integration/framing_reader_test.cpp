// The header reader in-process: a header that arrives a byte at a time is read exactly as the
// same bytes arriving at once (the reader resumes where it stopped), good and hostile alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/dispatcher.h"
#include "http/framing.h"

namespace tulpor::testing {
namespace {

using tulpor::http::HeadRead;
using tulpor::http::HeadStatus;
using tulpor::http::read_request_head;
using tulpor::http::RequestParser;

HeadRead whole(const std::string& bytes) {
  RequestParser parser;
  return read_request_head(bytes, parser, tulpor::http::kMaxHeaderBytes);
}

// Grows the input a byte at a time as a connection would, until the reader decides.
HeadRead trickled(const std::string& bytes) {
  RequestParser parser;
  std::size_t checked = 0;
  HeadRead last;
  for (std::size_t n = 1; n <= bytes.size(); ++n) {
    last = read_request_head(std::string_view(bytes).substr(0, n), parser,
                             tulpor::http::kMaxHeaderBytes, &checked);
    if (last.status != HeadStatus::incomplete)
      break;
  }
  return last;
}

struct ReaderCase {
  std::string name;
  std::string bytes;
  HeadStatus status;
};

TEST(FramingReader, TrickledBytesReadAsTheWhole) {
  const std::string next = "GET /next HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::vector<ReaderCase> cases = {
      {"plain", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n" + next, HeadStatus::complete},
      {"empty lines first", "\r\n\r\nGET /a HTTP/1.1\r\nHost: x\r\n\r\n", HeadStatus::complete},
      {"chunked", "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       HeadStatus::complete},
      {"length with spaces", "POST /a HTTP/1.1\r\nContent-Length:  2 \r\n\r\n{}",
       HeadStatus::complete},
      {"header not finished", "GET /a HTTP/1.1\r\nHost: x\r\n", HeadStatus::incomplete},
      {"folded", "GET /a HTTP/1.1\r\nX-A: 1\r\n 2\r\n\r\n", HeadStatus::refused},
      {"folded with a tab", "GET /a HTTP/1.1\r\nX-A: 1\r\n\t2\r\n\r\n", HeadStatus::refused},
      {"space before the first field", "GET /a HTTP/1.1\r\n Host: x\r\n\r\n", HeadStatus::refused},
      {"bare LF", "GET /a HTTP/1.1\nHost: x\r\n\r\n", HeadStatus::refused},
      {"bare CR", "GET /a HTTP/1.1\r\nX-A: 1\r2\r\n\r\n", HeadStatus::refused},
      {"other coding", "POST /a HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", HeadStatus::refused},
      {"chunked not alone", "POST /a HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
       HeadStatus::refused},
      {"length twice", "POST /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx",
       HeadStatus::refused},
      {"too large",
       "GET /a HTTP/1.1\r\nX-A: " + std::string(tulpor::http::kMaxHeaderBytes, 'a') + "\r\n\r\n",
       HeadStatus::too_large},
  };
  for (const auto& k : cases) {
    const HeadRead at_once = whole(k.bytes);
    const HeadRead bytewise = trickled(k.bytes);
    EXPECT_EQ(at_once.status, k.status) << k.name;
    EXPECT_EQ(bytewise.status, k.status) << k.name;
    EXPECT_EQ(bytewise.used, at_once.used) << k.name;
  }
  // The bytes after a complete header are left for the body or the next request.
  EXPECT_EQ(whole(cases[0].bytes).used, cases[0].bytes.size() - next.size());
}

}  // namespace
}  // namespace tulpor::testing
