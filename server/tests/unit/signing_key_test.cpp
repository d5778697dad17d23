// The token-signing secret: instances starting together on one data folder all get one secret;
// a store shared by several machines keeps the secret the first instance stored.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>
#include <set>
#include <vector>

#include "auth/secret_file.h"
#include "scratch_store.h"

namespace tulpor::auth {
namespace {

TEST(SigningKey, InstancesStartingTogetherOnOneDataFolderShareOneSecret) {
  testing::ScratchFolder folder("secret");
  std::vector<std::future<std::string>> starts;
  for (int i = 0; i < 8; ++i) {
    starts.push_back(
        std::async(std::launch::async, [&] { return load_or_create_signing_key(folder.path()); }));
  }
  std::set<std::string> keys;
  for (auto& s : starts)
    keys.insert(s.get());
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.begin()->size(), 64u);
  EXPECT_EQ(read_signing_key_file(folder.path()), *keys.begin());
  struct stat st {};
  ASSERT_EQ(::stat((folder.path() / kSigningKeyFile).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing of the attempts is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
    ++files;
  EXPECT_EQ(files, 1);
}

TEST(SigningKey, AStoreKeepsTheFirstSecretStoredInIt) {
  testing::ScratchFolder folder("store-secret");
  auto store = testing::migrated_store(folder);
  const std::string first = new_signing_key();
  const std::string second = new_signing_key();
  ASSERT_NE(first, second);
  EXPECT_EQ(store_signing_key(*store, first), first);
  EXPECT_EQ(store_signing_key(*store, second), first) << "a later instance reads the stored one";
  EXPECT_THROW(store_signing_key(*store, "short"), std::runtime_error);
  EXPECT_EQ(read_signing_key_file(folder.path()), std::nullopt) << "no file is made for it";
}

}  // namespace
}  // namespace tulpor::auth
