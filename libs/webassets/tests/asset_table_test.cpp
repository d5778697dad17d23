/*
 * Checks asset lookup against a small compressed table. It covers the order of candidate keys and
 * the entry-page fallback, decompression of a stored file and the refusal of cut or mis-sized
 * streams, an empty table, and content types by extension.
 */
#include "tulpor/webassets/asset_table.h"

#include <gtest/gtest.h>

#include "tulpor/webassets/testing/test_table.h"

namespace tulpor::webassets {
namespace {

using testing::TestTable;

// A small table shaped like the built interface.
class AssetTableTest : public ::testing::Test {
 protected:
  // One file serves each lookup step: an exact file, an ".html" sibling, a directory index, the
  // entry page, and a name with a blank that needs percent-decoding.
  TestTable files_{{{"/about.html", "<p>about</p>"},
                    {"/assets/index-abc.js", "console.log(1)"},
                    {"/docs/index.html", "<p>docs</p>"},
                    {"/index.html", "<!doctype html><div id=root></div>"},
                    {"/logo.svg", "<svg/>"},
                    {"/x y.txt", "space"}}};
  const AssetTable& table() const { return files_.table(); }
};

TEST_F(AssetTableTest, LookupOrderAndFallback) {
  struct Case {
    const char* request;
    const char* expected;
    bool entry_page;
  };
  // Each case holds the request, the key resolve must land on, and whether that key is the entry
  // page; routes, missing assets and "../" paths all fall back to the entry page.
  const Case cases[] = {
      {"/", "/index.html", true},
      {"", "/index.html", true},
      {"/index.html", "/index.html", true},
      {"/assets/index-abc.js", "/assets/index-abc.js", false},
      {"/assets/index-abc.js?v=2", "/assets/index-abc.js", false},
      {"/about", "/about.html", false},       // P + ".html"
      {"/docs", "/docs/index.html", false},   // P + "/index.html"
      {"/docs/", "/docs/index.html", false},  // one trailing "/" removed
      {"/reception", "/index.html", true},    // a route, not a file
      {"/settings/catalog/rooms", "/index.html", true},
      {"/assets/missing.js", "/index.html", true},
      {"/x%20y.txt", "/x y.txt", false},        // percent-decoded
      {"/../index.html", "/index.html", true},  // no file-system paths: unknown keys fall back
      {"/logo.svg#frag", "/logo.svg", false},
  };
  const auto& t = table();
  for (const auto& c : cases) {
    const auto r = resolve(t, c.request);
    // The table has an entry page, so resolve must never return nullptr here; ASSERT stops the
    // test before the dereference below.
    ASSERT_NE(r.entry, nullptr) << c.request;
    EXPECT_EQ(r.entry->path, c.expected) << c.request;
    EXPECT_EQ(r.is_entry_page, c.entry_page) << c.request;
  }
}

TEST_F(AssetTableTest, DecompressesStoredFileAndRejectsDamage) {
  const auto& t = table();
  const Entry* e = t.find("/assets/index-abc.js");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(decompress(*e), "console.log(1)");

  // Halving the stream cuts it mid-data, so the decoder does not report success.
  Entry damaged = *e;
  damaged.brotli = damaged.brotli.substr(0, damaged.brotli.size() / 2);
  EXPECT_EQ(decompress(damaged), std::nullopt);
  Entry wrong_size = *e;
  // Decoding itself succeeds, but it yields one byte less than expected, so the size comparison in
  // decompress rejects it.
  wrong_size.original_size += 1;
  EXPECT_EQ(decompress(wrong_size), std::nullopt);
}

// With no entry page the final fallback finds nothing, the only case where resolve returns a null
// entry.
TEST(AssetTableEmpty, ResolvesToNothing) {
  const AssetTable empty{std::span<const Entry>{}};
  EXPECT_EQ(resolve(empty, "/reception").entry, nullptr);
}

TEST(ContentType, ByExtension) {
  EXPECT_EQ(content_type_for("/index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/a.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/a.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("/manifest.webmanifest"), "application/manifest+json");
  EXPECT_EQ(content_type_for("/logo.svg"), "image/svg+xml");
  EXPECT_EQ(content_type_for("/assets/font.woff2"), "font/woff2");
  // A name without a dot gets the default type; in "/a.b/c" the only dot lies before the last
  // slash.
  EXPECT_EQ(content_type_for("/LICENSE"), "application/octet-stream");
  EXPECT_EQ(content_type_for("/a.b/c"), "application/octet-stream");
}

}  // namespace
}  // namespace tulpor::webassets
