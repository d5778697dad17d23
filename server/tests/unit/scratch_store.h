#pragma once
// A fresh temporary folder for a unit test, removed with the object, and the real migrated store
// opened in it: for tests that need the schema and the write path without a server.

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "db/database.h"
#include "db/migrations.h"

namespace tulpor::testing {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& tag)
      : path_(std::filesystem::temp_directory_path() /
              ("tulpor-" + tag + "-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Every embedded migration applied to a new store file in `folder`, one reader.
inline std::unique_ptr<tulpor::db::Database> migrated_store(const ScratchFolder& folder) {
  return std::make_unique<tulpor::db::Database>(folder.path() / "t.db",
                                                tulpor::db::embedded_migrations(tulpor::db::Engine::Sqlite), 1);
}

}  // namespace tulpor::testing
