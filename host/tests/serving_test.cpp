#include "serving.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tulpor::host {
namespace {

std::string brotli(const std::string& in) {
  std::string out(BrotliEncoderMaxCompressedSize(in.size()) + 16, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                        reinterpret_cast<const uint8_t*>(in.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

const char* const kIndex = "<!doctype html><div id=root></div>";
const char* const kScript = "console.log('tulpor')";
const char* const kCsp = "default-src 'self'; script-src 'self'";

// A small table of our own, sorted by path like the generated one.
class ServingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    add("/assets/index-abc.js", kScript);
    add("/assets/index-abc.css", "body{}");
    add("/broken.js", "");
    add("/index.html", kIndex);
    add("/logo.svg", "<svg/>");
    std::sort(order_.begin(), order_.end());
    for (const auto& path : order_) {
      const auto i =
          static_cast<std::size_t>(std::find(paths_.begin(), paths_.end(), path) - paths_.begin());
      entries_.push_back({paths_[i], packed_[i], raw_[i].size()});
    }
    entries_[2].original_size = 10;  // /broken.js: does not decompress to its stated size
  }
  void add(std::string path, std::string content) {
    order_.push_back(path);
    paths_.push_back(std::move(path));
    packed_.push_back(brotli(content));
    raw_.push_back(std::move(content));
  }
  webassets::AssetTable table() const { return webassets::AssetTable(entries_); }

  std::vector<std::string> order_, paths_, packed_, raw_;
  std::vector<webassets::Entry> entries_;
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
  const webassets::AssetTable empty{std::span<const webassets::Entry>{}};
  EXPECT_EQ(serve(empty, "/", "csp").status, 404);
}

}  // namespace
}  // namespace tulpor::host
