/*
 * Checks serve() over a small in-memory asset table. A route with no file, the root or index.html
 * gets the entry page with the given Content-Security-Policy and no-cache headers. A real asset
 * comes back decompressed with its content type and neither header. A missing asset falls back to
 * the entry page, a damaged entry gives 500 and an empty table 404.
 */
#include "serving.h"

#include <gtest/gtest.h>

#include "tulpor/webassets/testing/test_table.h"

namespace tulpor::host {
namespace {

const char* const kIndex = "<!doctype html><div id=root></div>";
const char* const kScript = "console.log('tulpor')";
const char* const kCsp = "default-src 'self'; script-src 'self'";

// A small table of our own; /broken.js does not decompress to its stated size.
class ServingTest : public ::testing::Test {
 protected:
  // The entry's content is empty but its recorded size is 10, so decompression cannot produce the
  // stated size.
  void SetUp() override { files_.entry("/broken.js").original_size = 10; }
  const webassets::AssetTable& table() const { return files_.table(); }

  webassets::testing::TestTable files_{{{"/assets/index-abc.js", kScript},
                                        {"/assets/index-abc.css", "body{}"},
                                        {"/broken.js", ""},
                                        {"/index.html", kIndex},
                                        {"/logo.svg", "<svg/>"}}};
};

TEST_F(ServingTest, RouteGetsTheEntryPageWithCspAndNoCache) {
  for (const char* route :
       {"/reception", "/reception/", "/", "", "/index.html", "/login?next=%2Fx"}) {
    SCOPED_TRACE(route);
    const Response r = serve(table(), route, kCsp);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kIndex);
    EXPECT_EQ(r.content_type, "text/html; charset=utf-8");
    ASSERT_NE(r.header("Cache-Control"), nullptr);
    EXPECT_EQ(*r.header("Cache-Control"), "no-cache, no-store, must-revalidate");
    ASSERT_NE(r.header("Content-Security-Policy"), nullptr);
    EXPECT_EQ(*r.header("Content-Security-Policy"), kCsp);
  }
}

TEST_F(ServingTest, AssetIsDecompressedWithItsType) {
  const Response r = serve(table(), "/assets/index-abc.js", kCsp);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, kScript);
  EXPECT_EQ(r.content_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(r.header("Content-Security-Policy"), nullptr);
  EXPECT_EQ(r.header("Cache-Control"), nullptr);

  // The query string is expected to be dropped before the asset is looked up.
  const Response css = serve(table(), "/assets/index-abc.css?v=1", kCsp);
  EXPECT_EQ(css.body, "body{}");
  EXPECT_EQ(css.content_type, "text/css; charset=utf-8");
  EXPECT_EQ(serve(table(), "/logo.svg", kCsp).content_type, "image/svg+xml");
}

TEST_F(ServingTest, MissingAssetFallsBackToTheEntryPage) {
  const Response r = serve(table(), "/assets/gone.js", kCsp);
  EXPECT_EQ(r.body, kIndex);
  EXPECT_NE(r.header("Content-Security-Policy"), nullptr);
}

TEST_F(ServingTest, DamagedFileIs500) {
  EXPECT_EQ(serve(table(), "/broken.js", kCsp).status, 500);
}

TEST(Serving, EmptyTableIs404) {
  // With no entries there is not even an index page to fall back to.
  const webassets::AssetTable empty{std::span<const webassets::Entry>{}};
  EXPECT_EQ(serve(empty, "/", "csp").status, 404);
}

}  // namespace
}  // namespace tulpor::host
