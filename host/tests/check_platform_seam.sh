#!/usr/bin/env bash
# The platform seam: no file of host/src outside src/lib/platform/<os>/ may include a platform
# header or call a platform API (GTK, GDK, GLib/GIO, WebKit, JavaScriptCore, libsoup, POSIX,
# Win32, CUPS). Usage: check_platform_seam.sh <host/src>
set -euo pipefail
src=${1:?usage: check_platform_seam.sh <host/src>}
include_re='#[[:space:]]*include[[:space:]]*[<"](gtk/|gdk/|glib|gio/|gobject/|webkit|jsc/|JavaScriptCore/|libsoup/|pthread\.h|unistd\.h|sys/|fcntl\.h|dlfcn\.h|spawn\.h|signal\.h|windows\.h|winrt/|WebView2|cups/)'
call_re='\b(g_[a-z0-9_]+|gtk_[a-z0-9_]+|gdk_[a-z0-9_]+|webkit_[a-z0-9_]+|jsc_[a-z0-9_]+|soup_[a-z0-9_]+|pthread_[a-z0-9_]+|fork|execv[a-z]*|execl[a-z]*|readlink|getpid|CreateThread|CreateWindow[A-Za-z]*|cups[A-Z][A-Za-z0-9]*|ipp[A-Z][A-Za-z]*|http[A-Z][A-Za-z0-9]*)[[:space:]]*\('
bad=0
while IFS= read -r -d '' file; do
  case "$file" in "$src"/lib/platform/*/*) continue ;; esac
  if grep -nE "$include_re" "$file"; then echo "  ^ platform header outside platform/: $file"; bad=1; fi
  if grep -nE "$call_re" "$file"; then echo "  ^ platform call outside platform/: $file"; bad=1; fi
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
if [ "$bad" -ne 0 ]; then echo "platform seam violated"; exit 1; fi
echo "platform seam intact"
