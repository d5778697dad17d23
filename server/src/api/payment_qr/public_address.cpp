/*
 * Picks the base address written into sandbox QR codes, preferring the configured URL and falling
 * back to the request's Host header only when that header passes a strict character check.
 */
#include "api/payment_qr/public_address.h"

namespace tulpor::api::payment_qr {

bool is_plain_host(std::string_view host) {
  if (host.empty() || host.size() > 255)
    return false;
  for (const char ch : host) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == ':' || ch == '[' ||
                    ch == ']';
    if (!ok)
      return false;
  }
  return host.front() != ':' && host.front() != '.' && host.front() != '-';
}

std::string public_base(const std::string& configured_url,
                        const tulpor::http::RequestContext& ctx) {
  // A configured URL is used as given, without any check.
  if (!configured_url.empty())
    return configured_url;
  const std::string_view host = ctx.header("host");
  if (is_plain_host(host))
    return "http://" + std::string(host);
  // An empty base makes the sandbox page address a bare path of this server.
  return {};
}

}  // namespace tulpor::api::payment_qr
