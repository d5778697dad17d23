/*
 * Splits a request target into path and query, and decodes a query string into an ordered list of
 * key/value pairs that keeps duplicates.
 */
#include "http/query.h"

namespace tulpor::http {

Target split_target(std::string_view target) {
  const auto hash = target.find('#');
  // The fragment is cut first, so a '?' inside it never starts a query; both returned views point
  // into target.
  if (hash != std::string_view::npos)
    target = target.substr(0, hash);
  const auto q = target.find('?');
  if (q == std::string_view::npos)
    return {target, {}};
  return {target.substr(0, q), target.substr(q + 1)};
}

QueryParams QueryParams::parse(std::string_view query) {
  QueryParams params;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    // Empty pairs, as in "a=1&&b=2" or after a trailing '&', are skipped.
    if (pair.empty())
      continue;
    // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c", and "flag" gives an empty
    // value.
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) {
      params.items_.emplace_back(percent_decode(pair, true), std::string{});
    } else {
      params.items_.emplace_back(percent_decode(pair.substr(0, eq), true),
                                 percent_decode(pair.substr(eq + 1), true));
    }
  }
  return params;
}

// Linear scan in input order, so the first of several equal keys wins.
std::optional<std::string> QueryParams::get(std::string_view key) const {
  for (const auto& [k, v] : items_) {
    if (k == key)
      return v;
  }
  return std::nullopt;
}

std::vector<std::string> QueryParams::all(std::string_view key) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : items_) {
    if (k == key)
      out.push_back(v);
  }
  return out;
}

}  // namespace tulpor::http
