/*
 * Builds the default origin allow-list and matches a request's Origin header against the
 * configured list by exact string comparison.
 */
#include "http/cors.h"

#include <algorithm>

#include "tulpor/build_settings.h"

namespace tulpor::http {

// The desktop origin is always on the list; development builds add the two local
// development-server origins.
std::vector<std::string> default_cors_origins(bool development) {
  std::vector<std::string> out = {"tulpor-app://localhost"};
  if (development) {
    out.emplace_back("http://localhost:5173");
    out.emplace_back("http://127.0.0.1:5173");
  }
  return out;
}

std::vector<std::string> default_cors_origins() {
  return default_cors_origins(tulpor::build::kDevelopmentBuild);
}

bool CorsPolicy::allows(std::string_view origin) const {
  // An empty or missing Origin never matches, even if the list held an empty entry.
  if (origin.empty())
    return false;
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

}  // namespace tulpor::http
