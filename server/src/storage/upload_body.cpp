/*
 * Copies an uploaded file from a spooled request body into its own file, counting, hashing and
 * size-limiting the bytes as they go. When the body's type is multipart/form-data, Reader walks
 * the parts through a sliding window. Each part's header picks file or field. The single file
 * part's bytes stream into Sink, and field bytes are only counted. Any other body is copied whole.
 * Sink::finish syncs the file and returns its size, hex SHA-256 and cleaned content type. Bad
 * input throws UploadError.
 */
#include "storage/upload_body.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

namespace tulpor::storage {

namespace {

// The read step, and the least a part-body window holds beyond the delimiter.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kMaxPartHeaderBytes = 8 * 1024;
constexpr std::size_t kMaxFieldBytes = 64 * 1024;  // a form field beside the file

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// The value of a `key=value` parameter of a header ("boundary", "name", "filename"), unquoted.
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
  // Skips the first item (the header's main value) and returns the first matching parameter. Only
  // the header's parameter names are lower-cased, so `key` must be given in lower case. Example:
  // `form-data; name="file"; filename="a.png"` with "filename" gives "a.png".
  std::size_t pos = header.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = header.substr(pos + 1);
    const auto next = rest.find(';');
    std::string_view item = trim(rest.substr(0, next));
    const auto eq = item.find('=');
    if (eq != std::string_view::npos && lower(trim(item.substr(0, eq))) == key) {
      std::string_view value = trim(item.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
    // `next` counts from after the ';', so the header position of the next ';' is pos + 1 + next.
    pos = next == std::string_view::npos ? next : pos + 1 + next;
  }
  return std::nullopt;
}

[[noreturn]] void malformed() {
  throw UploadError(UploadError::Kind::Malformed, "the upload's body cannot be read");
}

// The output file: written, hashed and counted as bytes arrive, synced at the end.
class Sink {
 public:
  Sink(const std::filesystem::path& path, std::uint64_t max_bytes) : max_(max_bytes) {
    // O_EXCL makes creation fail if the path already exists, so an existing file is never written
    // into.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0)
      throw std::system_error(errno, std::generic_category(), "cannot create an upload's file");
    crypto_hash_sha256_init(&hash_);
  }
  ~Sink() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void write(std::string_view bytes) {
    if (bytes.empty())
      return;
    // The chunk that crosses the limit is neither hashed nor written, but earlier chunks stay in
    // the file. Example: with a limit of 10, writes of 6 and then 5 bytes throw on the second.
    size_ += bytes.size();
    if (size_ > max_)
      throw UploadError(UploadError::Kind::TooLarge, "the file is larger than the limit");
    crypto_hash_sha256_update(&hash_, reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size());
    // Repeats on short writes and on EINTR until the chunk is fully on disk.
    while (!bytes.empty()) {
      const auto n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR)
          continue;
        throw std::system_error(errno, std::generic_category(), "cannot write an upload");
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Call once, after the last write. The data is synced before the size and hash are returned, and
  // fd_ is cleared so the destructor does not close it again.
  UploadedFile finish(std::string content_type) {
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
      fd_ = -1;
      throw std::system_error(errno, std::generic_category(), "cannot sync an upload");
    }
    fd_ = -1;
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&hash_, digest.data());
    // sodium_bin2hex writes a terminating NUL, hence the extra byte that pop_back drops. A 32-byte
    // digest gives 64 hex characters.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return {size_, std::move(hex), std::move(content_type)};
  }

 private:
  int fd_ = -1;
  std::uint64_t max_;
  std::uint64_t size_ = 0;
  crypto_hash_sha256_state hash_{};
};

// The body file read through a window that grows on demand.
class Reader {
 public:
  explicit Reader(const std::filesystem::path& path) : in_(path, std::ios::binary) {
    if (!in_)
      throw std::runtime_error("cannot read an upload's body");
  }
  // At least `need` bytes from the read position in the window, unless the file ends first.
  std::string_view window(std::size_t need) {
    // When the window runs short, the consumed prefix is dropped so the buffer does not grow with
    // the file. Any view returned earlier is invalid after the next call.
    if (pos_ > 0 && buf_.size() - pos_ < need) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    while (buf_.size() - pos_ < need && !ended_) {
      const std::size_t old = buf_.size();
      buf_.resize(old + kChunk);
      in_.read(buf_.data() + old, static_cast<std::streamsize>(kChunk));
      buf_.resize(old + static_cast<std::size_t>(in_.gcount()));
      // A read that returns nothing marks the end, and a stream error instead throws.
      if (in_.gcount() == 0) {
        if (in_.bad())
          throw std::runtime_error("cannot read an upload's body");
        ended_ = true;
      }
    }
    return std::string_view(buf_).substr(pos_);
  }
  void skip(std::size_t n) { pos_ += n; }
  bool ended() const { return ended_; }

 private:
  std::ifstream in_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

// Reads a part's header lines up to the empty line; returns them lower-cased by name.
struct PartHead {
  bool is_file = false;
  std::string content_type;
};

PartHead read_part_head(Reader& in) {
  // The whole header block, ending at its blank line, must fit in the first 8 KiB of the window.
  const std::string_view w = in.window(kMaxPartHeaderBytes + 4);
  const auto end = w.find("\r\n\r\n");
  if (end == std::string_view::npos)
    malformed();
  PartHead head;
  std::optional<std::string> name;
  std::string_view lines = w.substr(0, end);
  // Every line needs a colon. Other headers are ignored, and a later Content-Disposition overrides
  // an earlier one.
  while (!lines.empty()) {
    const auto eol = lines.find("\r\n");
    const std::string_view line = lines.substr(0, eol);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
      malformed();
    const std::string key = lower(trim(line.substr(0, colon)));
    const std::string_view value = trim(line.substr(colon + 1));
    if (key == "content-disposition") {
      name = parameter(value, "name");
      head.is_file = parameter(value, "filename").has_value();
    } else if (key == "content-type") {
      head.content_type = std::string(value);
    }
    lines = eol == std::string_view::npos ? std::string_view{} : lines.substr(eol + 2);
  }
  // A part without a name parameter cannot be placed, so the body is rejected.
  if (!name)
    malformed();
  // The client names its file part "" (and gives it a file name); any part with a file name is
  // a file.
  head.is_file = head.is_file || name->empty();
  // Leaves the reader at the first byte of the part's body.
  in.skip(end + 4);
  return head;
}

// Hands the part's bytes (up to the delimiter) to `emit`, and leaves the reader after it.
template <typename Emit>
void read_part_body(Reader& in, std::string_view delimiter, Emit&& emit) {
  while (true) {
    // Asking for kChunk plus the delimiter means that, short of the end, the window either holds
    // the delimiter or has more than kChunk bytes that can safely go out.
    const std::string_view w = in.window(kChunk + delimiter.size());
    const auto at = w.find(delimiter);
    if (at != std::string_view::npos) {
      emit(w.substr(0, at));
      in.skip(at + delimiter.size());
      return;
    }
    if (in.ended())
      malformed();
    // Keep what could be the start of the delimiter for the next window.
    const std::size_t safe = w.size() - (delimiter.size() - 1);
    // Example: for the delimiter "\r\n--XYZ" (7 bytes), the last 6 bytes are held back in case the
    // delimiter straddles two windows.
    emit(w.substr(0, safe));
    in.skip(safe);
  }
}

UploadedFile extract_multipart(const std::filesystem::path& body, std::string_view content_type,
                               Sink& sink) {
  const auto boundary = parameter(content_type, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 200)
    malformed();
  const std::string dash = "--" + *boundary;
  // The CRLF before each boundary belongs to the delimiter, so it never reaches the file's bytes.
  const std::string delimiter = "\r\n" + dash;
  Reader in(body);
  // The first boundary starts the body (a preamble is not sent by the clients we serve).
  std::string_view w = in.window(dash.size() + 2);
  // A CRLF before the first boundary is tolerated and skipped.
  if (w.starts_with("\r\n")) {
    in.skip(2);
    w = in.window(dash.size() + 2);
  }
  if (!w.starts_with(dash))
    malformed();
  in.skip(dash.size());
  std::optional<std::string> file_type;
  while (true) {
    // After a boundary, "--" closes the body and a CRLF opens another part. Anything after the
    // closing boundary is ignored.
    w = in.window(2);
    if (w.starts_with("--"))
      break;  // the closing boundary
    if (!w.starts_with("\r\n"))
      malformed();
    in.skip(2);
    const PartHead head = read_part_head(in);
    if (head.is_file) {
      if (file_type)
        malformed();  // one file per upload
      file_type = head.content_type;
      read_part_body(in, delimiter, [&](std::string_view bytes) { sink.write(bytes); });
    } else {
      std::size_t field = 0;
      // Field values are discarded, only counted, up to 64 KiB per field.
      read_part_body(in, delimiter, [&](std::string_view bytes) {
        field += bytes.size();
        if (field > kMaxFieldBytes)
          malformed();
      });
    }
  }
  if (!file_type)
    malformed();
  // A missing or unusable part type cleans to "", which the caller replaces.
  return sink.finish(clean_content_type(*file_type));
}

}  // namespace

// Drops parameters, lower-cases the type and keeps it only if it is type/subtype with both sides
// non-empty, at most 100 characters, and only a-z, 0-9 and "/+-.". For example, "Image/PNG; q=1"
// gives "image/png", and "text" gives "".
std::string clean_content_type(std::string_view content_type) {
  const std::string type = lower(trim(content_type.substr(0, content_type.find(';'))));
  const auto slash = type.find('/');
  if (type.size() > 100 || slash == std::string::npos || slash == 0 || slash + 1 == type.size())
    return {};
  const bool sane = std::all_of(type.begin(), type.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("/+-.", c) != nullptr;
  });
  return sane ? type : std::string{};
}

UploadedFile extract_upload(const std::filesystem::path& body, std::string_view content_type,
                            const std::filesystem::path& out, std::uint64_t max_bytes) {
  // The output file is created before parsing, so it exists even when parsing throws.
  Sink sink(out, max_bytes);
  // Matching on the cleaned type accepts any case and parameters, while the boundary is read from
  // the raw header.
  if (clean_content_type(content_type) == "multipart/form-data") {
    UploadedFile file = extract_multipart(body, content_type, sink);
    if (file.content_type.empty())
      file.content_type = "application/octet-stream";
    return file;
  }
  Reader in(body);
  while (true) {
    // The window is empty only at the body's end, so every byte is copied.
    const std::string_view w = in.window(kChunk);
    if (w.empty())
      break;
    sink.write(w);
    in.skip(w.size());
  }
  std::string type = clean_content_type(content_type);
  return sink.finish(type.empty() ? "application/octet-stream" : type);
}

}  // namespace tulpor::storage
