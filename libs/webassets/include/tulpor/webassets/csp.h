#pragma once
// Content security policy of the interface's entry page, built from the build-time addresses.

#include <string>
#include <string_view>

namespace tulpor::webassets {

struct CspSources {
  std::string_view api_url = {};         // clinic API server, e.g. "http://127.0.0.1:4000"
  std::string_view auth_url = {};        // sign-in / realtime / storage service
  std::string_view analytics_host = {};  // product analytics; empty: none
  bool development = false;              // also the development server (Vite, port 5173)
};

// "scheme://host[:port]" of a URL; empty when the text is not an http(s) URL.
std::string origin_of(std::string_view url);

// connect-src is 'self', the API and sign-in origins and their ws/wss forms; the analytics host
// only when given, the development server only in a development build.
std::string content_security_policy(const CspSources& sources);

// The policy for this build's configured addresses.
const std::string& build_content_security_policy();

}  // namespace tulpor::webassets
