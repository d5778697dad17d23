/*
 * Looks up the built interface's files in a path-sorted table and turns request targets into table
 * entries, falling back to the entry page so that interface routes load the interface. resolve
 * normalises the target, tries up to three keys through AssetTable::find (a binary search), then
 * falls back to the entry page. content_type_for picks a media type from the extension, and
 * decompress expands a found entry's Brotli stream to exactly its recorded size.
 */
#include "tulpor/webassets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "tulpor/webassets/percent_decode.h"

namespace tulpor::webassets {

// lower_bound needs entries_ sorted by path; it lands on the first path not less than the key, so
// only that one element needs the equality check.
const Entry* AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, std::string_view k) { return e.path < k; });
  if (it != entries_.end() && it->path == key) {
    return &*it;
  }
  return nullptr;
}

Resolved resolve(const AssetTable& table, std::string_view request_target) {
  // The query and fragment are cut off before decoding, so an encoded "%3F" stays part of the
  // path.
  std::string_view path = request_target.substr(0, request_target.find_first_of("?#"));
  // Decoding comes before the slash trimming, so "/docs%2F" decodes to "/docs/", loses the
  // trailing slash, then the leading one, and becomes "docs".
  std::string p = percent_decode(path);
  if (!p.empty() && p.back() == '/')
    p.pop_back();
  if (!p.empty() && p.front() == '/')
    p.erase(0, 1);
  if (p.empty())
    p = "index.html";

  // For p = "about" the keys are "/about", "/about.html" and "/about/index.html"; the first one
  // found wins.
  const std::array<std::string, 3> candidates = {"/" + p, "/" + p + ".html",
                                                 "/" + p + "/index.html"};
  for (const auto& key : candidates) {
    if (const Entry* e = table.find(key)) {
      // is_entry_page is also true when the entry page itself was requested, as with "/" or
      // "/index.html".
      return {e, key == kEntryPage};
    }
  }
  // Every miss ends here, routes and keys like "/../index.html" alike; the entry is nullptr only
  // when the table lacks the entry page too.
  return {table.find(kEntryPage), true};
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
      {".map", "application/json"},
  }};
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  // The dot must come after the last slash, so "/a.b/c" has no extension; the comparison is
  // case-sensitive, so ".PNG" gets the default type.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string_view ext = path.substr(dot);
    for (const auto& [e, type] : kTypes) {
      if (e == ext)
        return type;
    }
  }
  return "application/octet-stream";
}

std::optional<std::string> decompress(const Entry& entry) {
  // The buffer is sized to original_size up front: a stream that would decode to more does not
  // succeed, and one that decodes to less is caught by the size comparison below.
  std::string out(entry.original_size, '\0');
  std::size_t decoded = out.size();
  const auto result = BrotliDecoderDecompress(entry.brotli.size(),
                                              reinterpret_cast<const uint8_t*>(entry.brotli.data()),
                                              &decoded, reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.original_size) {
    return std::nullopt;
  }
  return out;
}

}  // namespace tulpor::webassets
