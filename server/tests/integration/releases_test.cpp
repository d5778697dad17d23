// The desktop program's releases published by the server: the manifest and the packages of the
// releases folder come back byte for byte; nothing outside the folder, no link and no hidden
// file is ever served.
#include <gtest/gtest.h>

#include <fstream>

#include "http_client.h"
#include "server_process.h"

namespace tulpor::testing {
namespace {

namespace bhttp = boost::beast::http;
namespace fs = std::filesystem;
using bhttp::verb;

// Writes in binary mode so the package's NUL and 0xff bytes reach the file unchanged; the
// temporary stream flushes and closes at the end of the statement.
void write(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(ReleasesTest, TheReleasesFolderIsServedAndNothingElse) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path releases = dir.path() / "published";
  fs::create_directories(data);
  fs::create_directories(releases);
  const std::string manifest = R"({"version":"0.2.0","platforms":{}})";
  // The explicit length keeps the embedded NUL in the string, where the plain C-string constructor
  // would stop at it, so the byte-for-byte check below covers binary content.
  std::string package = "!<arch>\n";
  package += std::string("\0\x01\xff binary", 11);
  write(releases / "latest.json", manifest);
  write(releases / "tulpor-desktop_0.2.0_amd64.deb", package);
  // A dot file and a link to a file outside the folder are both present here; the loop below
  // expects 404 for each.
  write(releases / ".hidden", "hidden");
  write(dir.path() / "secret.txt", "outside the folder");
  fs::create_symlink(dir.path() / "secret.txt", releases / "link.txt");

  // The releases folder is passed explicitly and lies outside the data folder.
  ServerProcess server(data, {"--releases-dir", releases.string()});
  const auto m = fetch(server.port(), verb::get, "/download/latest.json");
  ASSERT_EQ(m.result_int(), 200u);
  EXPECT_EQ(m.body(), manifest);
  EXPECT_EQ(m[bhttp::field::content_type], "application/json");
  EXPECT_EQ(m[bhttp::field::cache_control], "no-cache");
  const auto p = fetch(server.port(), verb::get, "/download/tulpor-desktop_0.2.0_amd64.deb");
  ASSERT_EQ(p.result_int(), 200u);
  EXPECT_EQ(p.body(), package);
  EXPECT_EQ(p[bhttp::field::content_type], "application/octet-stream");

  // Covers both encodings of a `../` escape, the link, the hidden file and a missing file. The
  // second check also makes sure a 404 body does not carry the outside file's text.
  for (const char* target :
       {"/download/missing.deb", "/download/..%2Fsecret.txt", "/download/%2E%2E%2Fsecret.txt",
        "/download/link.txt", "/download/.hidden", "/download/", "/download"}) {
    const auto r = fetch(server.port(), verb::get, target);
    EXPECT_EQ(r.result_int(), 404u) << target;
    EXPECT_EQ(r.body().find("outside the folder"), std::string::npos) << target;
  }
  EXPECT_EQ(fetch(server.port(), verb::post, "/download/latest.json").result_int(), 405u);
}

TEST(ReleasesTest, TheDataFolderKeepsTheReleasesByDefault) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / "releases");
  write(data / "releases" / "latest.json", R"({"version":"0.3.0"})");
  // Without `--releases-dir`, the server reads `data/releases`.
  ServerProcess server(data);
  const auto r = fetch(server.port(), verb::get, "/download/latest.json");
  ASSERT_EQ(r.result_int(), 200u);
  EXPECT_EQ(r.body(), R"({"version":"0.3.0"})");
}

}  // namespace
}  // namespace tulpor::testing
