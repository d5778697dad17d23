#pragma once
// Request target helpers: split path and query, percent-decoding, query parameters.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tulpor/webassets/percent_decode.h"

namespace tulpor::http {

// The one %XX decoder, shared with the asset lookup.
using tulpor::webassets::percent_decode;

// "/a/b?x=1#f" -> path "/a/b", query "x=1" (a fragment is dropped).
struct Target {
  std::string_view path;
  std::string_view query;
};
Target split_target(std::string_view target);

class QueryParams {
 public:
  QueryParams() = default;
  // Parses "a=1&b=x%20y&a=2&flag": keys and values percent-decoded, '+' is a space.
  static QueryParams parse(std::string_view query);

  // First value of the key.
  std::optional<std::string> get(std::string_view key) const;
  std::vector<std::string> all(std::string_view key) const;
  bool has(std::string_view key) const { return get(key).has_value(); }
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace tulpor::http
