#!/usr/bin/env bash
# Builds the desktop program's Debian package from a finished build:
#   scripts/package-deb.sh BUILD_DIR OUT_DIR   ->  OUT_DIR/tulpor-desktop_<version>_<arch>.deb
# The package holds tulpor-desktop and tulpor-print (stripped), the desktop entry that also makes
# the program the handler of tulpor: links, the icon in the hicolor sizes, manual pages and the
# copyright and changelog files. Its dependencies come from dpkg-shlibdeps; it recommends pkexec,
# through which the program's updater asks an administrator to install a verified update.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=$(cd "${1:-build}" && pwd)
OUT_DIR=$(mkdir -p "${2:-$BUILD_DIR/package}" && cd "${2:-$BUILD_DIR/package}" && pwd)
VERSION=$("$BUILD_DIR/bin/tulpor-desktop" --version | awk '{print $NF}')
ARCH=$(dpkg --print-architecture)
PKG=tulpor-desktop
WORK=$(mktemp -d /tmp/tulpor-package.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
STAGE="$WORK/$PKG"

install -d "$STAGE/DEBIAN" "$STAGE/usr/bin" "$STAGE/usr/share/applications" \
  "$STAGE/usr/share/man/man1" "$STAGE/usr/share/doc/$PKG"
for program in tulpor-desktop tulpor-print; do
  install -m 0755 "$BUILD_DIR/bin/$program" "$STAGE/usr/bin/$program"
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$STAGE/usr/bin/$program"
done

cat >"$STAGE/usr/share/applications/uz.tulpor.desktop.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Tulpor
GenericName=Clinic management
Comment=Tulpor clinic management desktop program
Exec=tulpor-desktop %u
Icon=tulpor-desktop
Terminal=false
Categories=Office;Science;MedicalSoftware;
Keywords=clinic;reception;cash;receipt;
MimeType=x-scheme-handler/tulpor;
StartupWMClass=tulpor-desktop
DESKTOP

for size in 16 24 32 48 64 128 256 512; do
  dir="$STAGE/usr/share/icons/hicolor/${size}x${size}/apps"
  install -d "$dir"
  convert -background none -density 384 "$ROOT/app/public/logo.svg" -resize "${size}x${size}" \
    -strip "PNG32:$dir/tulpor-desktop.png"
done
install -d "$STAGE/usr/share/icons/hicolor/scalable/apps"
install -m 0644 "$ROOT/app/public/logo.svg" "$STAGE/usr/share/icons/hicolor/scalable/apps/tulpor-desktop.svg"

for page in tulpor-print tulpor-desktop; do
  gzip -9n <"$ROOT/host/man/$page.1" >"$STAGE/usr/share/man/man1/$page.1.gz"
done
cat >"$STAGE/usr/share/doc/$PKG/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tulpor
Source: https://tulpor.uz

Files: *
Copyright: 2026 Tulpor Care
License: proprietary
 All rights reserved.
COPYRIGHT
printf '%s (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- Tulpor Care <support@tulpor.uz>  %s\n' \
  "$PKG" "$VERSION" "$VERSION" "$(date -R -u -d @"${SOURCE_DATE_EPOCH:-$(date +%s)}")" \
  | gzip -9n >"$STAGE/usr/share/doc/$PKG/changelog.gz"

# Shared-library dependencies of both programs.
mkdir -p "$WORK/shlibs/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$PKG" "$PKG" >"$WORK/shlibs/debian/control"
DEPENDS=$(cd "$WORK/shlibs" && dpkg-shlibdeps -O "$STAGE/usr/bin/tulpor-desktop" "$STAGE/usr/bin/tulpor-print" 2>/dev/null \
  | sed -n 's/^shlibs:Depends=//p')
SIZE=$(du -sk --exclude=DEBIAN "$STAGE" | cut -f1)
cat >"$STAGE/DEBIAN/control" <<CONTROL
Package: $PKG
Version: $VERSION
Architecture: $ARCH
Maintainer: Tulpor Care <support@tulpor.uz>
Installed-Size: $SIZE
Depends: $DEPENDS
Recommends: pkexec
Section: misc
Priority: optional
Homepage: https://tulpor.uz
Description: Tulpor clinic management desktop program
 The desktop window of Tulpor: the clinic's interface with silent printing
 of receipts to the desk's thermal printer through CUPS, sign-in links
 (tulpor:) and tulpor-print, the same printing from the command line.
CONTROL
find "$STAGE" -type d -exec chmod 0755 {} +
find "$STAGE/usr/share" -type f -exec chmod 0644 {} +
dpkg-deb --root-owner-group -Zxz --build "$STAGE" "$OUT_DIR/${PKG}_${VERSION}_${ARCH}.deb" >/dev/null
echo "$OUT_DIR/${PKG}_${VERSION}_${ARCH}.deb"
