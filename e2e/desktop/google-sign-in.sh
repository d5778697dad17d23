#!/usr/bin/env bash
# Google sign-in of the desktop program, the whole round trip, and the waiting-room display's own
# window: tulpor-desktop under its own Xvfb and session bus, the real tulpor-server (demo clinic)
# whose Google client points at a stand-in OpenID provider (oidc-provider.mjs) on a loopback port,
# and a stand-in system browser (the default http handler of the test's own XDG folders) that
# follows the sign-in's redirects with a cookie jar as a browser would and opens the final
# tulpor://auth-callback#… link with `gio open`, which starts the program again through its
# registered scheme handler.
#   1. the page's "Google bilan davom etish" opens the server's authorize address in the browser
#   2. the server, the provider and the server's callback end on tulpor://auth-callback#tokens
#   3. the second start hands the link to the running window and exits; no second window
#   4. the running window signs in (the clinic administrator, whose e-mail the provider vouches
#      for) and shows /dashboard; screenshot e2e/artifacts/desktop-google-sign-in.png
#   5. "Ekran ko'rinishi" on the queue page opens /kiosk in a window of its own; screenshot
#      e2e/artifacts/desktop-display-window.png
# Usage: e2e/desktop/google-sign-in.sh   (TULPOR_BUILD_DIR as for run.sh)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
HERE="$ROOT/e2e/desktop"
BUILD_DIR=${TULPOR_BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
BIN="$BUILD_DIR/bin/tulpor-desktop"
SERVER="$BUILD_DIR/bin/tulpor-server"
ARTIFACTS="$ROOT/e2e/artifacts"
TITLE="Tulpor — Klinika boshqaruvi"
for f in "$BIN" "$SERVER"; do [ -x "$f" ] || { echo "google sign-in: $f not built (make build)"; exit 1; }; done
for tool in Xvfb dbus-daemon curl python3 node gio xdotool import identify; do
  command -v "$tool" >/dev/null || { echo "google sign-in: $tool is missing (scripts/debian-packages.txt)"; exit 1; }
done

# The window talks to the API address compiled into it (TULPOR_API_URL of the build).
API_URL=$(sed -n 's/^TULPOR_API_URL:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
read -r API_HOST API_PORT < <(python3 -c 'import sys, urllib.parse as u; p = u.urlsplit(sys.argv[1]); print(p.hostname, p.port or 80)' "$API_URL")
if ! python3 -c 'import socket, sys; s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind((sys.argv[1], int(sys.argv[2])))' "$API_HOST" "$API_PORT" 2>/dev/null; then
  echo "google sign-in: $API_HOST:$API_PORT is in use; the desktop build expects its server at $API_URL"
  exit 1
fi

WORK=$(mktemp -d /tmp/tulpor-desktop-google.XXXXXX)
XVFB_PID="" DBUS_PID="" APP_PID="" SERVER_PID="" PROVIDER_PID=""
# shellcheck source=desktop_session.sh
. "$HERE/desktop_session.sh"
cleanup() {
  local status=$?
  [ -n "$APP_PID" ] && { kill -TERM -- "-$APP_PID" 2>/dev/null || true; }
  [ -n "$APP_PID" ] && { local deadline=$((SECONDS + 5)); while kill -0 -- "-$APP_PID" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done; }
  [ -n "$APP_PID" ] && { kill -KILL -- "-$APP_PID" 2>/dev/null || true; }
  for pid in "$SERVER_PID" "$PROVIDER_PID" "$DBUS_PID" "$XVFB_PID"; do
    [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; }
  done
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "--- page"; grep -a '\[desktop-e2e\]\|CONSOLE ERROR\|CONSOLE WARN' "$WORK/app.err" 2>/dev/null | sed 's/^.*CONSOLE //' || true
    echo "--- desktop log"; tail -n 30 "$WORK/app.out" 2>/dev/null || true
    echo "--- browser"; cat "$WORK/browser.log" 2>/dev/null || true
    echo "--- provider"; cat "$WORK/provider/requests.log" 2>/dev/null || true
    echo "--- server"; tail -n 30 "$WORK/server.err" 2>/dev/null || true
  fi
  if [ "$status" -ne 0 ] && [ -n "${TULPOR_E2E_KEEP_FAILED:-}" ]; then echo "--- kept $WORK"; else rm -rf "$WORK"; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# wait_for WHAT COMMAND…: polls for at most 120 s.
wait_for() { poll_until 120 "$@"; }

desktop_home "$WORK"

# --- the stand-in provider and the server whose Google client uses it ----------------------------
mkdir -p "$WORK/provider" "$WORK/server"
node "$HERE/oidc-provider.mjs" "$WORK/provider" "Demo Administrator" >"$WORK/provider.out" 2>&1 &
PROVIDER_PID=$!
wait_for "the provider" test -s "$WORK/provider/port"
PROVIDER="http://127.0.0.1:$(cat "$WORK/provider/port")"
python3 - "$WORK/server/oauth-google.json" "$PROVIDER" "$API_URL" <<'PY'
import json, sys
path, provider, api = sys.argv[1:4]
json.dump({
    "client_id": "stand-in-client", "client_secret": "stand-in-secret",
    "redirect_uri": api + "/auth/v1/callback",
    "authorization_endpoint": provider + "/authorize", "token_endpoint": provider + "/token",
    "jwks_uri": provider + "/jwks", "issuer": "https://issuer.stand-in.test",
}, open(path, "w"))
PY
"$SERVER" --bind "$API_HOST" --port "$API_PORT" --data-dir "$WORK/server" --demo >"$WORK/server.out" 2>"$WORK/server.err" &
SERVER_PID=$!
wait_for "the server" grep -q '^tulpor-server: listening on ' "$WORK/server.out"
wait_for "the demo accounts" python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$WORK/server/demo-accounts.json"
# The provider vouches for the clinic administrator's e-mail.
ADMIN_EMAIL=$(python3 -c 'import json,sys; print(next(e["email"] for e in json.load(open(sys.argv[1])) if e.get("role") == "clinic_admin"))' "$WORK/server/demo-accounts.json")
printf '%s\n' "$ADMIN_EMAIL" >"$WORK/provider/email"
curl -fsS "$API_URL/auth/v1/settings" | grep -q '"google":true' || fail "the server does not offer Google sign-in"
pass "server with Google sign-in through the stand-in provider ($PROVIDER)"

# --- the stand-in system browser ----------------------------------------------------------------
cat >"$WORK/browser.sh" <<EOF
#!/usr/bin/env bash
# Follows the redirects of \$1 with a cookie jar until the sign-in returns to the program's link.
echo "open: \$1" >>"$WORK/browser.log"
url=\$1
for _ in 1 2 3 4 5 6; do
  next=\$(curl -sS -o /dev/null -b "$WORK/cookies" -c "$WORK/cookies" -w '%{redirect_url}' "\$url") || exit 1
  case "\$next" in
    tulpor:*) echo "link: \${next%%#*}#…" >>"$WORK/browser.log"; exec gio open "\$next" ;;
    "") echo "stopped at \$url" >>"$WORK/browser.log"; exit 1 ;;
  esac
  url=\$next
done
EOF
chmod +x "$WORK/browser.sh"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
cat >"$XDG_DATA_HOME/applications/stand-in-browser.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Stand-in browser
Exec=$WORK/browser.sh %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
EOF
printf '[Default Applications]\nx-scheme-handler/http=stand-in-browser.desktop\nx-scheme-handler/https=stand-in-browser.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"

# --- the window ---------------------------------------------------------------------------------
cat "$HERE/page-driver.js" "$HERE/google-sign-in.page.js" >"$WORK/page.js"
desktop_display "$WORK"
TULPOR_DESKTOP_LOG=1 TULPOR_DESKTOP_CONSOLE_LOG=1 TULPOR_DESKTOP_RUN_SCRIPT="$WORK/page.js" \
  setsid "$BIN" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!

page_lines() { grep -a '\[desktop-e2e\] ' "$WORK/app.err" 2>/dev/null | sed 's/^.*\[desktop-e2e\] //'; }
await_step() {
  local deadline=$((SECONDS + ${2:-180}))
  for (( ; ; )); do
    page_lines | grep -qxF "step ok: $1" && { pass "page: $1"; return 0; }
    page_lines | grep -q '^FAIL ' && fail "the page script stopped: $(page_lines | grep '^FAIL ')"
    [ "$SECONDS" -ge "$deadline" ] && fail "gave up waiting for the page step \"$1\""
    sleep 0.2
  done
}
windows() { xdotool search --name "^$1\$" 2>/dev/null | wc -l; }
# screenshot NAME: once the screen holds more than a blank window's few colours (the page painted).
screenshot() {
  local deadline=$((SECONDS + 60))
  until import -display "$DISPLAY" -window root "$WORK/screen.png" 2>/dev/null &&
    [ "$(identify -format %k "$WORK/screen.png" 2>/dev/null || echo 0)" -gt 16 ]; do
    [ "$SECONDS" -ge "$deadline" ] && fail "the screen was not painted for $1"
    sleep 0.5
  done
  mkdir -p "$ARTIFACTS"
  cp "$WORK/screen.png" "$ARTIFACTS/$1"
  pass "screenshot saved to e2e/artifacts/$1"
}

await_step "start Google sign-in"
await_step "signed in by the link" 300
opened=$(sed -n 's/^open: //p' "$WORK/browser.log")
case "$opened" in
  "$API_URL/auth/v1/authorize?provider=google&redirect_to=tulpor%3A%2F%2Fauth-callback"*) pass "the system browser opened the server's Google address" ;;
  *) fail "the browser was asked to open: $opened" ;;
esac
grep -qxE "link: tulpor://auth-callback/?#…" "$WORK/browser.log" && pass "the sign-in came back as tulpor://auth-callback#…" \
  || fail "the browser did not end on the program's link: $(cat "$WORK/browser.log")"
[ "$(sed -n 's/^\(GET\|POST\) //p' "$WORK/provider/requests.log" | tr '\n' ' ')" = "/authorize /token /jwks " ] &&
  pass "the provider saw authorize, token and key requests" || fail "provider requests: $(cat "$WORK/provider/requests.log")"
grep -q '^second-start: 1 argument(s)' "$WORK/app.out" && grep -qE '^deep-link: tulpor://auth-callback/?#access_token=' "$WORK/app.out" &&
  pass "the second start handed the link to the running window" || fail "no hand-over in the desktop log"
[ "$(page_lines | sed -n 's/^signed in as: //p')" = "$ADMIN_EMAIL" ] && pass "signed in as $ADMIN_EMAIL" \
  || fail "signed in as: $(page_lines | sed -n 's/^signed in as: //p')"
[ "$(windows "$TITLE")" -eq 1 ] && pass "one window" || fail "$(windows "$TITLE") windows titled $TITLE"
screenshot desktop-google-sign-in.png

await_step "open the waiting-room display"
read -r bx by < <(page_lines | sed -n 's/^display button at: //p')
wid=$(xdotool search --onlyvisible --name "^${TITLE}\$" | head -n1)
xdotool mousemove --window "$wid" "$bx" "$by" click 1
wait_for "the display window" grep -q '^window-shown: tulpor-app://localhost/kiosk' "$WORK/app.out"
pass "\"Ekran ko'rinishi\" opened /kiosk in a window of its own"
wait_for "two windows" test "$(xdotool search --onlyvisible --class tulpor-desktop 2>/dev/null | wc -l)" -ge 2
pass "two windows of the program on the screen"
screenshot desktop-display-window.png
echo "google sign-in: all checks passed"
