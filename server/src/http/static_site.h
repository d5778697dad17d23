#pragma once
// The built interface, served from the asset table compiled into the program (libs/webassets):
// the same lookup as the desktop program, plus the browser-only touches (the same-origin marker
// in the entry page, caching, Brotli passed through when the client accepts it).

#include <optional>
#include <string>
#include <string_view>

#include "tulpor/webassets/asset_table.h"

namespace tulpor::http {

// Put into the entry page right before </head>: the interface then talks to the server that
// served it instead of the build-time address.
inline constexpr std::string_view kSameOriginMeta =
    R"(<meta name="tulpor-api" content="same-origin">)";

inline constexpr std::string_view kImmutableCache = "public, max-age=31536000, immutable";
inline constexpr std::string_view kEntryPageCache = "no-cache, no-store, must-revalidate";
inline constexpr std::string_view kOtherFileCache = "no-cache";

struct StaticFile {
  std::string_view content_type;
  std::string_view cache_control;
  bool is_entry_page = false;
  bool brotli = false;               // bytes() are Brotli-compressed
  std::string_view stored;           // bytes that live as long as the StaticSite
  std::optional<std::string> owned;  // decompressed bytes, when no stored form fits

  std::string_view bytes() const { return owned ? std::string_view(*owned) : stored; }
};

std::string insert_same_origin_meta(std::string html);

class StaticSite {
 public:
  // Prepares the entry page once (decompress, add the marker, compress again).
  explicit StaticSite(const tulpor::webassets::AssetTable& table);

  bool available() const { return entry_ != nullptr; }
  // nullopt when the table has no entry page (the interface was not built) or an entry is damaged.
  std::optional<StaticFile> lookup(std::string_view request_target, bool accepts_brotli) const;

 private:
  const tulpor::webassets::AssetTable& table_;
  const tulpor::webassets::Entry* entry_ = nullptr;
  std::string entry_html_;
  std::string entry_brotli_;
};

// Whether an Accept-Encoding value admits "br" (q=0 refuses).
bool accepts_brotli(std::string_view accept_encoding);

}  // namespace tulpor::http
