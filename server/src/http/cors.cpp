#include "http/cors.h"

#include <algorithm>

namespace tulpor::http {

std::vector<std::string> default_cors_origins() {
  return {"tulpor-app://localhost", "http://localhost:5173", "http://127.0.0.1:5173"};
}

bool CorsPolicy::allows(std::string_view origin) const {
  if (origin.empty())
    return false;
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

}  // namespace tulpor::http
