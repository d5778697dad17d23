/*
 * Turns a request path into a Response from the embedded asset table. resolve picks the entry,
 * decompress restores its bytes, and the content type follows the stored path. Only the entry page
 * gets the no-cache header and the Content-Security-Policy; failures answer with a no-store
 * plain-text body.
 */
#include "serving.h"

namespace tulpor::host {

// First exact, case-sensitive match; the pointer lives only as long as the Response.
const std::string* Response::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name)
      return &value;
  }
  return nullptr;
}

namespace {

Response plain(int status, std::string text) {
  Response r;
  r.status = status;
  r.content_type = "text/plain; charset=utf-8";
  r.headers.emplace_back("Cache-Control", "no-store");
  r.body = std::move(text);
  return r;
}

}  // namespace

Response serve(const webassets::AssetTable& table, std::string_view request_path,
               std::string_view csp) {
  const webassets::Resolved resolved = webassets::resolve(table, request_path);
  if (resolved.entry == nullptr)
    return plain(404, "Topilmadi");

  auto bytes = webassets::decompress(*resolved.entry);
  if (!bytes)
    return plain(500, "Fayl buzilgan: " + std::string(resolved.entry->path));

  Response r;
  r.status = 200;
  r.content_type = std::string(webassets::content_type_for(resolved.entry->path));
  r.body = std::move(*bytes);
  if (resolved.is_entry_page) {
    r.headers.emplace_back("Cache-Control", std::string(kEntryCacheControl));
    r.headers.emplace_back("Content-Security-Policy", std::string(csp));
  }
  return r;
}

}  // namespace tulpor::host
