#pragma once
// Deep links: which command-line arguments are links of a registered scheme, and
// the payload of the page's "deep_link.opened" event.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tulpor::host {

inline constexpr std::string_view kDeepLinkOpenedEvent = "deep_link.opened";

// True when `arg` is a URL of `scheme`: "<scheme>:" (scheme compared without case, RFC 3986)
// followed by at least one character.
bool is_scheme_url(std::string_view arg, std::string_view scheme);

// The arguments that are URLs of one of `schemes`, in their order.
std::vector<std::string> deep_link_arguments(const std::vector<std::string>& args,
                                             const std::vector<std::string>& schemes);

// Payload of "deep_link.opened": the array of link strings.
nlohmann::json opened_event_payload(const std::vector<std::string>& links);

}  // namespace tulpor::host
