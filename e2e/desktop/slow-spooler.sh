#!/usr/bin/env bash
# The window stays responsive while the print spooler does not answer: tulpor-desktop under its
# own Xvfb and session bus, with CUPS_SERVER naming a loopback "scheduler" that accepts
# connections and never replies (a hung or overloaded cupsd). The page (TULPOR_DESKTOP_RUN_SCRIPT)
# keeps a timer ticking, asks for the printer list, and while that call is pending makes a second
# bridge call that the window's own thread answers. The host's log must show the second call
# answered before the printer list; the page's timer must have kept ticking meanwhile; the
# printer list must end (empty) once the spooler's timeout passes. Then the same with the spooler
# stopped (nothing listens at its address): the list ends, the window answers, the timer ticks.
# Usage: e2e/desktop/slow-spooler.sh   (TULPOR_BUILD_DIR as for run.sh)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${TULPOR_BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
BIN="$BUILD_DIR/bin/tulpor-desktop"
[ -x "$BIN" ] || { echo "slow spooler: $BIN not built"; exit 1; }

WORK=$(mktemp -d /tmp/tulpor-desktop-slow.XXXXXX)
XVFB_PID="" DBUS_PID="" APP_PID="" HUNG_PID=""
cleanup() {
  local status=$?
  [ -n "$APP_PID" ] && { kill -TERM -- "-$APP_PID" 2>/dev/null || true; }
  [ -n "$APP_PID" ] && { local deadline=$((SECONDS + 5)); while kill -0 -- "-$APP_PID" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done; }
  [ -n "$APP_PID" ] && { kill -KILL -- "-$APP_PID" 2>/dev/null || true; }
  [ -n "$HUNG_PID" ] && { kill "$HUNG_PID" 2>/dev/null || true; }
  [ -n "$DBUS_PID" ] && { kill "$DBUS_PID" 2>/dev/null || true; }
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID" 2>/dev/null || true; }
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ]; then echo "--- desktop log"; cat "$WORK/app.out" "$WORK/app.err" "$WORK"/stopped.*  2>/dev/null || true; fi
  rm -rf "$WORK"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fail() { echo "FAIL - $*"; exit 1; }
pass() { echo "ok   - $*"; }
# wait_for WHAT COMMAND…: polls COMMAND until it succeeds; 120 s bound against a broken run.
wait_for() {
  local what=$1 deadline=$((SECONDS + 120)); shift
  until "$@"; do [ "$SECONDS" -lt "$deadline" ] || fail "gave up waiting for $what"; sleep 0.1; done
}
# shellcheck source=desktop_session.sh
. "$ROOT/e2e/desktop/desktop_session.sh"

desktop_home "$WORK"

# The hung scheduler: takes every connection and its request, answers nothing.
python3 - "$WORK/hung.port" <<'PY' &
import socket, sys, threading
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(16)
open(sys.argv[1], "w").write(str(server.getsockname()[1]))
held = []
def drain(conn):
    while conn.recv(65536):
        pass
while True:
    conn, _ = server.accept()
    held.append(conn)
    threading.Thread(target=drain, args=(conn,), daemon=True).start()
PY
HUNG_PID=$!
wait_for "the hung scheduler" test -s "$WORK/hung.port"
export CUPS_SERVER="127.0.0.1:$(cat "$WORK/hung.port")"

cat >"$WORK/page.js" <<'JS'
(async function () {
  var host = window.__TULPOR_HOST__;
  var ticks = 0;
  setInterval(function () { ticks++; }, 100);
  var list = host.invoke("list_printers").then(
    function (names) { console.log("[slow-spooler] list " + JSON.stringify(names) + " after ticks " + ticks); },
    function (e) { console.log("[slow-spooler] list failed " + e + " after ticks " + ticks); });
  await new Promise(function (r) { setTimeout(r, 1000); });
  var before = ticks;
  await host.invoke("deep_link.get_current");
  console.log("[slow-spooler] other call answered; ticks " + before + " -> " + ticks);
  await list;
})();
JS

desktop_display "$WORK"
TULPOR_DESKTOP_LOG=1 TULPOR_DESKTOP_CONSOLE_LOG=1 TULPOR_DESKTOP_RUN_SCRIPT="$WORK/page.js" \
  setsid "$BIN" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!

answered() { grep -q '^invoke: deep_link.get_current ' "$WORK/app.out" 2>/dev/null; }
wait_for "the second call's answer" answered
grep -q '^invoke: list_printers ' "$WORK/app.out" \
  && fail "the printer list finished before the other call: $(grep '^invoke: ' "$WORK/app.out" | tr '\n' ';')"
pass "a bridge call is answered while the printer list waits on the spooler"
grep -q '\[slow-spooler\] other call answered; ticks [1-9][0-9]* ->' "$WORK/app.err" \
  || wait_for "the page's timer line" grep -q '\[slow-spooler\] other call answered' "$WORK/app.err"
grep -q '\[slow-spooler\] other call answered; ticks [1-9][0-9]* ->' "$WORK/app.err" \
  && pass "the page's timer kept ticking" || fail "$(grep slow-spooler "$WORK/app.err")"
listed() { grep -q '^invoke: list_printers ' "$WORK/app.out" 2>/dev/null; }
wait_for "the printer list to end" listed
grep -q '^invoke: list_printers ok' "$WORK/app.out" && pass "the printer list ended (empty) after the spooler's timeout" \
  || fail "$(grep '^invoke: list_printers' "$WORK/app.out")"

# --- the spooler stopped: nothing listens at its address any more ------------------------------
kill -TERM -- "-$APP_PID" 2>/dev/null || true
wait_for "the first window to end" bash -c "! kill -0 -- -$APP_PID 2>/dev/null"
APP_PID=""
kill "$HUNG_PID" && wait "$HUNG_PID" 2>/dev/null || true
HUNG_PID=""
python3 -c 'import socket, sys; s = socket.socket(); s.connect(("127.0.0.1", int(sys.argv[1])))' "$(cat "$WORK/hung.port")" 2>/dev/null \
  && fail "something still listens at the stopped spooler's address"
TULPOR_DESKTOP_LOG=1 TULPOR_DESKTOP_CONSOLE_LOG=1 TULPOR_DESKTOP_RUN_SCRIPT="$WORK/page.js" \
  setsid "$BIN" >"$WORK/stopped.out" 2>"$WORK/stopped.err" &
APP_PID=$!
wait_for "the printer list with the spooler stopped" grep -q '^invoke: list_printers ' "$WORK/stopped.out"
wait_for "the other call with the spooler stopped" grep -q '\[slow-spooler\] other call answered' "$WORK/stopped.err"
grep -q '^invoke: list_printers \(ok\|error\)' "$WORK/stopped.out" && \
  grep -q '\[slow-spooler\] other call answered; ticks [0-9]* -> [1-9][0-9]*' "$WORK/stopped.err" && \
  pass "with the spooler stopped the printer list ends ($(grep -o '^invoke: list_printers [a-z]*' "$WORK/stopped.out" | cut -d' ' -f3)), the other call is answered and the page's timer ticks" \
  || fail "spooler stopped: $(grep '^invoke: ' "$WORK/stopped.out" | tr '\n' ';') $(grep slow-spooler "$WORK/stopped.err")"
echo "slow spooler: all checks passed"
