#pragma once
// The address at which a phone of the clinic's network reaches this server, for the QR codes of
// sandbox payment pages: the --public-url option when the server has one, else "http://" and the
// Host header of the request (the address the desk itself used), when that is a plain host[:port].
// Without either the address is empty and the page address is a path of this server.

#include <string>
#include <string_view>

#include "http/router.h"

namespace tulpor::api::payment_qr {

// host, IPv4, [IPv6], each with an optional :port; nothing else (no user, path or blanks).
bool is_plain_host(std::string_view host);

std::string public_base(const std::string& configured_url, const tulpor::http::RequestContext& ctx);

}  // namespace tulpor::api::payment_qr
