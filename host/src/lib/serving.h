#pragma once
// Serving the interface to the web view from the embedded asset table.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tulpor/webassets/asset_table.h"

namespace tulpor::host {

struct Response {
  int status = 200;
  std::string content_type;  // full value, e.g. "text/html; charset=utf-8"
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
  std::string body;

  const std::string* header(std::string_view name) const;
};

inline constexpr std::string_view kEntryCacheControl = "no-cache, no-store, must-revalidate";

// Request path (with an optional query) -> response. Lookup order of libs/webassets: P, P.html,
// P/index.html, the entry page. The entry page carries Cache-Control: no-cache… and the
// Content-Security-Policy `csp`. A damaged stored file answers 500; a table without an entry
// page answers 404.
Response serve(const webassets::AssetTable& table, std::string_view request_path,
               std::string_view csp);

}  // namespace tulpor::host
