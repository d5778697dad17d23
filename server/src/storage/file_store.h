#pragma once
// The bytes of stored objects, in the data folder: "objects/<2 hex>/<sha-256>" holds one file per
// distinct content (equal uploads share it), "incoming/" what is being received or staged. The
// file of a content is removed only when no object names it any more; `changes()` orders that
// check and the placing of a new file with the store's rows, so no row ever names a missing file.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace tulpor::storage {

class FileStore {
 public:
  // Creates the folders (owner-only) and empties "incoming/" of what a stopped server left.
  explicit FileStore(std::filesystem::path root);

  // A fresh path in "incoming/" (not created).
  std::filesystem::path new_incoming() const;
  // The file of a content (hex SHA-256).
  std::filesystem::path path_of(std::string_view sha256) const;

  // Moves a staged file to its content's place, or drops it when that content is there already.
  // Call under changes(), before the row that names it is written.
  void keep(const std::filesystem::path& staged, std::string_view sha256) const;
  // Removes a content's file. Call under changes(), after the store has said that no row names
  // it.
  void drop(std::string_view sha256) const;

  std::mutex& changes() const { return changes_; }

 private:
  std::filesystem::path root_;
  mutable std::mutex changes_;
};

}  // namespace tulpor::storage
