#!/usr/bin/env bash
# Desktop end-to-end test: tulpor-desktop under its own Xvfb and session bus, with a temporary
# HOME and XDG folders (the user's real settings are never touched).
#
#   (1) a second start leaves exactly one window "Tulpor — Klinika boshqaruvi" and exits 0 quickly
#   (2) a second start with tulpor://auth-callback#access_token=a&refresh_token=b delivers the link
#       to the first instance's page (its deep-link sign-in listener warns
#       "[deep-link auth] setSession failed" for the fake tokens); a link with only an access token
#       produces no warning
#   (3) started at /reception the window ends on /login (the interface's guard); screenshot in
#       e2e/artifacts/desktop-login.png
#   (4) --version prints 0.1.1; without a display the start fails with the Uzbek message
#   (5) under a window manager: 1280x800, not below 1024x640, and a second start restores the
#       minimised window and focuses it
#   and the tulpor scheme is registered for the (temporary) user.
#   (6) printing from the page through the bridge to a private CUPS: e2e/desktop/printing.sh
#   (7) the reception desk's receipt against the real server: the administrator picks the desktop
#       printer on the settings page, then the desktop printer, the clinic's network printer, the
#       print frame: e2e/desktop/reception-receipt.sh
#   (8) the window answers while the print spooler hangs: e2e/desktop/slow-spooler.sh
#   (9) Google sign-in through the system browser and the tulpor:// link, and the display window:
#       e2e/desktop/google-sign-in.sh
#  (10) the update from the clinic's server as installed by the package: a tampered release
#       refused, the signed one downloaded with progress, installed with dpkg and restarted into:
#       e2e/desktop/update.sh (needs root; it installs the package into the machine and purges it)
#
# Usage: e2e/desktop/run.sh   (TULPOR_BUILD_DIR: the build tree, default "build";
#        TULPOR_E2E_KEEP=1 keeps the logs of a passing run; a failing run always keeps them)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${TULPOR_BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
BIN="$BUILD_DIR/bin/tulpor-desktop"
ARTIFACTS="$ROOT/e2e/artifacts"
TITLE="Tulpor — Klinika boshqaruvi"
LINK_FULL='tulpor://auth-callback#access_token=a&refresh_token=b'
LINK_ACCESS_ONLY='tulpor://auth-callback#access_token=only-access'
# A well-formed token that has not expired: the page asks the sign-in service, which this test does
# not run, about it and fails with WebKit's "Load failed".
SENTINEL_FAILURE='Load failed'
LINK_SENTINEL='tulpor://auth-callback#access_token=eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJlMmUiLCJleHAiOjQxMDI0NDQ4MDB9.c2lnbmF0dXJl&refresh_token=sentinel'
WARNING='[deep-link auth] setSession failed'

for tool in Xvfb dbus-daemon xdotool import xauth openbox; do
  command -v "$tool" >/dev/null || { echo "desktop e2e: $tool is missing (scripts/debian-packages.txt)"; exit 1; }
done
[ -x "$BIN" ] || { echo "desktop e2e: $BIN not built (make build)"; exit 1; }
mkdir -p "$ARTIFACTS"

WORK=$(mktemp -d /tmp/tulpor-desktop-e2e.XXXXXX)
PIDS=()           # process groups we started (each program runs in its own session)
XVFB_PID=""
DBUS_PID=""
FAILED=0

cleanup() {
  local status=$?
  for pid in "${PIDS[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || true
  done
  # Each group gets a few seconds to end on its own; what is left then is killed.
  local deadline=$((SECONDS + 5))
  for pid in "${PIDS[@]}"; do
    while kill -0 -- "-$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
  [ -n "$DBUS_PID" ] && kill "$DBUS_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ] || [ "$FAILED" -ne 0 ]; then
    echo "--- logs kept in $WORK"
    for f in "$WORK"/*.out "$WORK"/*.err; do
      [ -s "$f" ] || continue
      echo "--- $f (last 40 lines)"; tail -n 40 "$f"
    done
  elif [ -n "${TULPOR_E2E_KEEP:-}" ]; then
    echo "--- logs kept in $WORK (TULPOR_E2E_KEEP)"
  else
    rm -rf "$WORK"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

pass() { echo "ok   - $*"; }
fail() { echo "FAIL - $*"; FAILED=1; }
# wait_for <seconds> <command...>: polls every 0.2 s
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

# --- a private user: HOME and XDG folders under $WORK ---------------------------------------
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS TULPOR_DESKTOP_LOG TULPOR_DESKTOP_CONSOLE_LOG TULPOR_DESKTOP_START_PATH
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1

# --- (4) --version, and a start without a display ---------------------------------------------
version=$(env -u DISPLAY "$BIN" --version)
[ "$version" = "0.1.1" ] && pass "--version prints 0.1.1" || fail "--version printed '$version'"
set +e
env -u DISPLAY "$BIN" >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err"
status=$?
set -e
if [ "$status" -ne 0 ] && grep -q "^Tulpor desktop ilovasini ishga tushirishda xato: " "$WORK/nodisplay.err"; then
  pass "without a display: failure status $status and the start error on stderr"
else
  fail "without a display: status $status, stderr: $(cat "$WORK/nodisplay.err")"
fi

# --- a virtual display (Xvfb picks a free number) and a session bus ---------------------------
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -auth /dev/null >"$WORK/xvfb.out" 2>&1 &
XVFB_PID=$!
exec 3>&-
wait_for 10 test -s "$WORK/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"
dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 \
  4>"$WORK/bus.address" 5>"$WORK/bus.pid"
DBUS_PID=$(cat "$WORK/bus.pid")
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus.address")
echo "#    display $DISPLAY, session bus pid $DBUS_PID, home $HOME"

# start <name> [args...]: the program in its own session (process group), logs in $WORK/<name>.*
start() {
  local name=$1; shift
  setsid "$BIN" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" &
  LAST_PID=$!
  PIDS+=("$LAST_PID")
}
windows() { xdotool search --onlyvisible --name "^${TITLE}\$" 2>/dev/null | wc -l; }
one_window() { [ "$(windows)" -eq 1 ]; }
# host log lines (TULPOR_DESKTOP_LOG) are on stdout
logged() { grep -qF -- "$2" "$WORK/$1.out" 2>/dev/null; }
# page console messages (TULPOR_DESKTOP_CONSOLE_LOG: WebKit's write-console-messages setting) are
# written by WebKit's web process on the standard error stream ("<url>:<line>:<col>: CONSOLE WARN …")
console_count() { grep -cF -- "$2" "$WORK/$1.err" 2>/dev/null || true; }
console_more_than() { [ "$(console_count "$1" "$2")" -gt "$3" ]; }
# second_start <name> [args...]: must hand over and exit 0 within 5 s
second_start() {
  local name=$1; shift
  start "$name" "$@"
  local pid=$LAST_PID
  if wait_for 5 bash -c "! kill -0 $pid 2>/dev/null"; then
    set +e; wait "$pid"; local status=$?; set -e
    [ "$status" -eq 0 ] && pass "second start ($name) exited 0 within 5 s" \
                        || fail "second start ($name) exited with $status"
  else
    fail "second start ($name) still running after 5 s"
  fi
}

# --- the first instance: started at /reception, with host and console logging -----------------
export TULPOR_DESKTOP_LOG=1 TULPOR_DESKTOP_CONSOLE_LOG=1
TULPOR_DESKTOP_START_PATH=/reception start first
FIRST=$LAST_PID
unset TULPOR_DESKTOP_START_PATH

if wait_for 30 one_window; then pass "window \"$TITLE\" is shown"; else fail "no window \"$TITLE\""; exit 1; fi

# (3) the guard sends a signed-out user from /reception to /login
if wait_for 30 logged first "uri: tulpor-app://localhost/reception" &&
   wait_for 30 logged first "uri: tulpor-app://localhost/login"; then
  pass "started at /reception, the window ends on /login"
else
  fail "the window did not end on /login: $(grep '^uri: ' "$WORK/first.out" | tr '\n' ' ')"
fi
# the injected bridge works under the page's CSP: the page's own calls reached the host
if wait_for 15 grep -qE '^invoke: [a-z_.]+ (ok|error)' "$WORK/first.out"; then
  pass "the page called the host bridge ($(grep -oE '^invoke: [a-z_.]+' "$WORK/first.out" | sort -u | cut -d' ' -f2 | tr '\n' ' '))"
else
  fail "no bridge call from the page reached the host"
fi
if wait_for 5 logged first "scheme-registered: tulpor"; then pass "scheme registered at start"; else fail "scheme not registered"; fi
# The page has painted once the screen holds more than the blank window's few colours (its text
# and the sign-in card).
painted() {
  import -display "$DISPLAY" -window root "$WORK/screen.png" 2>/dev/null &&
    [ "$(identify -format %k "$WORK/screen.png" 2>/dev/null || echo 0)" -gt 16 ]
}
if wait_for 30 painted; then
  cp "$WORK/screen.png" "$ARTIFACTS/desktop-login.png"
  pass "screenshot saved to e2e/artifacts/desktop-login.png"
else
  fail "the page did not paint within 30 s"
fi

# (1) a second start without arguments: hands over, exits 0, no second window
second_start second
wait_for 5 logged first "second-start: 0 argument(s)" && pass "the first instance received the hand-over" \
  || fail "the first instance did not log the hand-over"
# The second start has exited and the first has handled the hand-over: no window can come now.
n=$(windows)
[ "$n" -eq 1 ] && pass "exactly one window after the second start" || fail "$n windows after the second start"

# (2) a sign-in link reaches the running instance's page
before=$(console_count first "$WARNING")
second_start link "$LINK_FULL"
if wait_for 10 logged first "deep-link: $LINK_FULL"; then pass "host delivered the link (deep-link log)"; else fail "no deep-link log line"; fi
if wait_for 15 console_more_than first "$WARNING" "$before"; then
  pass "the page's deep-link sign-in tried the tokens: \"$WARNING\""
else
  fail "no \"$WARNING\" on the first instance's console"
fi

#     a link with only an access token is ignored by the page. A link handed over after it, whose
#     failure differs ("Load failed": the page asks the absent sign-in service), marks the moment
#     the page has handled both: the access-only link had no warning if that one is the only new one
#     (a warning of the access-only link would come first: it fails without a request).
before=$(console_count first "$WARNING")
second_start access-only "$LINK_ACCESS_ONLY"
wait_for 10 logged first "deep-link: $LINK_ACCESS_ONLY" && pass "host delivered the access-only link" \
  || fail "access-only link not delivered"
second_start sentinel "$LINK_SENTINEL"
if wait_for 30 console_more_than first "$WARNING $SENTINEL_FAILURE" 0; then
  after=$(console_count first "$WARNING")
  [ "$after" -eq $((before + 1)) ] && pass "a link with only an access token produces no warning" \
    || fail "the access-only link produced a warning ($((after - before)) warnings for it and the link after it)"
else
  fail "no \"$WARNING $SENTINEL_FAILURE\" for the link handed over after the access-only one"
fi
n=$(windows)
[ "$n" -eq 1 ] && pass "still exactly one window" || fail "$n windows"

# --- (5) under a window manager: size, minimum size, restore and focus on a second start ------
setsid openbox --sm-disable >"$WORK/openbox.out" 2>&1 &
PIDS+=("$!")
# The window manager lists the windows it manages; ours is managed once it is on that list.
managed() { wmctrl -l 2>/dev/null | grep -qF -- "$TITLE"; }
wait_for 30 managed || fail "the window manager did not take the window within 30 s"
wid=$(xdotool search --onlyvisible --name "^${TITLE}\$" | head -n1)
size() { xdotool getwindowgeometry --shell "$wid" | grep -E '^(WIDTH|HEIGHT)=' | cut -d= -f2 | paste -sd x; }
s=$(size)
[ "$s" = "1280x800" ] && pass "window size 1280x800" || fail "window size $s"
xdotool windowsize "$wid" 600 400
# The window manager answers the request with the size it allows (or none, then the wait ends).
wait_for 10 bash -c "[ \"\$(xdotool getwindowgeometry --shell $wid | grep -E '^(WIDTH|HEIGHT)=' | cut -d= -f2 | paste -sd x)\" != 1280x800 ]" || true
read -r w h <<<"$(size | tr x ' ')"
{ [ "$w" -ge 1024 ] && [ "$h" -ge 640 ]; } && pass "no smaller than 1024x640 (asked 600x400, got ${w}x${h})" \
  || fail "shrunk below the minimum: ${w}x${h}"
xdotool windowminimize "$wid"
if wait_for 5 bash -c "[ \$(xdotool search --onlyvisible --name '^${TITLE}\$' | wc -l) -eq 0 ]"; then
  second_start restore
  active_is_ours() { one_window && [ "$(xdotool getactivewindow 2>/dev/null)" = "$wid" ]; }
  if wait_for 10 active_is_ours; then
    pass "a second start restores the minimised window and gives it the focus"
  else
    fail "after a second start: $(windows) visible window(s), active $(xdotool getactivewindow 2>/dev/null), ours $wid"
  fi
else
  fail "the window could not be minimised under the window manager"
fi

# --- the tulpor scheme for this user ---------------------------------------------------------
entry="$XDG_DATA_HOME/applications/tulpor-desktop.desktop"
if [ -f "$entry" ] && grep -q '^MimeType=x-scheme-handler/tulpor;$' "$entry" &&
   grep -qF "Exec=$(readlink -f "$BIN") %u" "$entry"; then
  pass "desktop entry written with the scheme and the program's absolute path"
else
  fail "desktop entry missing or wrong: $(cat "$entry" 2>/dev/null)"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" && pass "desktop entry validates" || fail "desktop-file-validate failed"
else
  echo "skip - desktop-file-validate not installed (desktop-file-utils)"
fi
default=$(gio mime x-scheme-handler/tulpor 2>/dev/null | head -n1 || true)
case "$default" in *tulpor-desktop.desktop*) pass "default handler of x-scheme-handler/tulpor: tulpor-desktop.desktop" ;;
  *) fail "default handler: '$default'" ;; esac

# --- the program ends when its window goes away ----------------------------------------------
# (Xvfb has no window manager to deliver a polite close, so the window is destroyed from outside;
# GDK then warns about a BadDrawable on stderr, which is expected here.)
wid=$(xdotool search --onlyvisible --name "^${TITLE}\$" | head -n1)
xdotool windowclose "$wid" 2>/dev/null || true
if wait_for 10 bash -c "! kill -0 $FIRST 2>/dev/null"; then pass "the program ends when its window is gone"; else fail "program still running after its window was destroyed"; fi

# --- printing through the bridge against a private CUPS (its own display, bus and home) -------
"$ROOT/e2e/desktop/printing.sh" || fail "desktop printing (e2e/desktop/printing.sh)"
"$ROOT/e2e/desktop/reception-receipt.sh" || fail "the reception desk's receipt (e2e/desktop/reception-receipt.sh)"
"$ROOT/e2e/desktop/slow-spooler.sh" || fail "a hung print spooler (e2e/desktop/slow-spooler.sh)"
"$ROOT/e2e/desktop/google-sign-in.sh" || fail "Google sign-in by link (e2e/desktop/google-sign-in.sh)"
"$ROOT/e2e/desktop/update.sh" || fail "the update through download, verification, dpkg and restart (e2e/desktop/update.sh)"

[ "$FAILED" -eq 0 ] && echo "desktop e2e: all checks passed" || { echo "desktop e2e: FAILED"; exit 1; }
