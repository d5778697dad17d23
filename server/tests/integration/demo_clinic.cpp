#include "demo_clinic.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "http_client.h"
#include "test_database.h"

namespace tulpor::testing::clinic {

namespace fs = std::filesystem;
using boost::beast::http::verb;
using nlohmann::json;

Reply call(std::uint16_t port, verb method, const std::string& target, const json& body,
           const std::string& bearer) {
  Headers headers = {{"Content-Type", "application/json"}};
  if (!bearer.empty())
    headers.emplace_back("Authorization", "Bearer " + bearer);
  const auto r = fetch(port, method, target, body.is_null() ? "" : body.dump(), headers);
  return {r.result_int(), r.body().empty() ? json(nullptr) : json::parse(r.body(), nullptr, false)};
}

namespace {

// Signs every demo account in; the session answers by role (the first account of each).
json sign_in_sessions(std::uint16_t port, const json& accounts) {
  json sessions = json::object();
  for (const auto& a : accounts) {
    if (!a.contains("email"))
      continue;  // a shift operator's PIN entry
    const auto s = call(port, verb::post, "/auth/v1/token?grant_type=password",
                        {{"email", a["email"]}, {"password", a["password"]}}, {});
    if (s.status != 200)
      throw std::runtime_error("demo sign-in failed: " + s.body.dump());
    if (!sessions.contains(a["role"].get<std::string>()))
      sessions[a["role"].get<std::string>()] = s.body;
  }
  return sessions;
}

}  // namespace

std::map<std::string, std::string> sign_in_demo_accounts(
    std::uint16_t port, const json& accounts, std::map<std::string, std::string>* users) {
  std::map<std::string, std::string> tokens;
  const json sessions = sign_in_sessions(port, accounts);
  for (auto it = sessions.begin(); it != sessions.end(); ++it) {
    tokens.emplace(it.key(), (*it)["access_token"]);
    if (users)
      users->emplace(it.key(), (*it)["user"]["id"]);
  }
  return tokens;
}

namespace {

#ifdef TULPOR_TEST_CACHE_DIR
constexpr const char* kCacheDir = TULPOR_TEST_CACHE_DIR;
#else
constexpr const char* kCacheDir = TULPOR_SERVER_BINARY "-test-cache";
#endif

// The prepared demo clinic of a run. A --demo start hashes a password per demo account and every
// sign-in verifies one: seconds of work that each suite would otherwise repeat. The first user of
// a run starts the server with --demo once in a folder of the build tree and stops it cleanly
// (its database then stands whole in its file): the "fresh" folder. A server started on a copy of
// it signs every account in and stops: the "signed" folder, kept with the sessions. A test copies
// one of them and starts its own server on the copy. The folders are named by the server binary
// (size and change time) and the clinic's day, so a rebuilt server or another day never reuses old
// ones; a file lock lets concurrent test programs build them once and wait for them.
// On PostgreSQL the store of each folder is a database of the run's cluster (tmpl_<key>_fresh and
// _signed, the cluster's identity part of the key) and a copy is CREATE DATABASE … TEMPLATE of it.
class DemoTemplate {
 public:
  fs::path folder;  // holds fresh/, signed/ and sessions.json
  json sessions;    // the session answer of each role's first account in signed/

  static const DemoTemplate& get() {
    static std::mutex m;
    static std::unique_ptr<DemoTemplate> made;
    std::lock_guard lock(m);
    const std::string key = identity();
    if (!made || made->key_ != key || made->postgres_ != on_postgres())
      made = std::make_unique<DemoTemplate>(key);
    return *made;
  }

  explicit DemoTemplate(std::string key) : key_(std::move(key)), postgres_(on_postgres()) {
    const fs::path root =
        fs::path(kCacheDir) / (on_postgres() ? "demo-template-pg" : "demo-template");
    fs::create_directories(root);
    folder = root / key_;
    FileLock lock(root / "lock");
    if (!fs::exists(folder / "sessions.json") ||
        (on_postgres() && !cluster_query("SELECT 1 FROM pg_database WHERE datname = '" +
                                         template_database(key_, true) + "'")))
      build(root, folder, key_);
    std::ifstream in(folder / "sessions.json");
    sessions = json::parse(in);
  }

  // Copies the fresh or the signed data folder to `to` (which must not exist yet); under the
  // lock, so a program building a newer template never removes this one halfway through.
  void copy_to(const fs::path& to, bool signed_in) const {
    FileLock lock(folder.parent_path() / "lock");
    const fs::path from = folder / (signed_in ? "signed" : "fresh");
    if (!fs::exists(from))
      throw std::runtime_error("the demo template " + from.string() + " was removed");
    fs::copy(from, to, fs::copy_options::recursive);
    if (on_postgres())
      copy_database(template_database(key_, signed_in), to);
  }

 private:
  // An exclusive lock on a file, held for the object's life.
  class FileLock {
   public:
    explicit FileLock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT, 0600)) {
      if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
        throw std::runtime_error("cannot lock " + file.string());
    }
    ~FileLock() { ::close(fd_); }  // closing releases the lock
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

   private:
    int fd_;
  };

  static std::string identity() {
    struct stat st {};
    if (::stat(TULPOR_SERVER_BINARY, &st) != 0)
      throw std::runtime_error("no server binary at " TULPOR_SERVER_BINARY);
    // The demo seeds the clinic's day, which is Tashkent's (UTC+5 all year, no summer time).
    const std::time_t now = std::time(nullptr) + 5 * 3600;
    std::tm day{};
    ::gmtime_r(&now, &day);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &day);
    std::string key = std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec) + "-" + date;
    // A cluster lives for one run: its own identifier tells its templates from an older one's.
    if (on_postgres())
      key += "-" + cluster_query("SELECT system_identifier FROM pg_control_system()").value();
    return key;
  }

  // The template database of a key in the run's cluster (names are at most 63 bytes).
  static std::string template_database(const std::string& key, bool signed_in) {
    return hashed_name("tmpl_", key) + (signed_in ? "_signed" : "_fresh");
  }

  // Called with the lock held: removes older templates and makes this one, published by a rename
  // once whole.
  static void build(const fs::path& root, const fs::path& folder, const std::string& key) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root))
      if (entry.is_directory())
        fs::remove_all(entry.path(), ec);
    // Each store: the SQLite file in its folder, or its own template database.
    std::vector<std::string> fresh_store, signed_store;
    if (on_postgres()) {
      for (const bool signed_in : {false, true}) {
        const std::string name = template_database(key, signed_in);
        cluster_exec("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
        (signed_in ? signed_store : fresh_store) = {"--database-url", postgres_url(name)};
      }
      cluster_exec("CREATE DATABASE \"" + template_database(key, false) + "\"");
    }
    const fs::path work = root / ("building-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const auto stop = [](ServerProcess& server) {
      if (server.stop(SIGTERM, std::chrono::seconds(30)) != 0)
        throw std::runtime_error("the demo template's server did not stop cleanly: " +
                                 server.stderr_text());
    };
    const auto demo = [](std::vector<std::string> store) {
      store.insert(store.begin(), "--demo");
      return store;
    };
    {
      ServerProcess server(work / "fresh", demo(fresh_store));
      stop(server);
    }
    fs::copy(work / "fresh", work / "signed", fs::copy_options::recursive);
    if (on_postgres())
      cluster_exec("CREATE DATABASE \"" + template_database(key, true) + "\" TEMPLATE \"" +
                   template_database(key, false) + "\"");
    {
      ServerProcess server(work / "signed", demo(signed_store));
      std::ifstream in(work / "signed" / "demo-accounts.json");
      const json sessions = sign_in_sessions(server.port(), json::parse(in));
      stop(server);
      std::ofstream(work / "sessions.json") << sessions.dump();
    }
    fs::rename(work, folder);
  }

  std::string key_;
  bool postgres_ = false;  // the engine it was made for
};

}  // namespace

void copy_prepared_demo(const fs::path& data_dir, bool signed_in) {
  DemoTemplate::get().copy_to(data_dir, signed_in);
}

std::map<std::string, std::string> renew_demo_sessions(std::uint16_t port,
                                                       std::map<std::string, std::string>* users) {
  // The copy's database is its own, so every copy may renew the same refresh token.
  const json& sessions = DemoTemplate::get().sessions;
  std::map<std::string, std::string> tokens;
  for (auto it = sessions.begin(); it != sessions.end(); ++it) {
    const auto renewed = call(port, verb::post, "/auth/v1/token?grant_type=refresh_token",
                              {{"refresh_token", (*it)["refresh_token"]}}, {});
    if (renewed.status != 200)
      throw std::runtime_error("renewing the demo session of " + it.key() +
                               " failed: " + renewed.body.dump());
    tokens.emplace(it.key(), renewed.body["access_token"]);
    if (users)
      users->emplace(it.key(), renewed.body["user"]["id"]);
  }
  return tokens;
}

DemoClinic::DemoClinic() : dir_(std::make_unique<TempDir>()), data_(dir_->path() / "data") {
  copy_prepared_demo(data_, true);
  // --demo as before: sign-up and the test payment provider on; the store has its accounts, so
  // nothing is created again.
  server_ = std::make_unique<ServerProcess>(data_, std::vector<std::string>{"--demo"});
  std::ifstream in(data_ / "demo-accounts.json");
  accounts_ = json::parse(in);
  // Fresh access tokens for every role without a password check.
  tokens_ = renew_demo_sessions(port(), &users_);
}

Reply DemoClinic::as(const std::string& role, verb method, const std::string& target,
                     const json& body) const {
  return call(port(), method, target, body, token(role));
}

Reply DemoClinic::as_on(std::uint16_t port, const std::string& role, verb method,
                        const std::string& target, const json& body) const {
  return call(port, method, target, body, token(role));
}

std::string DemoClinic::store_url() const {
  return database_url(data_);
}

std::uint16_t DemoClinic::start_instance() {
  instances_.push_back(std::make_unique<ServerProcess>(data_, std::vector<std::string>{"--demo"}));
  return instances_.back()->port();
}

std::string DemoClinic::found_clinic(const std::string& email, const std::string& slug,
                                     const std::string& name) const {
  return clinic::found_clinic(port(), email, slug, name);
}

std::string found_clinic(std::uint16_t port, const std::string& email, const std::string& slug,
                         const std::string& name) {
  const auto signup = call(port, verb::post, "/auth/v1/signup",
                           {{"email", email}, {"password", "correct horse battery"}}, {});
  if (signup.status != 200)
    throw std::runtime_error("sign-up failed: " + signup.body.dump());
  const auto founded = call(port, verb::post, "/api/v1/auth/onboarding",
                            {{"clinicName", name.empty() ? "Beta " + slug : name},
                             {"slug", slug},
                             {"country", "UZ"},
                             {"timezone", "Asia/Tashkent"},
                             {"defaultLocale", "uz-Latn"},
                             {"organizationType", "clinic"},
                             {"staffCountBucket", "1-3"},
                             {"primaryColor", "#2563EB"}},
                            signup.body["access_token"]);
  if (founded.status != 201)
    throw std::runtime_error("onboarding failed: " + founded.body.dump());
  const auto renewed = call(port, verb::post, "/auth/v1/token?grant_type=refresh_token",
                            {{"refresh_token", signup.body["refresh_token"]}}, {});
  return renewed.body["access_token"];
}

}  // namespace tulpor::testing::clinic
