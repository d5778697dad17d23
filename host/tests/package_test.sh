#!/usr/bin/env bash
# The desktop package: lintian finds no error, it installs into a temporary root with dpkg
# (--root, its own status database; dependencies are not there, so only they are forced), puts
# every file where it belongs, and removing it leaves nothing of it behind.
# Usage: host/tests/package_test.sh BUILD_DIR
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${1:-$ROOT/build}
WORK=$(mktemp -d /tmp/tulpor-package-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL - $*"; exit 1; }
pass() { echo "ok   - $*"; }

DEB=$("$ROOT/scripts/package-deb.sh" "$BUILD_DIR" "$WORK/out")
lintian --fail-on error "$DEB" >"$WORK/lintian.txt" 2>&1 \
  || { cat "$WORK/lintian.txt"; fail "lintian reports errors"; }
pass "lintian: no errors ($(grep -c '^W:' "$WORK/lintian.txt" || true) warnings)"
# The updater installs through pkexec when the program is not root.
[ "$(dpkg-deb -f "$DEB" Recommends)" = "pkexec" ] || fail "the package does not recommend pkexec: '$(dpkg-deb -f "$DEB" Recommends)'"

TARGET="$WORK/root"
mkdir -p "$TARGET/var/lib/dpkg/info" "$TARGET/var/lib/dpkg/updates"
touch "$TARGET/var/lib/dpkg/status"
dpkg --root="$TARGET" --force-depends --force-script-chrootless --log=/dev/null -i "$DEB" >"$WORK/install.txt" 2>&1 \
  || { cat "$WORK/install.txt"; fail "dpkg -i"; }
for f in usr/bin/tulpor-desktop usr/bin/tulpor-print usr/share/applications/uz.tulpor.desktop.desktop \
  usr/share/icons/hicolor/48x48/apps/tulpor-desktop.png usr/share/icons/hicolor/256x256/apps/tulpor-desktop.png \
  usr/share/icons/hicolor/scalable/apps/tulpor-desktop.svg usr/share/man/man1/tulpor-print.1.gz \
  usr/share/doc/tulpor-desktop/copyright; do
  [ -e "$TARGET/$f" ] || fail "not installed: /$f"
done
grep -qx 'MimeType=x-scheme-handler/tulpor;' "$TARGET/usr/share/applications/uz.tulpor.desktop.desktop" \
  || fail "the desktop entry does not handle tulpor: links"
desktop-file-validate "$TARGET/usr/share/applications/uz.tulpor.desktop.desktop" || fail "desktop-file-validate"
[ "$(dpkg-query --admindir="$TARGET/var/lib/dpkg" -W -f='${Status}' tulpor-desktop)" = "install ok installed" ] \
  || fail "dpkg does not list the package as installed"
"$TARGET/usr/bin/tulpor-print" render --paper 58mm - <<<'{"title":"Sinov"}' >/dev/null || fail "the installed tulpor-print does not run"
pass "installed into a temporary root: programs, desktop entry, icons, manual page"

dpkg --root="$TARGET" --force-script-chrootless --log=/dev/null -r tulpor-desktop >"$WORK/remove.txt" 2>&1 \
  || { cat "$WORK/remove.txt"; fail "dpkg -r"; }
left=$(find "$TARGET" -path "$TARGET/var/lib/dpkg" -prune -o -type f -print | head -5)
[ -z "$left" ] || fail "files left after removal: $left"
pass "removed cleanly"
echo "package: all checks passed"
