#include "http/framing.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/field.hpp>

#include "http/blanks.h"

namespace tulpor::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

// The bytes up to and including the empty line, or npos when it is not there yet. Every line
// must end in CRLF: a bare LF or CR, a NUL or a folded line sets `bad`. Scanning starts at
// `from` (everything before it was checked by an earlier call) and, when the end is not there
// yet, `from` is left where the next call picks up.
std::size_t block_end(std::string_view bytes, bool& bad, std::size_t& from) {
  bad = false;
  const auto folded = [&](std::size_t at) {
    // A line that starts with a space or a tab continues the previous one (obs-fold).
    return at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t');
  };
  std::size_t i = from;
  if (i >= 2 && bytes[i - 2] == '\r' && bytes[i - 1] == '\n' && folded(i)) {
    bad = true;
    return std::string_view::npos;
  }
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\0' || c == '\n') {
      bad = true;  // a LF after a CR is read with the CR
      return std::string_view::npos;
    }
    if (c != '\r')
      continue;
    if (i + 1 == bytes.size()) {
      from = i;  // the LF may still come
      return std::string_view::npos;
    }
    if (bytes[i + 1] != '\n') {
      bad = true;
      return std::string_view::npos;
    }
    ++i;
    // An empty line: the header ends here.
    if (i >= 3 && bytes[i - 3] == '\r' && bytes[i - 2] == '\n')
      return i + 1;
    if (folded(i + 1)) {
      bad = true;
      return std::string_view::npos;
    }
  }
  from = bytes.size();
  return std::string_view::npos;
}

bool is_digits(std::string_view s) {
  if (s.empty())
    return false;
  for (char c : s)
    if (c < '0' || c > '9')
      return false;
  return true;
}

}  // namespace

bool framing_is_unambiguous(const bhttp::fields& fields, unsigned version) {
  const auto te = fields.equal_range(bhttp::field::transfer_encoding);
  const auto cl = fields.equal_range(bhttp::field::content_length);
  const auto te_lines = std::distance(te.first, te.second);
  const auto cl_lines = std::distance(cl.first, cl.second);
  if (te_lines > 0) {
    if (te_lines > 1 || cl_lines > 0 || version < 11)
      return false;
    return beast::iequals(trim_blanks(te.first->value()), "chunked");
  }
  if (cl_lines > 1)
    return false;
  if (cl_lines == 1)
    return is_digits(trim_blanks(cl.first->value()));
  return true;
}

HeadRead read_request_head(std::string_view bytes, RequestParser& parser, std::size_t header_limit,
                           std::size_t* checked) {
  // Empty lines between requests are tolerated.
  std::size_t skipped = 0;
  while (bytes.size() - skipped >= 2 && bytes[skipped] == '\r' && bytes[skipped + 1] == '\n')
    skipped += 2;
  const std::string_view rest = bytes.substr(skipped);
  std::size_t from = checked ? *checked : 0;
  bool bad = false;
  const std::size_t end = block_end(rest, bad, from);
  if (checked)
    *checked = from;
  if (bad)
    return {HeadStatus::refused, 0};
  if (end == std::string_view::npos)
    return {rest.size() > header_limit ? HeadStatus::too_large : HeadStatus::incomplete, 0};
  if (end > header_limit)
    return {HeadStatus::too_large, 0};

  beast::error_code ec;
  const std::size_t used = parser.put(boost::asio::buffer(rest.data(), end), ec);
  if (ec == bhttp::error::header_limit)
    return {HeadStatus::too_large, 0};
  if (ec || !parser.is_header_done() || used != end)
    return {HeadStatus::refused, 0};
  if (!framing_is_unambiguous(parser.get().base(), parser.get().version()))
    return {HeadStatus::refused, 0};
  return {HeadStatus::complete, skipped + used};
}

}  // namespace tulpor::http
