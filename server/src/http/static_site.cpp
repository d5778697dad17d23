/*
 * Serves the embedded web assets. The entry page is decompressed once at construction, given the
 * same-origin marker, and kept both plain and brotli-compressed. Other files come from the table's
 * stored brotli bytes or are decompressed per request. accepts_brotli reads Accept-Encoding to
 * choose between the two forms.
 */
#include "http/static_site.h"

#include <brotli/encode.h>

#include <cctype>

#include "http/blanks.h"

namespace tulpor::http {

namespace wa = tulpor::webassets;

std::string insert_same_origin_meta(std::string html) {
  // Case-insensitive search for "</head>"; without one the marker goes first.
  std::string lower(html.size(), '\0');
  // The lowercase copy has the same length and byte positions, so an offset found in it is valid
  // in html. For example, in "<HTML><HEAD></HEAD>" the marker goes in at 12.
  for (std::size_t i = 0; i < html.size(); ++i) {
    lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(html[i])));
  }
  const auto pos = lower.find("</head>");
  html.insert(pos == std::string::npos ? 0 : pos, kSameOriginMeta);
  return html;
}

namespace {

std::string brotli_compress(const std::string& input) {
  // The buffer is sized by brotli's worst-case bound. Failure returns empty, and lookup then
  // serves the plain entry page.
  std::string out(BrotliEncoderMaxCompressedSize(input.size()) + 64, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                             input.size(), reinterpret_cast<const uint8_t*>(input.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    return {};
  }
  out.resize(size);
  return out;
}

std::string lower_trim(std::string_view s) {
  std::string out(trim_blanks(s));
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool accepts_brotli(std::string_view header) {
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    // Only the first "br" item decides. "gzip, br;q=0.5" accepts because "0.5" contains a 5, while
    // "br;q=0" refuses.
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    const auto semi = item.find(';');
    if (lower_trim(item.substr(0, semi)) != "br")
      continue;
    if (semi == std::string_view::npos)
      return true;
    const std::string params = lower_trim(item.substr(semi + 1));
    // "q=0", "q=0.0", "q=0.000" refuse; anything else accepts.
    if (params.starts_with("q=")) {
      const std::string q = params.substr(2);
      return q.find_first_not_of("0.") != std::string::npos;
    }
    return true;
  }
  return false;
}

StaticSite::StaticSite(const wa::AssetTable& table) : table_(table) {
  entry_ = table_.find(wa::kEntryPage);
  // Without a decodable entry page, lookup returns nothing for every target.
  if (!entry_)
    return;
  auto html = wa::decompress(*entry_);
  if (!html) {
    entry_ = nullptr;
    return;
  }
  entry_html_ = insert_same_origin_meta(std::move(*html));
  entry_brotli_ = brotli_compress(entry_html_);
}

std::optional<StaticFile> StaticSite::lookup(std::string_view request_target,
                                             bool client_accepts_brotli) const {
  if (!entry_)
    return std::nullopt;
  const wa::Resolved resolved = wa::resolve(table_, request_target);
  if (!resolved.entry)
    return std::nullopt;

  StaticFile file;
  file.content_type = wa::content_type_for(resolved.entry->path);
  // Any target that resolves to the entry page gets the prepared copies, never the table's raw
  // bytes.
  if (resolved.is_entry_page || resolved.entry == entry_) {
    file.is_entry_page = true;
    file.cache_control = kEntryPageCache;
    if (client_accepts_brotli && !entry_brotli_.empty()) {
      file.stored = entry_brotli_;
      file.brotli = true;
    } else {
      file.stored = entry_html_;
    }
    return file;
  }
  file.cache_control =
      resolved.entry->path.starts_with("/assets/") ? kImmutableCache : kOtherFileCache;
  if (client_accepts_brotli) {
    file.stored = resolved.entry->brotli;
    file.brotli = true;
    return file;
  }
  // The file is decompressed per request; a failed decompression is reported as not found.
  file.owned = wa::decompress(*resolved.entry);
  if (!file.owned)
    return std::nullopt;
  return file;
}

}  // namespace tulpor::http
