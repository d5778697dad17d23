#pragma once
// Reading a request's header at the transport boundary, strictly: a message whose length another
// party on the path could read differently (request smuggling) is refused, not guessed at.
//
// Refused (the caller answers 400 and closes the connection):
//   - a Transfer-Encoding other than exactly "chunked" (another coding, a list, several field
//     lines), or any Transfer-Encoding in an HTTP/1.0 request;
//   - Transfer-Encoding together with Content-Length;
//   - more than one Content-Length, or one that is not a plain decimal number;
//   - a field line folded onto the next line (obs-fold), a bare LF or CR, a NUL in the header;
//   - anything the HTTP parser itself refuses.

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <string_view>

namespace tulpor::http {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

enum class HeadStatus {
  complete,    // the header is in the parser; `used` bytes of the input were read
  incomplete,  // the header's end is not in the input yet
  too_large,   // the header is larger than the parser's header limit
  refused,     // malformed or ambiguous framing
};

struct HeadRead {
  HeadStatus status = HeadStatus::incomplete;
  std::size_t used = 0;
};

// Reads the header of the next request at the front of `bytes` (empty lines before it are
// skipped) into `parser`, a fresh parser whose header limit is `header_limit`. A caller that
// calls again with more bytes of the same header passes `checked` (0 at first): the lines
// already checked are not scanned again.
HeadRead read_request_head(std::string_view bytes, RequestParser& parser, std::size_t header_limit,
                           std::size_t* checked = nullptr);

// The checks of the parsed header above (Transfer-Encoding, Content-Length); true when the
// framing is unambiguous.
bool framing_is_unambiguous(const boost::beast::http::fields& fields, unsigned version);

}  // namespace tulpor::http
