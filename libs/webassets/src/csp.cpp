/*
 * Builds the text of the entry page's content security policy. origin_of trims a URL to its
 * http(s) origin, and the API and sign-in origins are gathered into connect-src with their ws/wss
 * forms, without repeats. The other directives are fixed. build_content_security_policy computes
 * the policy once from the build settings and returns that same string on every later call.
 */
#include "tulpor/webassets/csp.h"

#include <algorithm>
#include <vector>

#include "tulpor/build_settings.h"

namespace tulpor::webassets {

std::string origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos)
    return {};
  const std::string_view scheme = url.substr(0, scheme_end);
  if (scheme != "http" && scheme != "https")
    return {};
  const auto host_end = url.find_first_of("/?#", scheme_end + 3);
  const std::string_view origin = url.substr(0, host_end);
  if (origin.size() == scheme_end + 3)
    return {};
  return std::string(origin);
}

namespace {

// http -> ws, https -> wss: the realtime socket of the same service.
std::string websocket_origin(const std::string& origin) {
  // Meant for the output of origin_of; an empty or non-http text gives an empty result, which
  // add_unique then skips.
  if (origin.starts_with("https://"))
    return "wss://" + origin.substr(8);
  if (origin.starts_with("http://"))
    return "ws://" + origin.substr(7);
  return {};
}

// Keeps first-seen order, so the policy text is stable. An empty value, from an unparsable URL or
// a missing analytics host, is skipped. Equal API and sign-in origins give one entry and one
// socket form.
void add_unique(std::vector<std::string>& list, std::string value) {
  if (!value.empty() && std::find(list.begin(), list.end(), value) == list.end()) {
    list.push_back(std::move(value));
  }
}

}  // namespace

std::string content_security_policy(const CspSources& sources) {
  std::vector<std::string> connect = {"'self'"};
  const std::string api = origin_of(sources.api_url);
  const std::string auth = origin_of(sources.auth_url);
  add_unique(connect, api);
  add_unique(connect, auth);
  add_unique(connect, websocket_origin(api));
  add_unique(connect, websocket_origin(auth));
  // The analytics host is added as given, not passed through origin_of.
  add_unique(connect, std::string(sources.analytics_host));
  if (sources.development) {
    for (const char* dev : {"http://localhost:5173", "http://127.0.0.1:5173"}) {
      add_unique(connect, dev);
      add_unique(connect, websocket_origin(dev));
    }
  }

  std::string connect_src = "connect-src";
  for (const auto& s : connect)
    connect_src += " " + s;

  return "default-src 'self'; "
         "img-src 'self' data: blob: https:; "
         "style-src 'self' 'unsafe-inline'; "
         "font-src 'self' data:; "
         "script-src 'self'; " +
         connect_src +
         "; "
         "frame-ancestors 'none'; "
         "object-src 'none'; "
         "base-uri 'self'";
}

const std::string& build_content_security_policy() {
  // A function-local static: built on the first call from the build constants, after which the
  // same reference is returned.
  static const std::string policy =
      content_security_policy({tulpor::build::kApiUrl, tulpor::build::kAuthUrl,
                               tulpor::build::kAnalyticsHost, tulpor::build::kDevelopmentBuild});
  return policy;
}

}  // namespace tulpor::webassets
