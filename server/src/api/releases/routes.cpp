// GET /download/latest.json and GET /download/<file>: the desktop program's releases, published
// from the releases folder (--releases-dir, default <data-dir>/releases), so desktops on a clinic
// network without the internet update from the clinic's own server. The server only hands the
// files out: each desktop verifies the package's signature against its own configured key.
#include "api/routes.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "http/error.h"

namespace tulpor::api::releases {

namespace fs = std::filesystem;

namespace {

// A package or its signature is never larger than this; a bigger file is not served.
constexpr std::uintmax_t kMaxReleaseFileBytes = 512u * 1024u * 1024u;
constexpr std::size_t kMaxNameLength = 200;

// Plain file names only: letters, digits, '.', '_', '-', not starting with '.'.
bool is_release_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name.front() == '.')
    return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok)
      return false;
  }
  return true;
}

tulpor::http::Response file_response(const fs::path& folder, std::string_view name) {
  if (folder.empty() || !is_release_name(name))
    throw tulpor::http::ApiError::not_found();
  const fs::path file = folder / std::string(name);
  std::error_code ec;
  const auto status = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(status))
    throw tulpor::http::ApiError::not_found();
  const auto size = fs::file_size(file, ec);
  if (ec || size > kMaxReleaseFileBytes)
    throw tulpor::http::ApiError::not_found();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in)
    throw tulpor::http::ApiError::not_found();
  tulpor::http::Response r;
  r.body = std::move(bytes).str();
  const bool manifest = name == "latest.json";
  r.content_type = manifest ? "application/json" : "application/octet-stream";
  // The manifest changes with every release; a package's name carries its version.
  r.header("Cache-Control", manifest ? "no-cache" : "public, max-age=86400");
  r.header("X-Content-Type-Options", "nosniff");
  return r;
}

}  // namespace

void register_routes(tulpor::http::Router& router, Services& services) {
  auto group = router.group("/download");
  group.get("/:file", [folder = services.releases_dir](tulpor::http::RequestContext& ctx) {
    return file_response(folder, ctx.params.at("file"));
  });
}

}  // namespace tulpor::api::releases
