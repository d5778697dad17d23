/*
 * Builds in-memory asset tables for tests. File contents are Brotli-compressed and kept beside
 * their paths, and the Entry views point into that storage, so a TestTable must outlive every use
 * of its table. brotli_compress and brotli_decompress wrap the one-shot Brotli calls, and entry
 * hands tests a writable Entry to damage.
 */
#include "tulpor/webassets/testing/test_table.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <stdexcept>

namespace tulpor::webassets::testing {

std::string brotli_compress(std::string_view in) {
  // The buffer is the encoder's worst-case bound plus a margin; it is shrunk to the written size
  // afterwards.
  std::string out(BrotliEncoderMaxCompressedSize(in.size()) + 64, '\0');
  std::size_t size = out.size();
  // Quality 5 with the default window and generic mode.
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                             reinterpret_cast<const uint8_t*>(in.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// Unlike decompress, a stream that decodes to fewer than max_size bytes is accepted and trimmed to
// its decoded size.
std::string brotli_decompress(std::string_view in, std::size_t max_size) {
  std::string out(max_size, '\0');
  std::size_t decoded = max_size;
  if (BrotliDecoderDecompress(in.size(), reinterpret_cast<const uint8_t*>(in.data()), &decoded,
                              reinterpret_cast<uint8_t*>(out.data())) !=
      BROTLI_DECODER_RESULT_SUCCESS) {
    return {};
  }
  out.resize(decoded);
  return out;
}

namespace {

std::vector<std::pair<std::string, std::string>> sorted(
    std::vector<std::pair<std::string, std::string>> files) {
  // Pairs sort by path first, which the binary search in AssetTable::find needs.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TestTable::TestTable(std::vector<std::pair<std::string, std::string>> files)
    : packed_(sorted(std::move(files))), table_(std::span<const Entry>{}) {
  entries_.reserve(packed_.size());
  // Each content string is replaced in place by its compressed form, and the entry's views refer
  // to packed_'s own strings, so packed_ must not change after this loop.
  for (auto& [path, content] : packed_) {
    const std::size_t raw_size = content.size();
    content = brotli_compress(content);
    entries_.push_back({path, content, raw_size});
  }
  // The table is bound only after every entry exists, because push_back could have moved entries_.
  // Copying is deleted: a copied table_ would still view the source's entries_.
  table_ = AssetTable(entries_);
}

// A linear search over the entries; an unknown path throws std::out_of_range.
Entry& TestTable::entry(std::string_view path) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.path == path; });
  if (it == entries_.end())
    throw std::out_of_range("no entry " + std::string(path));
  return *it;
}

}  // namespace tulpor::webassets::testing
