#pragma once
// The file storage service at /storage/v1: the part of the hosted storage protocol that the
// official JavaScript client's upload, update, list, createSignedUrl(s), download and remove
// speak. Buckets are fixed (object_names.h) and private; an object belongs to the clinic its
// name begins with, and only that clinic's members with the bucket's right reach it. Files leave
// through signed links (signed_links.h) or an authenticated download. Uploads are streamed to
// disk under a size limit (the service is the server's BodySpool for its upload routes).
// docs/storage.md describes the protocol and its answers.

#include <cstdint>
#include <filesystem>
#include <string>

#include "http/body_spool.h"
#include "http/router.h"
#include "storage/file_store.h"

namespace tulpor::db {
class Database;
}
namespace tulpor::auth {
class AuthService;
}

namespace tulpor::storage {

inline constexpr const char* kPrefix = "/storage/v1";
// The default largest file (--max-file-mb).
inline constexpr std::uint64_t kDefaultMaxFileBytes = 25ull * 1024 * 1024;

struct Settings {
  std::filesystem::path root;  // <data folder>/storage
  std::string link_key;        // the signed links' HMAC key
  std::uint64_t max_file_bytes = kDefaultMaxFileBytes;
};

class Service : public tulpor::http::BodySpool {
 public:
  Service(tulpor::db::Database& db, tulpor::auth::AuthService& auth, Settings settings);

  void register_routes(tulpor::http::Router& router);

  // BodySpool: the upload routes (POST and PUT /storage/v1/object/<bucket>/<name>).
  bool handles(tulpor::http::Verb method, std::string_view path) const override;
  std::optional<tulpor::http::ApiError> admit(tulpor::http::Verb method, std::string_view path,
                                              const tulpor::http::Headers& headers) const override;
  std::uint64_t max_body_bytes() const override;
  tulpor::http::ApiError too_large() const override;
  std::filesystem::path new_spool_file() const override { return files_.new_incoming(); }

  std::uint64_t max_file_bytes() const { return settings_.max_file_bytes; }

 private:
  tulpor::http::Response upload(tulpor::http::RequestContext& ctx, bool replace) const;
  tulpor::http::Response list(tulpor::http::RequestContext& ctx) const;
  tulpor::http::Response sign(tulpor::http::RequestContext& ctx) const;
  tulpor::http::Response sign_many(tulpor::http::RequestContext& ctx) const;
  tulpor::http::Response download_signed(tulpor::http::RequestContext& ctx) const;
  tulpor::http::Response download(tulpor::http::RequestContext& ctx) const;
  tulpor::http::Response remove(tulpor::http::RequestContext& ctx) const;

  tulpor::db::Database& db_;
  tulpor::auth::AuthService& auth_;
  Settings settings_;
  FileStore files_;
};

// The link key derived from the server's token-signing secret (one per deployment).
std::string link_key_from(std::string_view signing_key);

}  // namespace tulpor::storage
