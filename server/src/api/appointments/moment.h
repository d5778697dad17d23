#pragma once
// Reading a moment a desk sends ("2026-03-01T09:30:00Z", "2026-03-01T14:30+05:00", seconds and
// fractions optional) into the ISO UTC text the store keeps.

#include <optional>
#include <string>
#include <string_view>

namespace tulpor::api::appointments {

// The moment as iso_utc writes it; nullopt for text that is not a real moment with a zone.
std::optional<std::string> iso_moment(std::string_view text);

}  // namespace tulpor::api::appointments
