// What the updater needs from Linux: the program's own file, the cache folder, and dpkg.
#include <gio/gio.h>
#include <unistd.h>

#include <string>

#include "../platform.h"
#include "desktop_entry.h"

namespace tulpor::host::platform {

// The path is read once into a function-local static, so every later call returns that first
// value.
std::filesystem::path program_file() {
  static const std::filesystem::path path = linux_backend::program_path();
  return path;
}

std::filesystem::path user_cache_dir() {
  return g_get_user_cache_dir();
}

std::optional<std::string> install_system_package(const std::filesystem::path& package) {
  std::vector<std::string> args;
  // Without an effective root user, pkexec runs dpkg elevated after authorisation; as root dpkg
  // runs directly.
  if (geteuid() != 0)
    args.emplace_back("pkexec");
  // "--" ends dpkg's options, so a package path beginning with '-' is still taken as a file.
  for (const char* a : {"dpkg", "-i", "--"})
    args.emplace_back(a);
  args.push_back(package.string());
  // g_spawn_sync needs a null-terminated char* array; these pointers point into `args`, which must
  // outlive the call.
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                    nullptr, nullptr, &err, &status, &error);
  std::string err_text = err ? err : "";
  g_free(err);
  // If spawning itself failed, the GError message is returned, or a fixed text when there is none.
  if (!ran) {
    std::string message = error ? error->message : "dpkg ishga tushmadi";
    if (error)
      g_error_free(error);
    return message;
  }
  if (!g_spawn_check_wait_status(status, nullptr)) {
    // The last line of dpkg's complaint is the useful one.
    while (!err_text.empty() && err_text.back() == '\n')
      err_text.pop_back();
    // Trailing newlines are stripped first, then only the text after the last newline is kept:
    // "a\nb\n" yields "b".
    const auto nl = err_text.rfind('\n');
    return "dpkg xato bilan tugadi" +
           (err_text.empty() ? std::string()
                             : ": " + err_text.substr(nl == std::string::npos ? 0 : nl + 1));
  }
  return std::nullopt;
}

}  // namespace tulpor::host::platform
