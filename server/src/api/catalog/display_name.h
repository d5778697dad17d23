#pragma once
// A catalog row's display name and the folded form of a text that the list search compares.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "api/catalog/entities.h"

namespace tulpor::api::catalog {

// The value of the entity's name field: a text as it is; for a multilingual name the first
// non-blank of "uz-Latn", "uz", "ru", "en", then any other; a number as its digits; empty when
// the field is absent or blank.
std::string display_name(const EntityRules& rules, const nlohmann::json& fields);

// `text` in lower case for a case-insensitive substring search: ASCII, Latin-1, Latin
// Extended-A and Cyrillic (Uzbek letters included) are folded, and the Uzbek apostrophes
// (‘ ’ ʻ ʼ `) become "'". Bytes that are not UTF-8 are kept as they are.
std::string fold_for_search(std::string_view text);

}  // namespace tulpor::api::catalog
