// The updater against a release server on a loopback port (real HTTP through libcurl), with
// packages and signatures made by the real minisign: a good release replaces the program; every
// release that is not exactly the signed, newer package for this platform is refused and the
// program file stays as it was.
#include "updater.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "application.h"
#include "fake_shell.h"
#include "host_config.h"
#include "http_fetch.h"
#include "plugins.h"

namespace tulpor::host {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using nlohmann::json;

// Reads the whole file in binary so package bytes compare exactly.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream writes and closes at the end of the statement, so the file is complete
// before the next line reads or signs it.
void write_file(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Runs a shell command (minisign here) and fails on a non-zero status; ASSERT in a void helper
// returns only from the helper, not from the calling test.
void run(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Files by path; a path under /cut/ announces the whole length and sends half, then closes.
class ReleaseServer {
 public:
  // Port 0 lets the system pick a free loopback port, which url() reads back. The serving thread
  // starts at once and handles one connection at a time.
  ReleaseServer() : acceptor_(ioc_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { serve(); });
  }
  // accept() blocks, so after stopping_ is set a throwaway connection wakes it. The loop then sees
  // stopping_ and ends, so join can return. A failed connect is ignored.
  ~ReleaseServer() {
    stopping_ = true;
    try {
      asio::ip::tcp::socket wake(ioc_);
      wake.connect(acceptor_.local_endpoint());
    } catch (...) {
    }
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + path;
  }
  // Guarded because the serving thread reads files_ while a test may still be replacing entries,
  // such as latest.json between cases.
  void put(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(bytes);
  }

 private:
  // Each pass accepts one connection and reads up to the blank line that ends the request head. It
  // answers by the path, the second word of the request line; no request body is read.
  void serve() {
    while (!stopping_) {
      asio::ip::tcp::socket socket(ioc_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      // An accept error or the wake-up connection from the destructor skips straight to the loop
      // test.
      if (ec || stopping_)
        continue;
      asio::streambuf buffer;
      asio::read_until(socket, buffer, "\r\n\r\n", ec);
      if (ec)
        continue;
      std::istream head(&buffer);
      std::string method, path;
      head >> method >> path;
      std::string body;
      bool found = false;
      {
        std::lock_guard lock(mutex_);
        // The body is copied out under the lock so the write below runs without holding it.
        if (auto it = files_.find(path); it != files_.end()) {
          body = it->second;
          found = true;
        }
      }
      // Content-Length always gives the full body size, even for /cut/ paths, so the client sees a
      // transfer that ends early: a 1000-byte body announces 1000 and sends 500. A missing path
      // gets 404 with an empty body.
      std::string response = std::string("HTTP/1.1 ") + (found ? "200 OK" : "404 Not Found") +
                             "\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n\r\n";
      response += path.starts_with("/cut/") ? body.substr(0, body.size() / 2) : body;
      asio::write(socket, asio::buffer(response), ec);
      // Shutting down both directions, then dropping the socket at the end of the pass, closes the
      // connection as Connection: close announced.
      socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    }
  }

  asio::io_context ioc_;
  asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
};

class UpdaterTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite: a folder named by process id holds both key pairs, so key
  // generation is not repeated per test. -W makes minisign create the secret keys without a
  // password, so signing needs no input.
  static void SetUpTestSuite() {
    dir_ =
        new fs::path(fs::temp_directory_path() / ("tulpor-updater-" + std::to_string(::getpid())));
    fs::create_directories(*dir_);
    const std::string d = dir_->string();
    // Two key pairs made by minisign (no password); the release key and a stranger's.
    run("cd " + d + " && minisign -G -W -p release.pub -s release.key >/dev/null" +
        " && minisign -G -W -p other.pub -s other.key >/dev/null");
    // Base64 of the whole .pub file, as the build setting and the update source hold it.
    std::string pub = read_file(*dir_ / "release.pub");
    // Heap-held static, like dir_, so it lives from suite set-up to tear-down.
    public_key_ = new std::string(pub);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete public_key_;
  }

  // A package with these bytes, signed by `key` with a trusted comment naming `signed_version`;
  // returns the Base64 of its .minisig.
  static std::string sign(const std::string& name, std::string_view bytes,
                          const std::string& signed_version, const std::string& key = "release") {
    const fs::path file = *dir_ / name;
    write_file(file, bytes);
    const std::string sig = file.string() + ".minisig";
    // -t sets the trusted comment, which names the version the signature is for; the refusal test
    // relies on it to reject a signature made for another version.
    run("minisign -S -s " + (*dir_ / (key + ".key")).string() + " -m " + file.string() + " -x " +
        sig + " -t 'tulpor-desktop " + signed_version + "' >/dev/null");
    const std::string text = read_file(sig);
    return text;  // the updater takes the .minisig text or its Base64
  }

  // Each test gets its own folder, program-0, program-1 and so on, holding only the program file.
  // Counting the folder's entries therefore shows whether anything staged was left behind.
  void SetUp() override {
    program_ = *dir_ / ("program-" + std::to_string(counter_++));
    fs::create_directories(program_);
    program_ /= "tulpor-desktop";
    write_file(program_, kOld);
    // owner_all includes execute, and the good-release test checks that the replaced program still
    // has the owner's execute bit.
    fs::permissions(program_, fs::perms::owner_all);
  }

  Updater updater(InstallForm form = InstallForm::ReplaceProgram, InstallPackageFn install = {}) {
    return Updater(settings(form), http_get, std::move(install));
  }
  // The work folder sits beside the program inside the per-test folder, so a leftover work folder
  // counts as a second entry.
  UpdaterSettings settings(InstallForm form = InstallForm::ReplaceProgram) {
    UpdaterSettings s;
    s.manifest_url = server_.url("/download/latest.json");
    s.public_key = *public_key_;
    s.running_version = "0.1.1";
    s.form = form;
    s.program = program_;
    s.work_dir = program_.parent_path() / "work";
    return s;
  }

  // Builds a manifest with one platform entry. The platform defaults to the key for replacing the
  // program file; the package-form test passes that form's key instead.
  static json manifest(const std::string& version, const json& entry,
                       const std::string& platform = platform_key(InstallForm::ReplaceProgram)) {
    return {{"version", version},
            {"notes", "Yangi imkoniyatlar"},
            {"pub_date", "2026-12-16T10:00:00Z"},
            {"platforms", {{platform, entry}}}};
  }

  static constexpr std::string_view kOld = "old program 0.1.1\n";
  static fs::path* dir_;
  static std::string* public_key_;
  static int counter_;
  ReleaseServer server_;
  fs::path program_;
};
fs::path* UpdaterTest::dir_ = nullptr;
std::string* UpdaterTest::public_key_ = nullptr;
int UpdaterTest::counter_ = 0;

TEST_F(UpdaterTest, AGoodReleaseReplacesTheProgram) {
  // About 200 KiB of payload behind a first line naming the version. The entry's size and sha256
  // are the package's own, so every check should pass.
  const std::string bytes = "new program 0.2.0\n" + std::string(200 * 1024, 'x');
  const std::string sig = sign("good", bytes, "0.2.0");
  server_.put("/download/tulpor-desktop-0.2.0", bytes);
  server_.put("/download/latest.json",
              manifest("0.2.0", {{"url", server_.url("/download/tulpor-desktop-0.2.0")},
                                 {"signature", sig},
                                 {"size", bytes.size()},
                                 {"sha256", sha256_hex(bytes)}})
                  .dump());
  Updater u = updater();
  auto checked = u.check();
  ASSERT_TRUE(std::holds_alternative<std::optional<ReleaseOffer>>(checked))
      << std::get<std::string>(checked);
  const auto& offer = std::get<std::optional<ReleaseOffer>>(checked);
  ASSERT_TRUE(offer.has_value());
  EXPECT_EQ(offer->version, "0.2.0");
  EXPECT_EQ(offer->notes, "Yangi imkoniyatlar");

  std::vector<DownloadProgress> seen;
  // download() returns no error on success; the last progress report must show the whole size as
  // both downloaded and total.
  ASSERT_EQ(u.download([&](const DownloadProgress& p) { seen.push_back(p); }), std::nullopt);
  EXPECT_EQ(read_file(program_), kOld) << "nothing is replaced before install";
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().downloaded, bytes.size());
  EXPECT_EQ(seen.back().total, bytes.size());

  // Install writes the verified bytes over the program file; afterwards only that file may remain
  // in its folder.
  ASSERT_EQ(u.install(), std::nullopt);
  EXPECT_EQ(read_file(program_), bytes);
  EXPECT_NE(fs::status(program_).permissions() & fs::perms::owner_exec, fs::perms::none);
  // Nothing staged is left beside the program.
  EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), {}), 1);
}

// Every refusal leaves the program file as it was and nothing beside it.
TEST_F(UpdaterTest, ReleasesThatAreNotExactlyTheSignedNewerPackageAreRefused) {
  const std::string bytes = "new program 0.2.0\n" + std::string(64 * 1024, 'y');
  const std::string good_sig = sign("refusal-good", bytes, "0.2.0");
  const std::string stranger_sig = sign("refusal-other", bytes, "0.2.0", "other");
  std::string tampered = bytes;
  // One changed byte at offset 100 keeps the length the same, so only signature or hash checks can
  // notice.
  tampered[100] = 'z';
  server_.put("/p/package", bytes);
  server_.put("/p/tampered", tampered);
  server_.put("/cut/package", bytes);
  const std::string url = server_.url("/p/package");
  const json good = {{"url", url}, {"signature", good_sig}};
  // Copies the good entry with one field replaced, so each case differs from a valid release in
  // exactly one way.
  auto with = [&](json entry, const char* key, json value) {
    entry[key] = std::move(value);
    return entry;
  };

  struct Case {
    std::string name;
    json manifest;
    std::string check_error;     // the check refuses with this (a prefix)
    std::string download_error;  // or the download does
  };
  // An empty check_error means check() must succeed, with an offer or, for older or same versions,
  // none. An empty download_error means nothing particular is expected from download(). The size/2
  // case is refused during the download because the server sends more bytes than the manifest
  // states.
  const std::vector<Case> cases = {
      {"signed by another key", manifest("0.2.0", with(good, "signature", stranger_sig)), "",
       "Imzo boshqa kalit bilan qo'yilgan"},
      {"package changed after signing",
       manifest("0.2.0", with(good, "url", server_.url("/p/tampered"))), "",
       "Paket imzosi noto'g'ri"},
      {"hash in the manifest is not the package's",
       manifest("0.2.0", with(good, "sha256", sha256_hex(tampered))), "",
       "Yuklangan paketning SHA-256 xeshi mos emas"},
      {"size in the manifest is not the package's",
       manifest("0.2.0", with(good, "size", bytes.size() + 1)), "",
       "Yuklangan paket hajmi mos emas"},
      {"package bigger than the manifest says",
       manifest("0.2.0", with(good, "size", bytes.size() / 2)), "",
       "Yangilanish paketini yuklab bo'lmadi"},
      {"download cut short", manifest("0.2.0", with(good, "url", server_.url("/cut/package"))), "",
       "Yangilanish paketini yuklab bo'lmadi"},
      {"package missing on the server",
       manifest("0.2.0", with(good, "url", server_.url("/p/missing"))), "",
       "Yangilanish paketini yuklab bo'lmadi"},
      {"signature made for another version", manifest("0.3.0", good), "",
       "Imzo 0.3.0 versiyasi uchun emas"},
      {"older version offered", manifest("0.1.0", good), "", std::string(kNothingToDownload)},
      {"same version offered", manifest("0.1.1", good), "", std::string(kNothingToDownload)},
      {"only another platform", manifest("0.2.0", good, "windows-x86_64"),
       "Yangilanishda bu platforma uchun paket yo'q", ""},
      {"manifest is not JSON", json("not json"), "Yangilanish ma'lumotida versiya yo'q", ""},
  };
  for (const auto& c : cases) {
    server_.put("/download/latest.json", c.manifest.dump());
    Updater u = updater();
    auto checked = u.check();
    // Errors are compared by prefix only, so any detail after the fixed text does not matter.
    if (!c.check_error.empty()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << c.name;
      EXPECT_TRUE(std::get<std::string>(checked).starts_with(c.check_error))
          << c.name << ": " << std::get<std::string>(checked);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::optional<ReleaseOffer>>(checked))
          << c.name << ": " << std::get<std::string>(checked);
    }
    // download() is called in every case, including after a refused check or an empty offer, and
    // must still leave nothing installable.
    const auto error = u.download({});
    if (!c.download_error.empty()) {
      ASSERT_TRUE(error.has_value()) << c.name;
      EXPECT_TRUE(error->starts_with(c.download_error)) << c.name << ": " << *error;
    }
    // Whatever went wrong, install() must find nothing to install, the program must keep its old
    // bytes and its folder must hold only the program file.
    EXPECT_EQ(u.install(), std::string(kNothingToInstall)) << c.name;
    EXPECT_EQ(read_file(program_), kOld) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), {}), 1) << c.name;
  }
}

// Two configurations: a URL without a key, and a key without a URL. In both, check() must report
// updates off without calling the fetch function, whose counter stays at zero.
TEST_F(UpdaterTest, WithoutAKeyOrAnAddressNothingIsFetched) {
  for (const bool no_key : {true, false}) {
    UpdaterSettings s;
    s.manifest_url = no_key ? server_.url("/download/latest.json") : "";
    s.public_key = no_key ? "" : *public_key_;
    s.running_version = "0.1.1";
    int fetches = 0;
    Updater u(s,
              [&](const std::string&, std::uint64_t, const ProgressFn&) {
                ++fetches;
                return FetchResult{};
              },
              {});
    auto checked = u.check();
    ASSERT_TRUE(std::holds_alternative<std::string>(checked));
    EXPECT_EQ(std::get<std::string>(checked), kUpdatesOff);
    EXPECT_EQ(fetches, 0);
  }
}

// Installed by the system's package manager: the installer gets a file holding exactly the
// verified bytes, in a folder only this user can write, and the file is gone afterwards.
TEST_F(UpdaterTest, APackageInstallHandsTheVerifiedFileToTheInstaller) {
  // Bytes that start like an ar archive; the package form is chosen by passing SystemPackage and
  // putting its own platform key in the manifest.
  const std::string bytes = "!<arch>\ndebian-binary 0.2.0\n" + std::string(1000, 'd');
  const std::string sig = sign("deb", bytes, "0.2.0");
  server_.put("/download/tulpor-desktop_0.2.0_amd64.deb", bytes);
  server_.put("/download/latest.json",
              manifest("0.2.0",
                       {{"url", server_.url("/download/tulpor-desktop_0.2.0_amd64.deb")},
                        {"signature", sig}},
                       platform_key(InstallForm::SystemPackage))
                  .dump());
  fs::path given;
  std::string given_bytes;
  fs::perms folder{};
  // The installer callback records the file it gets, reads its bytes while the file still exists,
  // and notes the folder's permissions; an empty optional means success.
  Updater u = updater(InstallForm::SystemPackage, [&](const fs::path& package) {
    given = package;
    given_bytes = read_file(package);
    folder = fs::status(package.parent_path()).permissions();
    return std::optional<std::string>();
  });
  ASSERT_TRUE(std::holds_alternative<std::optional<ReleaseOffer>>(u.check()));
  ASSERT_EQ(u.download({}), std::nullopt);
  ASSERT_EQ(u.install(), std::nullopt);
  EXPECT_EQ(given_bytes, bytes);
  // owner_all alone means read, write and execute for the owner and nothing for group or others.
  EXPECT_EQ(folder, fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(given));
  // A package install leaves the program file itself untouched.
  EXPECT_EQ(read_file(program_), kOld);

  // An installer that fails: its reason comes back.
  server_.put("/download/latest.json",
              manifest("0.2.0",
                       {{"url", server_.url("/download/tulpor-desktop_0.2.0_amd64.deb")},
                        {"signature", sig}},
                       platform_key(InstallForm::SystemPackage))
                  .dump());
  // A second Updater whose installer fails; the manifest is put again unchanged, and the
  // installer's text comes back behind a fixed prefix.
  Updater failing = updater(InstallForm::SystemPackage, [](const fs::path&) {
    return std::optional<std::string>("dpkg xato bilan tugadi");
  });
  ASSERT_TRUE(std::holds_alternative<std::optional<ReleaseOffer>>(failing.check()));
  ASSERT_EQ(failing.download({}), std::nullopt);
  EXPECT_EQ(failing.install(), "Yangilanishni o'rnatib bo'lmadi: dpkg xato bilan tugadi");
}

// Through the bridge, as the page calls it: the offer's fields, progress events while the
// package arrives, and the program replaced.
TEST_F(UpdaterTest, TheBridgeCommandsReportProgressAndInstall) {
  // 3 MiB; the test expects at least two progress events and at most one per percent.
  const std::string bytes = std::string(3 * 1024 * 1024, 'p');
  const std::string sig = sign("bridge", bytes, "0.2.0");
  server_.put("/download/p", bytes);
  server_.put("/download/latest.json",
              manifest("0.2.0", {{"url", server_.url("/download/p")}, {"signature", sig}}).dump());
  AppBuilder builder = AppBuilder::with_default_bridge();
  // The plug-in's factory ignores the HostConfig and builds the Updater from the test's own
  // settings, so the bridge talks to the loopback server and this test's program file.
  builder.plugin(updater_plugin([this](const HostConfig&) {
    return std::make_unique<Updater>(settings(), http_get, InstallPackageFn{});
  }));
  // The manifest address in this configuration is never fetched, since the factory above supplies
  // its own settings.
  auto app = builder.build(build_host_config(
      {"0.1.1", "https://u.example/download/latest.json", "", "default-src 'self'"}));
  testing::FakeShell shell;
  app->started(shell, {{}, "/"});
  EXPECT_TRUE(app->runs_off_window_thread("updater.download_and_install"));

  const CommandResult offer = app->invoke("main", "updater.check", nullptr, shell);
  ASSERT_TRUE(offer.ok) << offer.value;
  EXPECT_EQ(offer.value["version"], "0.2.0");
  EXPECT_EQ(offer.value["notes"], "Yangi imkoniyatlar");

  const CommandResult done = app->invoke("main", "updater.download_and_install", nullptr, shell);
  ASSERT_TRUE(done.ok) << done.value;
  EXPECT_EQ(read_file(program_), bytes);
  ASSERT_GE(shell.events.size(), 2u);
  std::uint64_t previous = 0;
  // Every event emitted is a progress event, and downloaded never goes down from one event to the
  // next.
  for (const auto& [event, payload] : shell.events) {
    EXPECT_EQ(event, "updater.progress");
    EXPECT_GE(payload["downloaded"].get<std::uint64_t>(), previous);
    previous = payload["downloaded"].get<std::uint64_t>();
  }
  EXPECT_EQ(shell.events.back().second["downloaded"], bytes.size());
  EXPECT_EQ(shell.events.back().second["total"], bytes.size());
  // 101 allows one event for each percent from 0 to 100.
  EXPECT_LE(shell.events.size(), 101u) << "one event per percent at most";
}

}  // namespace
}  // namespace tulpor::host

namespace tulpor::host {
namespace {

// The clinic's update source over the build's settings; a malformed source turns updates off
// instead of falling back to the build's address.
TEST(UpdateSettingsTest, TheUpdateSourceFileOverridesTheBuild) {
  // Keys here are 152 characters, the same length as the Base64 .pub form checked in the release
  // tests; "short" below fails as not a key.
  const std::string key(152, 'A');
  const HostConfig config = build_host_config(
      {"0.1.1", "https://updates.example/download/latest.json", key, "default-src 'self'"});
  const fs::path dir = fs::temp_directory_path() / ("tulpor-source-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path source = dir / "update-source.json";
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file
    std::string url, key;             // expected; empty url: updates off
  };
  const std::string other_key(152, 'B');
  // An accepted file overrides only the fields it names. A file that fails any check leaves both
  // URL and key empty, which turns updates off. Failing checks include a manifest path other than
  // /download/latest.json, a short key, a scheme other than http or https, and text that is not
  // JSON.
  const std::vector<Case> cases = {
      {"no file: the build's settings", std::nullopt,
       "https://updates.example/download/latest.json", key},
      {"the clinic's server over http",
       json{{"manifest_url", "http://192.168.1.10:4000/download/latest.json"}}.dump(),
       "http://192.168.1.10:4000/download/latest.json", key},
      {"another key", json{{"public_key", other_key}}.dump(),
       "https://updates.example/download/latest.json", other_key},
      {"not the manifest path",
       json{{"manifest_url", "http://192.168.1.10:4000/latest.json"}}.dump(), "", ""},
      {"not a key", json{{"public_key", "short"}}.dump(), "", ""},
      {"a scheme other than http(s)", json{{"manifest_url", "ftp://h/download/latest.json"}}.dump(),
       "", ""},
      {"not JSON", "{", "", ""},
  };
  for (const auto& c : cases) {
    // The previous case's file is removed first, so the no-file case and every other case see only
    // their own file.
    fs::remove(source);
    if (c.file)
      write_file(source, *c.file);
    // The program path decides the install form: under /opt the file is replaced, and under
    // /usr/bin a system package is expected.
    const UpdaterSettings s = updater_settings(config, "/opt/tulpor/tulpor-desktop", dir, source);
    EXPECT_EQ(s.manifest_url, c.url) << c.name;
    EXPECT_EQ(s.public_key, c.key) << c.name;
    EXPECT_EQ(s.form, InstallForm::ReplaceProgram) << c.name;
  }
  EXPECT_EQ(updater_settings(config, "/usr/bin/tulpor-desktop", dir, source).form,
            InstallForm::SystemPackage);
  EXPECT_EQ(platform_key(InstallForm::SystemPackage),
            platform_key(InstallForm::ReplaceProgram) + "-deb");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tulpor::host
