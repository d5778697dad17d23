#!/usr/bin/env bash
# Desktop printing end to end: tulpor-desktop under its own Xvfb and session bus, a private CUPS
# with a raw queue whose device is a fake network printer (host/tests/printing/private_cups.sh).
# The page's calls are made by a script the host evaluates in the page after load
# (TULPOR_DESKTOP_RUN_SCRIPT, docs/desktop-host.md), exactly as the interface would call them:
#   - list_printers answers the queue names, and the queue is picked from that list
#   - print_thermal without paperWidth is refused by the bridge's argument check, nothing printed
#   - print_thermal with the queue's name prints: the printer receives exactly the bytes that
#     `tulpor-print render` makes of the same document, as the only job
# Usage: e2e/desktop/printing.sh   (TULPOR_BUILD_DIR as for run.sh)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${TULPOR_BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
BIN="$BUILD_DIR/bin/tulpor-desktop"
PRINT="$BUILD_DIR/bin/tulpor-print"
QUEUE=Kassa_58
for f in "$BIN" "$PRINT"; do [ -x "$f" ] || { echo "desktop printing: $f not built"; exit 1; }; done

WORK=$(mktemp -d /tmp/tulpor-desktop-print.XXXXXX)
XVFB_PID="" DBUS_PID="" APP_PID=""
# shellcheck source=../../host/tests/printing/private_cups.sh
. "$ROOT/host/tests/printing/private_cups.sh"
# shellcheck source=desktop_session.sh
. "$ROOT/e2e/desktop/desktop_session.sh"
cleanup() {
  local status=$?
  [ -n "$APP_PID" ] && { kill -TERM -- "-$APP_PID" 2>/dev/null || true; }
  # A few seconds to end on its own, then killed.
  [ -n "$APP_PID" ] && { local deadline=$((SECONDS + 5)); while kill -0 -- "-$APP_PID" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done; }
  [ -n "$APP_PID" ] && { kill -KILL -- "-$APP_PID" 2>/dev/null || true; }
  [ -n "$DBUS_PID" ] && { kill "$DBUS_PID" 2>/dev/null || true; }
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID" 2>/dev/null || true; }
  private_cups_stop
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "--- desktop log"; cat "$WORK/app.out" 2>/dev/null || true
    echo "--- cupsd"; private_cups_log || true
  fi
  rm -rf "$WORK"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
wait_for() { local what=$1; shift; private_cups_wait "$what" "$@" || fail "gave up waiting for $what"; }

desktop_home "$WORK"

private_cups_start "$WORK/cups" || fail "the private CUPS did not start"
private_cups_add_queue "$QUEUE" || fail "lpadmin $QUEUE"

# The document and the bytes it must become on 58 mm paper.
cat >"$WORK/receipt.json" <<'JSON'
{"header":"KLINIKA","title":"TO'LOV CHEKI","items":[{"name":"Konsultatsiya","qty":1,"amount":150000},{"name":"Tahlil","qty":2,"amount":80000}],"total_uzs":230000,"paid_uzs":200000,"debt_uzs":30000,"footer":"Rahmat!"}
JSON
"$PRINT" render --paper 58mm "$WORK/receipt.json" >"$WORK/expected.bin"

# What the page does: list, a call without paperWidth, then the real print; one after the other.
cat >"$WORK/page.js" <<JS
(async function () {
  var host = window.__TULPOR_HOST__;
  var content = $(cat "$WORK/receipt.json");
  var names = [];
  try { names = await host.invoke("list_printers"); } catch (e) {}
  // The printer is the one picked from the list; a list without it prints to "not-listed".
  var name = names.indexOf("$QUEUE") >= 0 ? "$QUEUE" : "not-listed";
  try { await host.invoke("print_thermal", { printerName: name, content: content }); } catch (e) {}
  try {
    await host.invoke("print_thermal", { printerName: name, content: content, paperWidth: "58mm" });
  } catch (e) {}
})();
JS

desktop_display "$WORK"

TULPOR_DESKTOP_LOG=1 TULPOR_DESKTOP_RUN_SCRIPT="$WORK/page.js" setsid "$BIN" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!

calls() { [ "$(grep -c '^invoke: \(list_printers\|print_thermal\) ' "$WORK/app.out" 2>/dev/null)" -ge 3 ]; }
wait_for "the page's three calls" calls
mapfile -t lines < <(grep '^invoke: \(list_printers\|print_thermal\) ' "$WORK/app.out")
[ "${lines[0]}" = "invoke: list_printers ok" ] && pass "list_printers answered" || fail "${lines[0]}"
expected_refusal="invoke: print_thermal error: Buyruq print_thermal uchun argument noto'g'ri: paperWidth (string kutilgan)"
[ "${lines[1]}" = "$expected_refusal" ] && pass "without paperWidth: refused by the bridge" || fail "${lines[1]}"
[ "${lines[2]}" = "invoke: print_thermal ok" ] && pass "print_thermal to $QUEUE succeeded" || fail "${lines[2]}"

wait_for "the job at the printer" test -f "$PRINTER_DIR/job-1.bin"
cmp "$WORK/expected.bin" "$PRINTER_DIR/job-1.bin" && pass "the printer received exactly the rendered bytes" \
  || fail "the printer received other bytes"
# The queue is idle once its job is done; then no other job can still arrive.
wait_for "the queue to finish" sh -c "lpstat -o $QUEUE 2>/dev/null | grep -q . && exit 1 || exit 0"
[ "$(ls "$PRINTER_DIR" | grep -c '^job-')" -eq 1 ] && pass "one job only: the refused call printed nothing" \
  || fail "$(ls "$PRINTER_DIR" | grep -c '^job-') jobs reached the printer"
echo "desktop printing: all checks passed"
