/*
 * Keeps content-addressed files under root. An upload is written into incoming/, keep() renames it
 * to objects/<first two hex>/<hash>, and drop() deletes a hash's file. Callers serialise keep and
 * drop with their row changes through changes().
 */
#include "storage/file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "auth/crypto.h"

namespace tulpor::storage {

namespace fs = std::filesystem;

namespace {

// Accepts only exactly 64 lowercase hex characters, so a hash can never carry a separator or a dot
// into path_of.
bool is_hex_sha(std::string_view sha) {
  if (sha.size() != 64)
    return false;
  for (char c : sha) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

void make_private_dir(const fs::path& dir) {
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
}

// A rename is durable once its folder is synced.
void sync_dir(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileStore::FileStore(fs::path root) : root_(std::move(root)) {
  make_private_dir(root_ / "objects");
  make_private_dir(root_ / "incoming");
  // Leftovers from a stopped server are removed; errors are ignored, so one entry that cannot be
  // removed does not stop startup.
  for (const auto& entry : fs::directory_iterator(root_ / "incoming")) {
    std::error_code ec;
    fs::remove_all(entry.path(), ec);
  }
}

fs::path FileStore::new_incoming() const {
  return root_ / "incoming" / tulpor::auth::random_token(18);
}

fs::path FileStore::path_of(std::string_view sha256) const {
  if (!is_hex_sha(sha256))
    throw std::invalid_argument("not a content hash");
  return root_ / "objects" / std::string(sha256.substr(0, 2)) / std::string(sha256);
}

void FileStore::keep(const fs::path& staged, std::string_view sha256) const {
  const fs::path target = path_of(sha256);
  // The same content is already stored under this hash, so the staged copy is redundant.
  if (fs::exists(target)) {
    fs::remove(staged);
    return;
  }
  make_private_dir(target.parent_path());
  fs::rename(staged, target);
  sync_dir(target.parent_path());
}

void FileStore::drop(std::string_view sha256) const {
  std::error_code ec;
  fs::remove(path_of(sha256), ec);
}

}  // namespace tulpor::storage
