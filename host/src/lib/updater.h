#pragma once
// The updater: asks the release manifest for a newer version, downloads the package with
// progress, verifies it (size, SHA-256 when the manifest gives them, and always the minisign
// signature whose trusted comment must name the offered version) and only then installs it —
// by replacing the program's own file, or by handing the verified package file to the system's
// package installer. Nothing is written or run before every check has passed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "release_check.h"

namespace tulpor::host {

struct DownloadProgress {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;  // when the server or the manifest tells the size
};
using ProgressFn = std::function<void(const DownloadProgress&)>;

struct FetchResult {
  std::string body;
  std::optional<std::string> error;  // nullopt: the whole body arrived
};
// GET of `url`; gives up (with an error) beyond `max_bytes`. Progress is reported while the body
// arrives. Must fail on a body shorter than the announced length and on HTTP errors.
using FetchFn =
    std::function<FetchResult(const std::string& url, std::uint64_t max_bytes, const ProgressFn&)>;

// How this copy of the program was installed, and so how an update is installed.
enum class InstallForm {
  ReplaceProgram,  // a program file the user may write: replaced in place, then restarted
  SystemPackage,   // installed by the system's package manager: the verified .deb goes to it
};

// The manifest's platform key for this build and install form ("linux-x86_64",
// "linux-x86_64-deb").
std::string platform_key(InstallForm form);

// Installs a verified package file with the system's package manager; an error text on failure.
using InstallPackageFn = std::function<std::optional<std::string>(const std::filesystem::path&)>;

struct UpdaterSettings {
  std::string manifest_url;  // empty: updates are off
  std::string public_key;    // minisign public key; empty: updates are off
  std::string running_version;
  InstallForm form = InstallForm::ReplaceProgram;
  std::filesystem::path program;   // the running program's file (ReplaceProgram)
  std::filesystem::path work_dir;  // a private folder for the verified package (SystemPackage)
};

inline constexpr std::uint64_t kMaxManifestBytes = 64u * 1024u;
inline constexpr std::uint64_t kMaxPackageBytes = 512u * 1024u * 1024u;

class Updater {
 public:
  Updater(UpdaterSettings settings, FetchFn fetch, InstallPackageFn install_package);

  // The newer release for this platform, or nullopt; an error text when the check failed.
  // The offer is kept for download().
  std::variant<std::optional<ReleaseOffer>, std::string> check();
  // Downloads the offer of the last check and verifies it; the verified package is kept in
  // memory for install(). An error text on failure (nothing is kept then).
  std::optional<std::string> download(const ProgressFn& progress);
  // Installs the package that download() verified; an error text on failure.
  std::optional<std::string> install();

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
  FetchFn fetch_;
  InstallPackageFn install_package_;
  std::mutex mutex_;  // one check, download or install at a time
  std::optional<ReleaseOffer> offer_;
  std::optional<std::string> verified_;  // the verified package bytes
  bool installed_ = false;
};

struct HostConfig;

// Where the clinic's update source is read from: $TULPOR_DESKTOP_UPDATE_SOURCE, else
// /etc/tulpor-desktop/update-source.json.
std::filesystem::path update_source_file();

// The updater's settings for this start: the build's address and key, over them the update
// source file when it exists (a malformed file is reported through host_log and updates are
// off), the install form from where the program lives (under /usr: the system's package).
UpdaterSettings updater_settings(const HostConfig& config, const std::filesystem::path& program,
                                 const std::filesystem::path& cache_dir,
                                 const std::filesystem::path& source_file);

// Writes `bytes` beside `program` (same folder, so the rename is atomic), makes it executable
// and renames it over `program`. The running process keeps its old image until it restarts.
std::optional<std::string> replace_program_file(const std::filesystem::path& program,
                                                std::string_view bytes);

// Lower-case hex SHA-256 of `data`.
std::string sha256_hex(std::string_view data);

// The updater's messages (the page shows the install error in its own words and logs these).
inline constexpr std::string_view kUpdatesOff = "Yangilanish sozlanmagan (manzil yoki kalit yo'q)";
inline constexpr std::string_view kNothingToDownload = "Yuklab olinadigan yangilanish yo'q";
inline constexpr std::string_view kNothingToInstall = "O'rnatiladigan tekshirilgan paket yo'q";

}  // namespace tulpor::host
