#pragma once
// Test support: a small asset table built from (path, content) pairs, shaped like the generated
// one (sorted by path, raw Brotli streams), so tests need not build the interface.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tulpor/webassets/asset_table.h"

namespace tulpor::webassets::testing {

std::string brotli_compress(std::string_view in);
// Decompresses a stream of at most `max_size` bytes; empty on a damaged stream.
std::string brotli_decompress(std::string_view in, std::size_t max_size);

class TestTable {
 public:
  explicit TestTable(std::vector<std::pair<std::string, std::string>> files);
  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;

  const AssetTable& table() const { return table_; }
  // Mutable access, for tests that damage an entry; the path must exist.
  Entry& entry(std::string_view path);

 private:
  std::vector<std::pair<std::string, std::string>> packed_;  // path, compressed bytes
  std::vector<Entry> entries_;
  AssetTable table_;
};

}  // namespace tulpor::webassets::testing
