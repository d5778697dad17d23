#pragma once
// The `tulpor` scheme on Linux: an XDG desktop entry in the user's applications folder with
// MimeType=x-scheme-handler/<scheme>, made the default handler of that type (mimeapps.list).

#include <optional>
#include <string>
#include <string_view>

#include "host_config.h"

namespace tulpor::host::linux_backend {

// File name of the entry: "<package name>.desktop" (also its desktop id).
std::string desktop_entry_file_name(const HostConfig& config);

// The Exec value: the program path quoted by the Desktop Entry rules (when needed) and " %u".
std::string desktop_exec_line(std::string_view program_path);

// The whole entry text.
std::string desktop_entry_text(const HostConfig& config, std::string_view program_path,
                               std::string_view scheme);

// Writes the entry into $XDG_DATA_HOME/applications and makes it the default handler of
// x-scheme-handler/<scheme>. An error text on failure.
std::optional<std::string> register_scheme_handler(const HostConfig& config,
                                                   std::string_view scheme);

// Absolute path of the running program ("/proc/self/exe" resolved); empty when unknown.
std::string program_path();

}  // namespace tulpor::host::linux_backend
