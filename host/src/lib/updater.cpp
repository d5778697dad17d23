/*
 * Drives one update cycle under a mutex. check fetches and reads the manifest and keeps any offer.
 * download fetches the offered package and keeps its bytes only once size, SHA-256, signature and
 * the signed version all match. install writes the kept bytes over the running program, or into a
 * private folder for a package installer. Calls must go check, download, install: each step
 * refuses when the previous one left nothing, and a successful install blocks further installs.
 * updater_settings derives the settings from the host configuration, the program's path and an
 * optional update-source file.
 */
#include "updater.h"

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "dev_options.h"
#include "host_config.h"

namespace tulpor::host {

namespace fs = std::filesystem;

namespace {

std::string architecture() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#else
  return "unknown";
#endif
}

// Returns 16 lower-case hex digits from 8 random bytes. sodium_bin2hex writes a terminating NUL,
// hence the extra byte and the pop_back.
std::string random_suffix() {
  if (sodium_init() < 0)
    throw std::runtime_error("libsodium ishga tushmadi");
  std::array<unsigned char, 8> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  hex.pop_back();
  return hex;
}

std::optional<std::string> write_file(const fs::path& path, std::string_view bytes) {
  // Any existing file is truncated. close flushes, so testing the stream after close catches write
  // and flush failures alike.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out)
    return "faylga yozib bo'lmadi: " + path.string();
  return std::nullopt;
}

}  // namespace

std::string platform_key(InstallForm form) {
  // Worked example: a system package on aarch64 gives "linux-aarch64-deb", and a replaced program
  // on x86_64 gives "linux-x86_64".
  return "linux-" + architecture() + (form == InstallForm::SystemPackage ? "-deb" : "");
}

std::string sha256_hex(std::string_view data) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
  crypto_hash_sha256(hash.data(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  // Lower-case hex, the form read_manifest gives a manifest digest, so the two compare as plain
  // strings.
  std::string hex(hash.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
  hex.pop_back();
  return hex;
}

Updater::Updater(UpdaterSettings settings, FetchFn fetch, InstallPackageFn install_package)
    : settings_(std::move(settings)),
      fetch_(std::move(fetch)),
      install_package_(std::move(install_package)) {}

std::variant<std::optional<ReleaseOffer>, std::string> Updater::check() {
  std::lock_guard lock(mutex_);
  if (settings_.manifest_url.empty() || settings_.public_key.empty())
    return std::string(kUpdatesOff);
  // The manifest is fetched under the manifest size cap, with no progress callback.
  const FetchResult got = fetch_(settings_.manifest_url, kMaxManifestBytes, {});
  if (got.error)
    return "Yangilanish ma'lumotini olib bo'lmadi: " + *got.error;
  // Non-throwing parse: invalid JSON comes back as a discarded value.
  const auto manifest = nlohmann::json::parse(got.body, nullptr, false);
  if (manifest.is_discarded())
    return std::string("Yangilanish ma'lumoti JSON emas");
  auto read = read_manifest(manifest, platform_key(settings_.form), settings_.running_version);
  // Only a usable result replaces the offer; a nullopt result clears it. Either way, any earlier
  // verified download is dropped. An error result keeps the previous offer.
  if (const auto* offer = std::get_if<std::optional<ReleaseOffer>>(&read)) {
    offer_ = *offer;
    verified_.reset();
  }
  return read;
}

std::optional<std::string> Updater::download(const ProgressFn& progress) {
  std::lock_guard lock(mutex_);
  // Cleared first, so a failed download leaves nothing to install.
  verified_.reset();
  if (!offer_)
    return std::string(kNothingToDownload);
  const ReleaseOffer offer = *offer_;
  const auto key = parse_minisign_key(settings_.public_key);
  if (const auto* error = std::get_if<std::string>(&key))
    return *error;

  // A declared size doubles as the fetch limit. Without one, the general package cap applies.
  const std::uint64_t limit = offer.size.value_or(kMaxPackageBytes);
  const FetchResult got = fetch_(offer.url, limit, [&](const DownloadProgress& p) {
    if (progress)
      progress({p.downloaded, offer.size ? offer.size : p.total});
  });
  if (got.error)
    return "Yangilanish paketini yuklab bo'lmadi: " + *got.error;
  if (offer.size && got.body.size() != *offer.size) {
    return "Yuklangan paket hajmi mos emas: " + std::to_string(got.body.size()) + " bayt (" +
           std::to_string(*offer.size) + " kutilgan)";
  }
  if (!offer.sha256.empty() && sha256_hex(got.body) != offer.sha256)
    return std::string("Yuklangan paketning SHA-256 xeshi mos emas");
  std::string comment;
  if (auto error = verify_minisign(std::get<MinisignKey>(key), got.body, offer.signature, &comment))
    return error;
  // A correctly signed package whose comment names another version is refused here.
  if (!comment_names_version(comment, offer.version))
    return "Imzo " + offer.version + " versiyasi uchun emas: " + comment;
  verified_ = got.body;
  return std::nullopt;
}

std::optional<std::string> Updater::install() {
  std::lock_guard lock(mutex_);
  if (!verified_)
    return std::string(kNothingToInstall);
  // After one successful install, further installs are refused until the program starts again.
  if (installed_)
    return std::string("Yangilanish allaqachon o'rnatilgan; dastur qayta ishga tushishi kerak");
  std::optional<std::string> error;
  if (settings_.form == InstallForm::ReplaceProgram) {
    error = replace_program_file(settings_.program, *verified_);
  } else {
    // A private folder, then the verified bytes themselves: the installer never sees a file that
    // someone else could have written.
    std::error_code ec;
    fs::create_directories(settings_.work_dir, ec);
    // The folder is set to owner-only access, replacing any other permission bits.
    fs::permissions(settings_.work_dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec)
      return "Yangilanish papkasini tayyorlab bo'lmadi: " + ec.message();
    // The random name keeps separate installs from colliding on one file.
    const fs::path package = settings_.work_dir / ("update-" + random_suffix() + ".deb");
    error = write_file(package, *verified_);
    if (!error)
      error = install_package_ ? install_package_(package)
                               : std::optional<std::string>("paket o'rnatuvchisi yo'q");
    // The package is removed whether installation succeeded or not. This removal's error is not
    // examined.
    fs::remove(package, ec);
  }
  // On failure installed_ stays false and verified_ is kept, so install can be tried again.
  if (error)
    return "Yangilanishni o'rnatib bo'lmadi: " + *error;
  installed_ = true;
  verified_.reset();
  offer_.reset();
  return std::nullopt;
}

fs::path update_source_file() {
  // A non-empty environment variable overrides the default path; an empty one is ignored.
  if (const char* env = std::getenv("TULPOR_DESKTOP_UPDATE_SOURCE"); env != nullptr && *env)
    return env;
  return "/etc/tulpor-desktop/update-source.json";
}

UpdaterSettings updater_settings(const HostConfig& config, const fs::path& program,
                                 const fs::path& cache_dir, const fs::path& source_file) {
  UpdaterSettings s;
  s.running_version = config.version;
  s.program = program;
  s.work_dir = cache_dir / config.package_name / "updates";
  const std::string where = program.string();
  // A program under /usr/ is treated as installed by the system package manager. Anything else is
  // replaced in place.
  s.form = where.starts_with("/usr/") ? InstallForm::SystemPackage : InstallForm::ReplaceProgram;
  UpdaterConfig updater = config.updater;
  std::error_code ec;
  // Without the file, the configuration's own updater settings stand. Unparsable JSON reaches
  // apply_update_source as null.
  if (fs::exists(source_file, ec)) {
    std::ifstream in(source_file, std::ios::binary);
    const auto source = nlohmann::json::parse(in, nullptr, false);
    try {
      updater = apply_update_source(updater, source.is_discarded() ? nlohmann::json() : source);
      host_log("update-source: " + source_file.string());
    } catch (const ConfigError& e) {
      host_log("update-source-refused: " + source_file.string() + ": " + e.what());
      // manifest_url and public_key stay empty here, which check reports as updates being off.
      return s;  // updates off
    }
  }
  // Only the first endpoint is used.
  s.manifest_url = updater.endpoints.empty() ? std::string() : updater.endpoints.front();
  s.public_key = updater.public_key;
  return s;
}

std::optional<std::string> replace_program_file(const fs::path& program, std::string_view bytes) {
  if (program.empty() || !program.has_parent_path())
    return std::string("dastur fayli aniqlanmadi");
  // The file is staged beside the program, hidden by a leading dot, so the rename stays within one
  // directory.
  const fs::path staged =
      program.parent_path() / ("." + program.filename().string() + ".update-" + random_suffix());
  if (auto error = write_file(staged, bytes))
    return error;
  std::error_code ec;
  // The mode set is rwxr-xr-x (0755).
  fs::permissions(staged,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace, ec);
  if (!ec)
    fs::rename(staged, program, ec);
  // If either the permission change or the rename fails, the staged file is removed and the
  // program is left as it was.
  if (ec) {
    std::error_code ignored;
    fs::remove(staged, ignored);
    return "dastur faylini almashtirib bo'lmadi: " + ec.message();
  }
  return std::nullopt;
}

}  // namespace tulpor::host
