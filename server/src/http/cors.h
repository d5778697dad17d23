#pragma once
// Cross-origin access for the interface when it runs from another origin: the desktop program's
// private origin (and the development server in development builds). Only origins on the
// allow-list get CORS headers.

#include <string>
#include <string_view>
#include <vector>

namespace tulpor::http {

inline constexpr std::string_view kCorsAllowMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
// The interface's own headers and those of the hosted service's JavaScript client.
inline constexpr std::string_view kCorsAllowHeaders =
    "authorization, content-type, accept, accept-language, apikey, x-client-info, "
    "x-supabase-api-version, prefer, range, x-requested-with, x-upsert, cache-control, x-metadata";
inline constexpr std::string_view kCorsExposeHeaders =
    "content-range, content-length, x-request-id";
inline constexpr std::string_view kCorsMaxAgeSeconds = "600";

// The list used without --cors-origin: the desktop program's origin, and in a development build
// (TULPOR_DEV_BUILD) the development server's too.
std::vector<std::string> default_cors_origins(bool development);
std::vector<std::string> default_cors_origins();  // for this build

class CorsPolicy {
 public:
  explicit CorsPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {}
  // Exact match of the Origin header against the list (no wildcards, no case folding).
  bool allows(std::string_view origin) const;
  const std::vector<std::string>& origins() const { return origins_; }

 private:
  std::vector<std::string> origins_;
};

}  // namespace tulpor::http
