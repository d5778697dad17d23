#!/usr/bin/env bash
# The desktop program updates itself from the clinic's own server, end to end, as installed by
# its Debian package: the real tulpor-server publishes signed releases from --releases-dir, the
# window (under its own Xvfb and session bus) offers the newer version, downloads it with
# progress, verifies it and installs it with the real `dpkg -i`, then restarts into it.
#   0. the 0.1.1 package that `scripts/package-deb.sh` builds is installed with dpkg into this
#      machine (so the program runs from /usr/bin and takes the package path of the updater);
#      the "next" release 0.2.0 is the same build with its version text changed and packaged by
#      the same script, signed with a key made by minisign for the run; the update source file
#      names the server's manifest and that key
#   1. a package changed after it was signed: the window offers 0.2.0, "Yangilash" fails with
#      "Yangilashda xato. Keyinroq urinib ko'ring." (the host's reason: the signature), and
#      nothing is installed (dpkg still lists 0.1.1, /usr/bin/tulpor-desktop is the same file,
#      the updater's folder holds nothing)
#   1b. the genuine package on a desk that trusts another key: the same error, the host's reason
#      "Imzo boshqa kalit bilan qo'yilgan", nothing installed
#   1c. a manifest with a package for another platform only: "[update] check failed" on the
#      console, no offer, nothing installed
#   2. the genuine package: the page receives download progress and shows a percentage, dpkg
#      lists 0.2.0 with exactly the package's files, and the same process executes the new
#      /usr/bin/tulpor-desktop (its old image deleted, its new one the installed file), which
#      shows its window again; screenshot e2e/artifacts/desktop-updated.png
# The package is removed (dpkg --purge) at the end, whatever happened. It needs root (dpkg into
# the machine) and a machine without the tulpor-desktop package; otherwise it says why and skips.
# Usage: e2e/desktop/update.sh   (TULPOR_BUILD_DIR as for run.sh)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
HERE="$ROOT/e2e/desktop"
BUILD_DIR=${TULPOR_BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
SERVER="$BUILD_DIR/bin/tulpor-server"
ARTIFACTS="$ROOT/e2e/artifacts"
TITLE="Tulpor — Klinika boshqaruvi"
PROGRAM=/usr/bin/tulpor-desktop
PACKAGE=tulpor-desktop
NEXT=0.2.0
for f in "$BUILD_DIR/bin/tulpor-desktop" "$BUILD_DIR/bin/tulpor-print" "$SERVER"; do
  [ -x "$f" ] || { echo "update: $f not built (make build)"; exit 1; }
done
for tool in Xvfb dbus-daemon minisign dpkg dpkg-deb python3 xdotool import identify; do
  command -v "$tool" >/dev/null || { echo "update: $tool is missing (scripts/debian-packages.txt)"; exit 1; }
done
if [ "$(id -u)" -ne 0 ]; then
  echo "skip - update: installing the package with dpkg needs root (the CI machine runs as root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' "$PACKAGE" 2>/dev/null | grep -q 'installed'; then
  echo "skip - update: $PACKAGE is already installed on this machine; the test will not replace it"
  exit 0
fi

WORK=$(mktemp -d /tmp/tulpor-desktop-update.XXXXXX)
XVFB_PID="" DBUS_PID="" APP_PID="" SERVER_PID="" INSTALLED=""
# shellcheck source=desktop_session.sh
. "$HERE/desktop_session.sh"
stop_app() {
  [ -n "$APP_PID" ] || return 0
  kill -TERM -- "-$APP_PID" 2>/dev/null || true
  local deadline=$((SECONDS + 5))
  while kill -0 -- "-$APP_PID" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  kill -KILL -- "-$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}
cleanup() {
  local status=$?
  if [ "$status" -ne 0 ]; then
    echo "--- page"; grep -a '\[desktop-e2e\]\|CONSOLE ERROR\|CONSOLE WARN' "$WORK"/app*.err 2>/dev/null | sed 's/^.*CONSOLE //' | tail -n 40 || true
    echo "--- desktop log"; tail -n 30 "$WORK"/app*.out 2>/dev/null || true
    echo "--- server"; tail -n 20 "$WORK/server.err" 2>/dev/null || true
  fi
  stop_app
  for pid in "$SERVER_PID" "$DBUS_PID" "$XVFB_PID"; do
    [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; }
  done
  wait 2>/dev/null || true
  if [ -n "$INSTALLED" ]; then
    dpkg --purge "$PACKAGE" >"$WORK/purge.txt" 2>&1 || { echo "update: dpkg --purge $PACKAGE failed:"; cat "$WORK/purge.txt"; status=1; }
  fi
  if [ "$status" -ne 0 ] && [ -n "${TULPOR_E2E_KEEP_FAILED:-}" ]; then echo "--- kept $WORK"; else rm -rf "$WORK"; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# wait_for WHAT COMMAND…: polls for at most 180 s.
wait_for() { poll_until 180 "$@"; }
installed_version() { dpkg-query -W -f='${Status} ${Version}' "$PACKAGE" 2>/dev/null || true; }

desktop_home "$WORK"

# --- 0. the releases, the key, the installed 0.1.1 ----------------------------------------------
"$ROOT/scripts/package-deb.sh" "$BUILD_DIR" "$WORK/current" >"$WORK/package-current.txt" 2>&1 ||
  { cat "$WORK/package-current.txt"; fail "packaging the current build"; }
CURRENT_DEB=$(ls "$WORK"/current/*.deb)
CURRENT=$("$BUILD_DIR/bin/tulpor-desktop" --version)

# The next release: the same programs, the version text of tulpor-desktop changed in place (it is
# there exactly once, between two zero bytes, as the build's version constant).
mkdir -p "$WORK/next-build/bin"
cp "$BUILD_DIR/bin/tulpor-print" "$WORK/next-build/bin/"
python3 - "$BUILD_DIR/bin/tulpor-desktop" "$WORK/next-build/bin/tulpor-desktop" "$CURRENT" "$NEXT" <<'PY' || fail "the next release could not be made"
import os, sys
source, target, old, new = sys.argv[1:5]
data = open(source, "rb").read()
old_b, new_b = b"\0" + old.encode() + b"\0", b"\0" + new.encode() + b"\0"
if len(old_b) != len(new_b) or data.count(old_b) != 1:
    sys.exit(f"the version text {old} is not in {source} exactly once")
open(target, "wb").write(data.replace(old_b, new_b))
os.chmod(target, 0o755)
PY
[ "$("$WORK/next-build/bin/tulpor-desktop" --version)" = "$NEXT" ] || fail "the next build does not report $NEXT"
"$ROOT/scripts/package-deb.sh" "$WORK/next-build" "$WORK/next" >"$WORK/package-next.txt" 2>&1 ||
  { cat "$WORK/package-next.txt"; fail "packaging the next release"; }
NEXT_DEB=$(ls "$WORK"/next/*.deb)
NEXT_NAME=$(basename "$NEXT_DEB")
pass "packages $(basename "$CURRENT_DEB") and $NEXT_NAME"

mkdir -p "$WORK/keys" "$WORK/releases" "$WORK/server"
minisign -G -W -p "$WORK/keys/release.pub" -s "$WORK/keys/release.key" >/dev/null
minisign -S -s "$WORK/keys/release.key" -m "$NEXT_DEB" -x "$WORK/keys/next.minisig" -t "$PACKAGE $NEXT" >/dev/null
PUBLIC_KEY=$(base64 -w0 "$WORK/keys/release.pub")
SIGNATURE=$(base64 -w0 "$WORK/keys/next.minisig")
[ "${#PUBLIC_KEY}" -eq 152 ] || fail "the public key is ${#PUBLIC_KEY} Base64 characters"

PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
BASE="http://127.0.0.1:$PORT/download"
# publish FILE [with-hash [PLATFORM]]: FILE as the 0.2.0 package, and the manifest offering it
# (its size always; its SHA-256 only with "with-hash", so that without it the signature alone
# must refuse) for PLATFORM, by default this machine's package platform "linux-<arch>-deb".
publish() {
  cp "$1" "$WORK/releases/$NEXT_NAME"
  python3 - "$WORK/releases" "$NEXT_NAME" "$NEXT" "$BASE" "$SIGNATURE" "$(dpkg --print-architecture)" "${2:-}" "${3:-}" <<'PY'
import hashlib, json, os, sys
folder, name, version, base, signature, arch, with_hash, platform = sys.argv[1:9]
body = open(os.path.join(folder, name), "rb").read()
machine = {"amd64": "x86_64", "arm64": "aarch64"}.get(arch, arch)
entry = {"url": f"{base}/{name}", "signature": signature, "size": len(body)}
if with_hash:
    entry["sha256"] = hashlib.sha256(body).hexdigest()
manifest = {"version": version, "notes": "Sinov relizi", "pub_date": "2026-12-16T10:00:00Z",
            "platforms": {platform or f"linux-{machine}-deb": entry}}
json.dump(manifest, open(os.path.join(folder, "latest.json"), "w"))
PY
}
# The tampered package: one byte in the middle changed after signing, same size.
python3 - "$NEXT_DEB" "$WORK/tampered.deb" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 2] ^= 0x01
open(sys.argv[2], "wb").write(data)
PY
publish "$WORK/tampered.deb"

"$SERVER" --bind 127.0.0.1 --port "$PORT" --data-dir "$WORK/server" --releases-dir "$WORK/releases" \
  >"$WORK/server.out" 2>"$WORK/server.err" &
SERVER_PID=$!
wait_for "the server" grep -q '^tulpor-server: listening on ' "$WORK/server.out"
curl -fsS "$BASE/latest.json" | grep -q "\"version\": *\"$NEXT\"" || fail "the server does not serve the manifest"
pass "the server publishes the manifest and the package from --releases-dir ($BASE)"

printf '{"manifest_url": "%s/latest.json", "public_key": "%s"}\n' "$BASE" "$PUBLIC_KEY" >"$WORK/update-source.json"
# A desk configured with another key than the one the releases are signed with.
minisign -G -W -p "$WORK/keys/stranger.pub" -s "$WORK/keys/stranger.key" >/dev/null
printf '{"manifest_url": "%s/latest.json", "public_key": "%s"}\n' "$BASE" "$(base64 -w0 "$WORK/keys/stranger.pub")" \
  >"$WORK/update-source-stranger.json"
export TULPOR_DESKTOP_UPDATE_SOURCE="$WORK/update-source.json"

INSTALLED=1
dpkg -i "$CURRENT_DEB" >"$WORK/install-current.txt" 2>&1 || { cat "$WORK/install-current.txt"; fail "dpkg -i $(basename "$CURRENT_DEB")"; }
[ "$(installed_version)" = "install ok installed $CURRENT" ] || fail "dpkg lists: $(installed_version)"
[ "$("$PROGRAM" --version)" = "$CURRENT" ] || fail "$PROGRAM --version: $("$PROGRAM" --version)"
pass "$PACKAGE $CURRENT installed with dpkg; $PROGRAM runs"
BEFORE_SUM=$(sha256sum "$PROGRAM" | cut -d' ' -f1)

# --- the window -----------------------------------------------------------------------------------
cat "$HERE/page-driver.js" "$HERE/update.page.js" >"$WORK/page.js"
desktop_display "$WORK"
# start NAME: the installed program with host and console logs in $WORK/NAME.*
start() {
  TULPOR_DESKTOP_LOG=1 TULPOR_DESKTOP_CONSOLE_LOG=1 TULPOR_DESKTOP_RUN_SCRIPT="$WORK/page.js" \
    setsid "$PROGRAM" >"$WORK/$1.out" 2>"$WORK/$1.err" &
  APP_PID=$!
}
page_lines() { grep -a '\[desktop-e2e\] ' "$WORK/$1.err" 2>/dev/null | sed 's/^.*\[desktop-e2e\] //'; }
page_has() { page_lines "$1" | grep -qxF -- "$2"; }
host_has() { grep -qxF -- "$2" "$WORK/$1.out"; }
await_step() {
  local deadline=$((SECONDS + 180))
  for (( ; ; )); do
    page_has "$1" "step ok: $2" && return 0
    page_lines "$1" | grep -q '^FAIL ' && fail "the page script stopped: $(page_lines "$1" | grep '^FAIL ')"
    [ "$SECONDS" -ge "$deadline" ] && fail "gave up waiting for the page step \"$2\""
    sleep 0.2
  done
}
updates_left() { find "$XDG_CACHE_HOME/tulpor-desktop/updates" -type f 2>/dev/null | wc -l; }
# nothing_installed CASE: dpkg, the program file and the updater's folder as before, program running
nothing_installed() {
  [ "$(installed_version)" = "install ok installed $CURRENT" ] && [ "$(sha256sum "$PROGRAM" | cut -d' ' -f1)" = "$BEFORE_SUM" ] &&
    [ "$(updates_left)" -eq 0 ] && kill -0 "$APP_PID" 2>/dev/null &&
    pass "$1: nothing installed and the program runs on" ||
    fail "$1: dpkg lists '$(installed_version)', $(updates_left) file(s) left, program running: $(kill -0 "$APP_PID" 2>/dev/null && echo yes || echo no)"
}


# --- 1. a package changed after signing is refused; nothing is installed ------------------------
start app-tampered
wait_for "the update source" host_has app-tampered "update-source: $WORK/update-source.json"
await_step app-tampered "the update is offered"
page_has app-tampered "offer: Yangi versiya mavjud ($NEXT)" && pass "tampered: the window offers $NEXT" \
  || fail "tampered: offer $(page_lines app-tampered | grep '^offer: ')"
await_step app-tampered "Yangilash pressed"
wait_for "the refusal" page_has app-tampered "toast: Yangilashda xato. Keyinroq urinib ko'ring."
pass "tampered: the window shows \"Yangilashda xato. Keyinroq urinib ko'ring.\""
host_has app-tampered "invoke: updater.download_and_install error: Paket imzosi noto'g'ri" &&
  pass "tampered: the host refused it for its signature" ||
  fail "tampered: host said $(grep '^invoke: updater' "$WORK/app-tampered.out")"
grep -aq "CONSOLE WARN \[update\] install failed Paket imzosi noto'g'ri" "$WORK/app-tampered.err" &&
  pass "tampered: the page logged \"[update] install failed\" with the reason" || fail "tampered: no \"[update] install failed\" warning"
nothing_installed "tampered"
stop_app

# --- 1b. the genuine package, but the desk trusts another key -----------------------------------
publish "$NEXT_DEB" with-hash
TULPOR_DESKTOP_UPDATE_SOURCE="$WORK/update-source-stranger.json" start app-stranger
await_step app-stranger "the update is offered"
await_step app-stranger "Yangilash pressed"
wait_for "the refusal" page_has app-stranger "toast: Yangilashda xato. Keyinroq urinib ko'ring."
host_has app-stranger "invoke: updater.download_and_install error: Imzo boshqa kalit bilan qo'yilgan" &&
  pass "another key: \"Yangilashda xato. Keyinroq urinib ko'ring.\", the host refused the signature's key" ||
  fail "another key: host said $(grep '^invoke: updater' "$WORK/app-stranger.out")"
nothing_installed "another key"
stop_app

# --- 1c. a manifest without this platform: the check fails quietly, nothing is offered ---------
publish "$NEXT_DEB" with-hash windows-x86_64
start app-platform
wait_for "the failed check" grep -aq "CONSOLE WARN \[update\] check failed Yangilanishda bu platforma uchun paket yo'q" "$WORK/app-platform.err"
# The warning ends the page's check: no offer can come after it.
page_lines app-platform | grep -q '^offer: ' && fail "no platform: an offer was shown: $(page_lines app-platform | grep '^offer: ')"
pass "no platform: \"[update] check failed\" on the console and no offer"
nothing_installed "no platform"
stop_app

# --- 2. the genuine package: progress, dpkg -i, restart into the new program --------------------
publish "$NEXT_DEB" with-hash
start app
await_step app "the update is offered"
page_has app "offer: Yangi versiya mavjud ($NEXT)" || fail "offer $(page_lines app | grep '^offer: ')"
pid=$APP_PID
old_inode=$(stat -L -c %i "/proc/$pid/exe")
await_step app "Yangilash pressed"
wait_for "the install" host_has app "invoke: updater.download_and_install ok"
SIZE=$(stat -c %s "$NEXT_DEB")
wait_for "the last progress event" page_has app "progress: $SIZE/$SIZE"
events=$(page_lines app | grep -c '^progress: ')
page_lines app | grep -qE "^progress: [0-9]+/$SIZE\$" && [ "$events" -ge 2 ] &&
  pass "the page received $events progress events up to $SIZE/$SIZE bytes" || fail "progress events: $(page_lines app | grep '^progress: ' | head -3)"
page_lines app | grep -qE '^toast: Yangilanmoqda… [0-9]+%$' &&
  pass "the toast showed the download as a percentage ($(page_lines app | grep -cE '^toast: Yangilanmoqda… [0-9]+%$') steps seen)" ||
  fail "no percentage in the toast: $(page_lines app | grep '^toast: ')"

# The same process executes the new program: its image becomes the installed file, a new inode.
wait_for "the restart" bash -c "[ \"\$(stat -L -c %i /proc/$pid/exe)\" != \"$old_inode\" ]"
wait_for "the restarted page" bash -c "[ \"\$(grep -ac '\[desktop-e2e\] page started' '$WORK/app.err')\" -ge 2 ]"
[ "$(readlink "/proc/$pid/exe")" = "$PROGRAM" ] && [ "$(stat -L -c %i "/proc/$pid/exe")" = "$(stat -c %i "$PROGRAM")" ] &&
  pass "the program restarted into the installed $PROGRAM (same process, new image)" ||
  fail "after the restart the process runs $(readlink "/proc/$pid/exe")"
[ "$(installed_version)" = "install ok installed $NEXT" ] && pass "dpkg lists $PACKAGE $NEXT" || fail "dpkg lists: $(installed_version)"
[ "$("$PROGRAM" --version)" = "$NEXT" ] && pass "$PROGRAM --version prints $NEXT" || fail "$PROGRAM --version: $("$PROGRAM" --version)"
# Exactly the package's files, byte for byte.
dpkg-deb -x "$NEXT_DEB" "$WORK/next-files"
mismatch=$(cd "$WORK/next-files" && find . -type f | while read -r f; do cmp -s "$f" "/$f" || echo "${f#.}"; done)
[ -z "$mismatch" ] && pass "every file of $NEXT_NAME is installed as packaged ($(cd "$WORK/next-files" && find . -type f | wc -l) files)" \
  || fail "installed files differ from the package: $mismatch"
[ "$(updates_left)" -eq 0 ] && pass "the verified package file was removed after dpkg" || fail "$(updates_left) file(s) left in the updates folder"
wait_for "the window after the restart" test "$(xdotool search --onlyvisible --name "^${TITLE}\$" 2>/dev/null | wc -l)" -eq 1
pass "one window \"$TITLE\" after the restart"
deadline=$((SECONDS + 60))
until import -display "$DISPLAY" -window root "$WORK/screen.png" 2>/dev/null &&
  [ "$(identify -format %k "$WORK/screen.png" 2>/dev/null || echo 0)" -gt 16 ]; do
  [ "$SECONDS" -ge "$deadline" ] && fail "the restarted window did not paint"
  sleep 0.5
done
mkdir -p "$ARTIFACTS" && cp "$WORK/screen.png" "$ARTIFACTS/desktop-updated.png"
pass "screenshot saved to e2e/artifacts/desktop-updated.png"
echo "update: all checks passed"
