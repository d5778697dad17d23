#pragma once
// The file of an upload, taken from its spooled request body a chunk at a time: the body as it
// is (any content type but multipart), or the one file part of a multipart/form-data body (the
// JavaScript client sends a browser's File that way, with a "cacheControl" field beside it).
// The file is written to `out` and synced, its SHA-256 computed on the way; nothing is held
// whole in memory.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tulpor::storage {

struct UploadedFile {
  std::uint64_t size = 0;
  std::string sha256;        // lower-case hex
  std::string content_type;  // the part's or the request's, lower case; octet-stream when none
};

class UploadError : public std::runtime_error {
 public:
  enum class Kind { TooLarge, Malformed };
  UploadError(Kind kind, const char* what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Throws UploadError: TooLarge when the file has more than `max_bytes`, Malformed for a
// multipart body that cannot be read or holds no file or more than one. Any other failure (the
// disk) is std::runtime_error. `out` must not exist; on failure it may be left for the caller
// to remove.
UploadedFile extract_upload(const std::filesystem::path& body, std::string_view content_type,
                            const std::filesystem::path& out, std::uint64_t max_bytes);

// The content type as kept: its media type in lower case, without parameters; empty when it is
// not a sane "type/subtype" of at most 100 bytes.
std::string clean_content_type(std::string_view content_type);

}  // namespace tulpor::storage
