/*
 * Downloads a URL over http or https with libcurl into memory, with the body capped at max_bytes
 * and progress reported. http_get sets up one easy handle with redirect, timeout and size limits.
 * libcurl passes each received chunk to on_data through a Transfer record that holds the body, the
 * cap and the progress callback. on_data refuses any chunk that would pass the cap, which aborts
 * the transfer. Each return carries either the body or an error text, never both.
 */
#include "http_fetch.h"

#include <curl/curl.h>

#include <memory>

namespace tulpor::host {

namespace {

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct Transfer {
  std::string body;
  std::uint64_t max_bytes = 0;
  bool too_big = false;
  // Points at http_get's progress argument; valid only while http_get runs.
  const ProgressFn* progress = nullptr;
  // Body size at the last report; it throttles reports and keeps the final report from repeating.
  std::uint64_t reported = 0;
  CURL* curl = nullptr;

  // Length announced by the server; nullopt when libcurl has none or gives 0 or -1, so a zero
  // length reads as unknown.
  std::optional<std::uint64_t> announced() const {
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length <= 0)
      return std::nullopt;
    return static_cast<std::uint64_t>(length);
  }
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Tested before appending, so the body never exceeds max_bytes. Returning fewer bytes than given
  // makes libcurl end with a write error, which http_get recognises through too_big rather than
  // through rc.
  if (t->body.size() + n > t->max_bytes) {
    t->too_big = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, n);
  // At most one report per 64 KiB, and the last one.
  if (t->progress != nullptr && *t->progress &&
      (t->body.size() - t->reported >= 64u * 1024u || t->body.size() == t->max_bytes)) {
    t->reported = t->body.size();
    (*t->progress)({t->reported, t->announced()});
  }
  return n;
}

bool curl_ready() {
  // Function-local static: curl_global_init runs once under C++'s thread-safe static
  // initialisation, and a failure is remembered, so every later call fails too.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised;
}

}  // namespace

FetchResult http_get(const std::string& url, std::uint64_t max_bytes, const ProgressFn& progress) {
  if (!curl_ready())
    return {{}, std::string("libcurl ishga tushmadi")};
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl)
    return {{}, std::string("libcurl ishga tushmadi")};
  Transfer t;
  t.max_bytes = max_bytes;
  t.progress = &progress;
  t.curl = curl.get();
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // HTTP statuses of 400 and above become errors instead of a body.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for name-resolution timeouts, which matters when this runs on
  // a worker thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  // A stalled transfer (under 1 byte/s for 30 s) ends; a slow but moving one does not.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 30L);
  // Lets libcurl refuse an announced oversize body before reading it; on_data still enforces the
  // cap when no length is announced.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "tulpor-desktop-updater");
  const CURLcode rc = curl_easy_perform(c);
  // too_big is tested before rc because an aborted write surfaces as a write-error code, not as a
  // size error.
  if (t.too_big || rc == CURLE_FILESIZE_EXCEEDED)
    return {{}, "javob " + std::to_string(max_bytes) + " baytdan katta"};
  if (rc != CURLE_OK) {
    // The error buffer holds libcurl's detailed message; the generic text for the code is the
    // fallback.
    std::string reason = error[0] != '\0' ? error : curl_easy_strerror(rc);
    return {{}, reason};
  }
  // A closing report when the last chunk did not trigger one, so the caller sees the final size.
  if (progress && t.reported != t.body.size())
    progress({t.body.size(), t.announced()});
  return {std::move(t.body), std::nullopt};
}

}  // namespace tulpor::host
