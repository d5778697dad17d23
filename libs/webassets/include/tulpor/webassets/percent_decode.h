#pragma once
// %XX decoding of URL paths and query texts, shared by the asset lookup and the server's router.

#include <string>
#include <string_view>

namespace tulpor::webassets {

// Decodes every valid %XX; an invalid or cut-off escape stays as it is. With `plus_is_space`
// (query strings) "+" becomes a blank.
std::string percent_decode(std::string_view text, bool plus_is_space = false);

}  // namespace tulpor::webassets
