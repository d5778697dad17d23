#!/usr/bin/env bash
# Checks, before anything is built or run, that every program the build and the suites call is on
# this machine, and names the first missing ones with the Debian package that brings them. A
# missing tool then fails here, at the start, instead of deep inside a test.
set -uo pipefail
cd "$(dirname "$0")/.."

# what the suites call | how to find it | the Debian package
checks=(
  "cmake|cmd cmake|cmake"
  "ninja|cmd ninja|ninja-build"
  "c++ compiler|cmd g++|build-essential"
  "clang (fuzz targets)|cmd clang|clang"
  "clang-format|cmd clang-format|clang-format"
  "pkg-config|cmd pkg-config|pkg-config"
  "node|cmd node|nodejs"
  "npm|cmd npm|npm"
  "chromium|cmd chromium|chromium"
  "sqlite3|cmd sqlite3|sqlite3"
  "python3|cmd python3|python3"
  "initdb, pg_ctl (PostgreSQL tests)|glob /usr/lib/postgresql/*/bin/pg_ctl|postgresql"
  "pg_dump, pg_restore (PostgreSQL backup test)|cmd pg_restore|postgresql"
  "pg_trgm (PostgreSQL search)|glob /usr/share/postgresql/*/extension/pg_trgm.control|postgresql-contrib"
  "cupsd|file /usr/sbin/cupsd|cups-daemon"
  "CUPS socket backend|file /usr/lib/cups/backend/socket|cups"
  "lpadmin|cmd lpadmin|cups-client"
  "lpstat|cmd lpstat|cups-client"
  "lp|cmd lp|cups-client"
  "Xvfb|cmd Xvfb|xvfb"
  "xauth|cmd xauth|xauth"
  "dbus-daemon|cmd dbus-daemon|dbus"
  "dbus-launch|cmd dbus-launch|dbus-x11"
  "xdotool|cmd xdotool|xdotool"
  "wmctrl|cmd wmctrl|wmctrl"
  "openbox|cmd openbox|openbox"
  "import (ImageMagick)|cmd import|imagemagick"
  "desktop-file-validate|cmd desktop-file-validate|desktop-file-utils"
  "xdg-mime|cmd xdg-mime|xdg-utils"
  "DejaVu fonts|file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf|fonts-dejavu-core"
)

missing=()
for check in "${checks[@]}"; do
  IFS='|' read -r name how package <<<"$check"
  read -r kind what <<<"$how"
  case "$kind" in
    cmd) command -v "$what" >/dev/null 2>&1 && continue ;;
    file) [[ -e "$what" ]] && continue ;;
    glob) compgen -G "$what" >/dev/null && continue ;;
  esac
  missing+=("$name (Debian package $package)")
done

if ((${#missing[@]})); then
  echo "check-tools: missing on this machine:" >&2
  printf '  - %s\n' "${missing[@]}" >&2
  echo "check-tools: add the package to scripts/debian-packages.txt and run scripts/setup.sh" >&2
  exit 1
fi
echo "check-tools: every tool the build and the suites use is here"
