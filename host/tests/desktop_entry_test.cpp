/*
 * Tests the Linux desktop entry: how the program path is quoted and escaped in the Exec line with
 * the %u link placeholder, the entry's file name, and the key lines that register the program as a
 * handler for its URL scheme.
 */
#include "platform/linux/desktop_entry.h"

#include <gtest/gtest.h>

#include "host_config.h"

namespace tulpor::host::linux_backend {
namespace {

TEST(DesktopEntry, ExecLine) {
  EXPECT_EQ(desktop_exec_line("/opt/tulpor/bin/tulpor-desktop"),
            "/opt/tulpor/bin/tulpor-desktop %u");
  EXPECT_EQ(desktop_exec_line("/home/a b/tulpor-desktop"), "\"/home/a b/tulpor-desktop\" %u");
  // A path with special characters is quoted, its '%' is doubled to "%%", and '$' is preceded by
  // two backslashes in the resulting text.
  EXPECT_EQ(desktop_exec_line("/x/100%/$y"), "\"/x/100%%/\\\\$y\" %u");
}

TEST(DesktopEntry, Text) {
  const HostConfig c = build_host_config(build_inputs());
  // Passing the scheme "tulpor" yields MimeType=x-scheme-handler/tulpor;, which registers the
  // entry as that scheme's handler.
  const std::string text = desktop_entry_text(c, "/opt/t/tulpor-desktop", "tulpor");
  EXPECT_EQ(desktop_entry_file_name(c), "tulpor-desktop.desktop");
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\n"));
  EXPECT_NE(text.find("\nExec=/opt/t/tulpor-desktop %u\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=x-scheme-handler/tulpor;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Tulpor\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace tulpor::host::linux_backend
