/*
 * Keeps the token-signing secret either in a file in the data folder or, for a shared store, in
 * its server_secrets table. write_private_file writes through a fixed temporary name and a rename.
 * load_or_create_signing_key creates the file only when it is absent, through
 * create_private_file_once, which hard-links a per-call temporary so the first creator wins; it
 * then narrows the mode and reads the key back with read_key. store_signing_key inserts a
 * candidate only when no row exists and returns whatever row the table holds.
 */
#include "auth/secret_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "auth/crypto.h"
#include "auth/service.h"
#include "db/database.h"

namespace tulpor::auth {

namespace fs = std::filesystem;

void write_private_file(const fs::path& file, std::string_view content) {
  const fs::path tmp = file.string() + ".tmp";
  ::unlink(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot create " + tmp.string());
  std::size_t written = 0;
  // write may take fewer bytes than asked, so the loop continues until all are out; a return of 0
  // or an error removes the temporary and throws.
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      throw std::runtime_error("cannot write " + tmp.string());
    }
    written += static_cast<std::size_t>(n);
  }
  // fsync comes before the rename so the renamed file already holds the full content; the
  // descriptor is closed either way.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw std::runtime_error("cannot write " + file.string());
  }
}

std::string new_signing_key() {
  const std::string key = random_bytes(32);
  // sodium_bin2hex writes a terminating NUL, so the buffer has one extra byte, which pop_back
  // drops: 32 bytes give 64 hex characters.
  std::string hex(key.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(key.data()),
                 key.size());
  hex.pop_back();
  return hex;
}

namespace {

// Writes `content` to `file` unless it exists: through a temporary file of this call's own and a
// hard link, which fails when another process made the file first (that one then stands).
void create_private_file_once(const fs::path& file, std::string_view content) {
  // A random suffix per call keeps processes that create at the same moment from sharing or
  // removing each other's temporary.
  const fs::path tmp = file.string() + ".tmp." + random_token(8);
  write_private_file(tmp, content);
  // Unlike rename, link does not replace an existing file; it fails with EEXIST, and the other
  // process's file then stands while this content is dropped.
  const bool linked = ::link(tmp.c_str(), file.c_str()) == 0;
  // errno is saved before unlink, which may change it.
  const int error = errno;
  ::unlink(tmp.c_str());
  if (!linked && error != EEXIST)
    throw std::runtime_error("cannot write " + file.string());
}

std::string read_key(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string key = text.str();
  // Trailing newlines, carriage returns and spaces are trimmed, so the newline written at creation
  // is not part of the key.
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' '))
    key.pop_back();
  // An empty, unreadable or short file (under 32 characters after trimming) is refused.
  if (key.size() < 32)
    throw std::runtime_error(file.string() + " holds no usable signing secret");
  return key;
}

}  // namespace

std::string load_or_create_signing_key(const fs::path& data_dir) {
  const fs::path file = data_dir / kSigningKeyFile;
  std::error_code ec;
  // An error from exists counts as absent and leads to a create attempt, which throws if the
  // temporary cannot be made.
  if (!fs::exists(file, ec))
    create_private_file_once(file, new_signing_key() + "\n");
  // The mode is replaced with owner read and write on every load, not only after creation.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                  ec);
  if (ec)
    throw std::runtime_error("cannot restrict " + file.string() + ": " + ec.message());
  return read_key(file);
}

std::optional<std::string> read_signing_key_file(const fs::path& data_dir) {
  const fs::path file = data_dir / kSigningKeyFile;
  std::error_code ec;
  if (!fs::exists(file, ec))
    return std::nullopt;
  return read_key(file);
}

std::string store_signing_key(tulpor::db::Database& db, const std::string& candidate) {
  if (candidate.size() < 32)
    throw std::runtime_error("a signing secret needs at least 32 characters");
  // The insert-if-absent and the read back share one transaction: when instances race, each
  // returns the row of the first insert, not its own candidate.
  return db.write([&](tulpor::db::Connection& c) {
    tulpor::db::Transaction tx(c, tulpor::db::Isolation::ReadCommitted);
    auto keep = c.prepare(
        "INSERT INTO server_secrets (name, value, created_at) VALUES (?, ?, ?) "
        "ON CONFLICT (name) DO NOTHING");
    keep.bind(1, kSigningKeySecretName).bind(2, candidate).bind(3, iso_now());
    keep.step();
    auto s = c.prepare("SELECT value FROM server_secrets WHERE name = ?");
    s.bind(1, kSigningKeySecretName);
    // With no row after the insert, it throws instead of returning a key.
    if (!s.step())
      throw std::runtime_error("the store keeps no signing secret");
    std::string key = s.column_text(0);
    tx.commit();
    return key;
  });
}

}  // namespace tulpor::auth
