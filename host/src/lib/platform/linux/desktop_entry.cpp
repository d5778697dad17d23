/*
 * Writes an XDG desktop entry for the running program and makes it the default handler of one URL
 * scheme. desktop_entry_text builds the entry and uses desktop_exec_line to quote the program path
 * for the Exec key. register_scheme_handler finds the path through program_path and writes the
 * entry to the user's applications folder. It then loads the entry back as a GDesktopAppInfo and
 * sets it as default for x-scheme-handler/<scheme>. Each step returns an error text on failure
 * instead of going on.
 */
#include "desktop_entry.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <memory>

namespace tulpor::host::linux_backend {

namespace {

// Characters that need no quoting in Exec; any other character, such as a space, a quote or %,
// makes desktop_exec_line quote the whole path.
bool is_plain_path_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == '@' || c == ':';
}

struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

}  // namespace

std::string desktop_entry_file_name(const HostConfig& config) {
  return config.package_name + ".desktop";
}

// Examples: /opt/app/bin stays bare and gives "/opt/app/bin %u". /home/a b/x%y is quoted, then %
// is doubled, giving "\"/home/a b/x%%y\" %u". /a$b becomes "/a\$b" after quoting, and its
// backslash is doubled for the key file. An empty path is not plain and gives a pair of empty
// quotes before %u.
std::string desktop_exec_line(std::string_view program_path) {
  bool plain = !program_path.empty();
  for (char c : program_path)
    plain = plain && is_plain_path_char(c);
  std::string arg;
  if (plain) {
    arg = std::string(program_path);
  } else {
    // Quoted argument: inside double quotes, ", `, $ and \ are escaped with a backslash.
    arg = "\"";
    for (char c : program_path) {
      if (c == '"' || c == '`' || c == '$' || c == '\\')
        arg.push_back('\\');
      arg.push_back(c);
    }
    arg += "\"";
  }
  // Field codes: a literal % is %%. Then the string-value escaping of the key file: \ is \\.
  std::string out;
  // Quoting must come before this pass, because the backslashes it adds must themselves be doubled
  // for the key file.
  for (char c : arg) {
    if (c == '%') {
      out += "%%";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out.push_back(c);
    }
  }
  // %u makes the launcher pass one URL, the scheme link, as the program's argument.
  return out + " %u";
}

// MimeType names the handler type that register_scheme_handler then makes default. StartupWMClass
// uses the package name, the same value the GTK shell sets as its program name.
std::string desktop_entry_text(const HostConfig& config, std::string_view program_path,
                               std::string_view scheme) {
  std::string t;
  t += "[Desktop Entry]\n";
  t += "Type=Application\n";
  t += "Version=1.4\n";
  t += "Name=" + config.product_name + "\n";
  t += "GenericName=Klinika boshqaruvi\n";
  t += "Comment=" + config.description + "\n";
  t += "Exec=" + desktop_exec_line(program_path) + "\n";
  t += "Terminal=false\n";
  t += "Categories=Office;\n";
  t += "MimeType=x-scheme-handler/" + std::string(scheme) + ";\n";
  t += "StartupWMClass=" + config.package_name + "\n";
  t += "X-Tulpor-Version=" + config.version + "\n";
  return t;
}

std::string program_path() {
  // g_file_read_link returns a newly allocated string or null; GCharPtr frees it.
  GCharPtr path(g_file_read_link("/proc/self/exe", nullptr));
  return path ? std::string(path.get()) : std::string();
}

std::optional<std::string> register_scheme_handler(const HostConfig& config,
                                                   std::string_view scheme) {
  const std::string exe = program_path();
  if (exe.empty())
    return "dastur manzili aniqlanmadi (/proc/self/exe)";

  GCharPtr dir(g_build_filename(g_get_user_data_dir(), "applications", nullptr));
  // Returns 0 also when the folder already exists; 0700 applies only to folders it creates.
  if (g_mkdir_with_parents(dir.get(), 0700) != 0) {
    return std::string("papka yaratilmadi: ") + dir.get();
  }
  const std::string name = desktop_entry_file_name(config);
  GCharPtr file(g_build_filename(dir.get(), name.c_str(), nullptr));
  const std::string text = desktop_entry_text(config, exe, scheme);
  GError* error = nullptr;
  // The entry is rewritten on every call, so a program that has moved gets its current path in
  // Exec.
  if (!g_file_set_contents(file.get(), text.c_str(), static_cast<gssize>(text.size()), &error)) {
    std::string message = error->message;
    g_error_free(error);
    return message;
  }

  // By desktop id first (the entry is in the user's applications folder); by file name when the
  // desktop-file index has not seen the new file yet.
  GDesktopAppInfo* info = g_desktop_app_info_new(name.c_str());
  if (info == nullptr)
    info = g_desktop_app_info_new_from_filename(file.get());
  if (info == nullptr)
    return "ish stoli yozuvi o'qilmadi: " + std::string(file.get());
  const std::string type = "x-scheme-handler/" + std::string(scheme);
  // info is released right after this call whatever the result; error is read only when the call
  // failed.
  const gboolean ok = g_app_info_set_as_default_for_type(G_APP_INFO(info), type.c_str(), &error);
  g_object_unref(info);
  if (!ok) {
    // Fallback for a failure that GIO reports without a GError.
    std::string message = error ? error->message : "default handler not set";
    if (error)
      g_error_free(error);
    return message;
  }
  return std::nullopt;
}

}  // namespace tulpor::host::linux_backend
