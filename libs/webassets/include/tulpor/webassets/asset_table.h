#pragma once
// The built interface as a read-only table: URL path -> Brotli-compressed bytes. The desktop
// program and the server both serve from it with the same lookup rules.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tulpor::webassets {

struct Entry {
  std::string_view path;          // "/index.html", "/assets/index-abc.js"
  std::string_view brotli;        // raw Brotli stream of the file
  std::size_t original_size = 0;  // size after decompression
};

class AssetTable {
 public:
  explicit AssetTable(std::span<const Entry> entries) : entries_(entries) {}

  // Exact key match ("/index.html"); nullptr when absent.
  const Entry* find(std::string_view key) const;
  std::size_t size() const { return entries_.size(); }
  std::span<const Entry> entries() const { return entries_; }

 private:
  std::span<const Entry> entries_;  // sorted by path
};

inline constexpr std::string_view kEntryPage = "/index.html";

struct Resolved {
  const Entry* entry = nullptr;  // nullptr only when the table has no entry page either
  bool is_entry_page = false;
};

// Request path -> table entry: strip the query, decode %XX, remove one trailing "/" and the
// leading "/"; an empty path is "index.html". Then P, P + ".html", P + "/index.html", and
// finally the entry page, so a reload at any route of the interface gets the entry page.
Resolved resolve(const AssetTable& table, std::string_view request_target);

// Content type from the file name's extension.
std::string_view content_type_for(std::string_view path);

// Decompresses an entry; nullopt when the stream is damaged.
std::optional<std::string> decompress(const Entry& entry);

// The table compiled into this program from the built interface.
const AssetTable& embedded();

}  // namespace tulpor::webassets
