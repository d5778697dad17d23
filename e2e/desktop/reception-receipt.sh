#!/usr/bin/env bash
# The reception desk's receipt, end to end in the desktop window: tulpor-desktop under its own
# Xvfb and session bus, the real tulpor-server (demo clinic) at the address the build names, a
# private CUPS with a raw queue whose device is a fake network printer, and a second fake printer
# registered on the server as the clinic's default network (lan) printer.
# The test registers a patient through the API; a script the host evaluates in the page
# (TULPOR_DESKTOP_RUN_SCRIPT; reception-receipt.page.js with page-driver.js) then uses the page:
#   0. the clinic's administrator signs in, opens "Termal printerlar" and picks the CUPS queue in
#      this computer's printer list (screenshot e2e/artifacts/desktop-printer-choice.png), signs
#      out;
# then as the receptionist does: signs in, opens a shift, finds the patient, picks a doctor and two
# services, completes with a receipt and presses "Chop etish":
#   1. with the queue chosen on the settings page: the queue's printer receives exactly
#      the bytes `tulpor-print render` makes of the desk's receipt document (header = clinic name,
#      "TO'LOV CHEKI", "Sana: …", "Chek №: …", "Bemor: …", "Navbat: …", "Kassir: …",
#      "To'lov usuli: Naqd", the items, totals, footer, cut), and
#      the network printer receives nothing;
#   2. with the name of a queue that does not exist: the host refuses ("Printer topilmadi: …"),
#      the page warns and the clinic's network printer receives the same receipt from the server;
#   3. with no desktop printer and the network printer removed: the page's hidden print frame
#      appears with the receipt in it; no printer receives anything more.
# The date line is the page's clock, so each expected document takes its "Sana: …" line (and the
# receipt number and cashier lines, checked for their form) from the
# job it is compared with (checked to be today's date); everything else is fixed by the test.
# Usage: e2e/desktop/reception-receipt.sh   (TULPOR_BUILD_DIR as for run.sh)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
HERE="$ROOT/e2e/desktop"
BUILD_DIR=${TULPOR_BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
BIN="$BUILD_DIR/bin/tulpor-desktop"
PRINT="$BUILD_DIR/bin/tulpor-print"
SERVER="$BUILD_DIR/bin/tulpor-server"
QUEUE=Kassa_80
MISSING_QUEUE=Yoq_printer
CLINIC="Demo klinika"
LAST_NAME=Sinovov
FIRST_NAME=Aziz
DOCTOR="Demo Shifokor"
CONTINUE_LINK='tulpor://e2e/continue'
ARTIFACTS="$ROOT/e2e/artifacts"
for f in "$BIN" "$PRINT" "$SERVER"; do [ -x "$f" ] || { echo "reception receipt: $f not built (make build)"; exit 1; }; done
for tool in Xvfb dbus-daemon curl python3 lpadmin import identify; do
  command -v "$tool" >/dev/null || { echo "reception receipt: $tool is missing (scripts/debian-packages.txt)"; exit 1; }
done

# The window talks to the API address compiled into it (TULPOR_API_URL of the build).
API_URL=$(sed -n 's/^TULPOR_API_URL:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
read -r API_HOST API_PORT < <(python3 -c 'import sys, urllib.parse as u; p = u.urlsplit(sys.argv[1]); print(p.hostname, p.port or 80)' "$API_URL")
if ! python3 -c 'import socket, sys; s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind((sys.argv[1], int(sys.argv[2])))' "$API_HOST" "$API_PORT" 2>/dev/null; then
  echo "reception receipt: $API_HOST:$API_PORT is in use; the desktop build expects its server at $API_URL"
  exit 1
fi

WORK=$(mktemp -d /tmp/tulpor-desktop-receipt.XXXXXX)
XVFB_PID="" DBUS_PID="" APP_PID="" SERVER_PID=""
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
  [ -n "$SERVER_PID" ] && { kill "$SERVER_PID" 2>/dev/null || true; }
  [ -n "$DBUS_PID" ] && { kill "$DBUS_PID" 2>/dev/null || true; }
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID" 2>/dev/null || true; }
  private_cups_stop
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "--- page"; grep -a '\[desktop-e2e\]\|\[print\]\|CONSOLE ERROR' "$WORK/app.err" 2>/dev/null | sed 's/^.*CONSOLE //' || true
    echo "--- desktop log"; tail -n 30 "$WORK/app.out" 2>/dev/null || true
    echo "--- server"; tail -n 30 "$WORK/server.err" 2>/dev/null || true
    echo "--- cupsd"; private_cups_log || true
  fi
  if [ "$status" -ne 0 ] && [ -n "${TULPOR_E2E_KEEP_FAILED:-}" ]; then echo "--- kept $WORK"; else rm -rf "$WORK"; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
wait_for() { local what=$1; shift; private_cups_wait "$what" "$@" || fail "gave up waiting for $what"; }

desktop_home "$WORK"

# --- the clinic server with the demo clinic ----------------------------------------------------
mkdir -p "$WORK/server"
"$SERVER" --bind "$API_HOST" --port "$API_PORT" --data-dir "$WORK/server" --demo >"$WORK/server.out" 2>"$WORK/server.err" &
SERVER_PID=$!
wait_for "the server" grep -q '^tulpor-server: listening on ' "$WORK/server.out"
wait_for "the demo accounts" test -s "$WORK/server/demo-accounts.json"
demo() { python3 - "$WORK/server/demo-accounts.json" "$@" <<'PY'
import json, sys
entries = json.load(open(sys.argv[1]))
kind, key = sys.argv[2], sys.argv[3]
for e in entries:
    if kind == "role" and e.get("role") == key:
        print(e["email"], e["password"]); break
    if kind == "operator" and "operator" in e:
        print(e["pin"], e["operator"], sep="\t"); break
PY
}
wait_for "the demo operators" sh -c "python3 -c 'import json,sys; json.load(open(sys.argv[1]))' '$WORK/server/demo-accounts.json' 2>/dev/null"
read -r RECEPTION_EMAIL RECEPTION_PASSWORD < <(demo role receptionist)
read -r OWNER_EMAIL OWNER_PASSWORD < <(demo role clinic_owner)
read -r ADMIN_EMAIL ADMIN_PASSWORD < <(demo role clinic_admin)
IFS=$'\t' read -r OPERATOR_PIN OPERATOR_NAME < <(demo operator first)
[ -n "$RECEPTION_EMAIL" ] && [ -n "$OWNER_EMAIL" ] && [ -n "$ADMIN_EMAIL" ] && [ -n "$OPERATOR_PIN" ] ||
  fail "the demo clinic lacks the receptionist, owner, administrator or shift operator"

# api METHOD PATH [BODY]: the clinic owner's request; the answer on stdout, HTTP errors fail
owner_token() {
  curl -fsS -X POST "$API_URL/auth/v1/token?grant_type=password" -H 'Content-Type: application/json' \
    -d "$(python3 -c 'import json,sys; print(json.dumps({"email": sys.argv[1], "password": sys.argv[2]}))' "$OWNER_EMAIL" "$OWNER_PASSWORD")" |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["access_token"])'
}
OWNER_TOKEN=$(owner_token) || fail "the clinic owner could not sign in"
api() {
  curl -fsS -X "$1" "$API_URL$2" -H "Authorization: Bearer $OWNER_TOKEN" -H 'Content-Type: application/json' ${3:+-d "$3"}
}

api POST /api/v1/patients "{\"last_name\":\"$LAST_NAME\",\"first_name\":\"$FIRST_NAME\"}" >/dev/null ||
  fail "registering the patient through the API"

# --- printers: the CUPS queue for the desktop, the network printer for the server -------------
private_cups_start "$WORK/cups" || fail "the private CUPS did not start"
private_cups_add_queue "$QUEUE" || fail "lpadmin $QUEUE"
LAN_DIR="$WORK/lan"
mkdir -p "$LAN_DIR"
python3 "$ROOT/host/tests/printing/fake_printer.py" "$LAN_DIR" &
PRIVATE_CUPS_PIDS+=($!)
wait_for "the network printer" test -f "$LAN_DIR/port"
LAN_PORT=$(cat "$LAN_DIR/port")
LAN_ID=$(api POST /api/v1/thermal-printers \
  "{\"name\":\"Kassa LAN\",\"connection_type\":\"lan\",\"ip_address\":\"127.0.0.1\",\"port\":$LAN_PORT,\"paper_width_mm\":80,\"is_default\":true,\"purpose\":\"receipt\",\"encoding\":\"UTF-8\",\"has_cutter\":true}" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["id"])') || fail "registering the network printer on the server"
pass "network printer registered on the server (127.0.0.1:$LAN_PORT, default, lan)"

# --- the window and the page script -------------------------------------------------------------
{
  python3 - "$API_URL" "$RECEPTION_EMAIL" "$RECEPTION_PASSWORD" "$OPERATOR_PIN" "$OPERATOR_NAME" \
    "$QUEUE" "$MISSING_QUEUE" "$LAST_NAME" "$FIRST_NAME" "$DOCTOR" "$ADMIN_EMAIL" "$ADMIN_PASSWORD" \
    "$CONTINUE_LINK" <<'PY'
import json, sys
keys = ["apiUrl", "email", "password", "pin", "operator", "queue", "missingQueue", "lastName", "firstName", "doctor",
        "adminEmail", "adminPassword", "continueLink"]
config = dict(zip(keys, sys.argv[1:]))
config["services"] = ["Terapevt konsultatsiyasi", "Umumiy qon tahlili", "Umumiy qon tahlili"]
print("window.tulporE2eConfig = %s;" % json.dumps(config, ensure_ascii=False))
PY
  cat "$HERE/page-driver.js" "$HERE/reception-receipt.page.js"
} >"$WORK/page.js"

desktop_display "$WORK"

TULPOR_DESKTOP_LOG=1 TULPOR_DESKTOP_CONSOLE_LOG=1 TULPOR_DESKTOP_RUN_SCRIPT="$WORK/page.js" \
  setsid "$BIN" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!

# The page's own lines (console.log of the page script), without WebKit's "<url>:l:c: CONSOLE LOG " prefix.
page_lines() { grep -a '\[desktop-e2e\] ' "$WORK/app.err" 2>/dev/null | sed 's/^.*\[desktop-e2e\] //'; }
# page_step NAME: 0 once the page script logged the step, 2 when it logged a failure, else 1
page_step() {
  page_lines | grep -qxF "step ok: $1" && return 0
  page_lines | grep -q '^FAIL ' && return 2
  return 1
}
# await_step NAME [SECONDS]: the bound (default 180 s: signing in hashes a password, and the
# machine may be busy) only keeps a broken run from hanging.
await_step() {
  local deadline=$((SECONDS + ${2:-180})) status
  for (( ; ; )); do
    status=0; page_step "$1" || status=$?
    [ "$status" -eq 0 ] && { pass "page: $1"; return 0; }
    [ "$status" -eq 2 ] && fail "the page script stopped: $(page_lines | grep '^FAIL ')"
    [ "$SECONDS" -ge "$deadline" ] && fail "gave up waiting for the page step \"$1\""
    sleep 0.2
  done
}

await_step "sign in as the administrator" 300
await_step "choose this computer's printer on the settings page"
choices=$(page_lines | sed -n 's/^printer choices: //p')
[ "$choices" = "(none), $QUEUE" ] && pass "the settings page listed this computer's queues: $choices" \
  || fail "the settings page's printer list: $choices"
page_lines | grep -qxF "choice toast: Kompyuter printeri: $QUEUE" && pass "the page confirmed the choice: $(page_lines | sed -n 's/^choice toast: //p')" \
  || fail "the choice's toast: $(page_lines | sed -n 's/^choice toast: //p')"
# A second start without arguments raises the window (the screen under Xvfb shows its latest
# frame once it is presented); the settings page with its menu and the card has many colours.
setsid "$BIN" >"$WORK/raise.out" 2>&1 || fail "a second start without arguments"
wait_for "the window to be presented" grep -q '^present: main' "$WORK/app.out"
mkdir -p "$ARTIFACTS"
shot_deadline=$((SECONDS + 60))
until import -display "$DISPLAY" -window root "$WORK/screen.png" 2>/dev/null &&
  [ "$(identify -format %k "$WORK/screen.png" 2>/dev/null || echo 0)" -gt 200 ]; do
  [ "$SECONDS" -ge "$shot_deadline" ] && fail "the settings page was not painted"
  sleep 0.5
done
cp "$WORK/screen.png" "$ARTIFACTS/desktop-printer-choice.png"
pass "screenshot saved to e2e/artifacts/desktop-printer-choice.png"
# The page signs out once it receives this link (a second start hands it over and exits 0).
setsid "$BIN" "$CONTINUE_LINK" >"$WORK/second.out" 2>&1 || fail "the second start that hands over $CONTINUE_LINK"
await_step "sign out"
[ "$(grep -c '^invoke: print_thermal ' "$WORK/app.out")" -eq 0 ] && pass "choosing the printer printed nothing" \
  || fail "print_thermal was called while choosing the printer"
await_step "sign in" 300
await_step "open a shift"
await_step "find the patient"
await_step "choose the doctor and the services"
await_step "complete with a receipt"
DIALOG_TEXT=$(page_lines | sed -n 's/^receipt dialog: //p')

# expected_from JOB OUT: the desk's receipt document with the date, patient and ticket lines of the
# job (checked for their form), rendered on 80 mm paper into OUT.
expected_from() {
  "$HERE/escpos_text.py" "$1" >"$1.txt"
  python3 - "$1.txt" "$CLINIC" "$LAST_NAME" "$FIRST_NAME" "$(date +%Y)" >"$1.json" <<'PY' || return 1
import json, re, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
clinic, last, first, year = sys.argv[2:6]
def line(prefix):
    found = [l for l in lines if l.startswith(prefix)]
    if len(found) != 1:
        sys.exit("expected one %r line, found %r" % (prefix, found))
    return found[0]
date, number, patient, ticket, cashier = (
    line("Sana: "), line("Chek №: "), line("Bemor: "), line("Navbat: "), line("Kassir: "))
if year not in date or not re.search(r"\d{2}:\d{2}", date):
    sys.exit("the date line is not today's date and time: %r" % date)
if not re.fullmatch(r"Chek №: [1-9]\d*", number):
    sys.exit("the receipt number line is not a number: %r" % number)
if not cashier[len("Kassir: "):].strip():
    sys.exit("the cashier line is empty")
if last not in patient or first not in patient:
    sys.exit("the patient line does not name %s %s: %r" % (last, first, patient))
if not ticket[len("Navbat: "):].strip():
    sys.exit("the ticket line is empty")
doc = {
    "header": clinic,
    "title": "TO'LOV CHEKI",
    "lines": [
        {"text": date},
        {"text": number},
        {"text": patient},
        {"text": ticket, "bold": True},
        {"text": cashier},
        {"text": "To'lov usuli: Naqd"},
    ],
    "items": [
        {"name": "Terapevt konsultatsiyasi", "qty": 1, "amount": 120000},
        {"name": "Umumiy qon tahlili", "qty": 2, "amount": 90000},
    ],
    "total_uzs": 210000,
    "paid_uzs": 210000,
    "footer": "Rahmat! Sog'ligingizga shifo tilaymiz!",
    "cut": True,
}
print(json.dumps(doc, ensure_ascii=False))
PY
  "$PRINT" render --paper 80mm "$1.json" >"$2"
}

# 1. the desktop printer
wait_for "the desktop job at the CUPS printer" test -f "$PRINTER_DIR/job-1.bin"
expected_from "$PRINTER_DIR/job-1.bin" "$WORK/expected-desktop.bin" || fail "the desktop job is not the desk's receipt: $(cat "$PRINTER_DIR/job-1.bin.txt")"
cmp -s "$WORK/expected-desktop.bin" "$PRINTER_DIR/job-1.bin" && pass "the CUPS queue's printer received exactly the desk's receipt" \
  || fail "the CUPS queue's printer received other bytes than tulpor-print renders: $(cat "$PRINTER_DIR/job-1.bin.txt")"
ticket=$(sed -n 's/^Navbat: //p' "$PRINTER_DIR/job-1.bin.txt")
case "$DIALOG_TEXT" in *"$ticket"*) pass "the receipt dialog shows the printed ticket $ticket" ;;
  *) fail "the receipt dialog does not show the ticket $ticket: $DIALOG_TEXT" ;; esac

# 2. the desktop printer is gone: the server's network printer
await_step "print with the desktop printer gone"
wait_for "the network printer's job" test -f "$LAN_DIR/job-1.bin"
expected_from "$LAN_DIR/job-1.bin" "$WORK/expected-lan.bin" || fail "the network job is not the desk's receipt: $(cat "$LAN_DIR/job-1.bin.txt")"
cmp -s "$WORK/expected-lan.bin" "$LAN_DIR/job-1.bin" && pass "the network printer received exactly the desk's receipt from the server" \
  || fail "the network printer received other bytes than tulpor-print renders: $(cat "$LAN_DIR/job-1.bin.txt")"
mapfile -t calls < <(grep '^invoke: print_thermal ' "$WORK/app.out")
[ "${calls[0]:-}" = "invoke: print_thermal ok" ] && [ "${calls[1]:-}" = "invoke: print_thermal error: Printer topilmadi: $MISSING_QUEUE" ] &&
  pass "host: print_thermal to $QUEUE ok, then refused for $MISSING_QUEUE" || fail "host print_thermal calls: ${calls[*]}"
[ "$(grep -acF '[print] Desktop native print failed, fallback:' "$WORK/app.err")" -eq 1 ] &&
  pass "the page warned once that the desktop print failed" || fail "no single desktop-failure warning on the console"

# 3. neither: remove the network printer; the page waits for that, then prints in a frame
api PATCH "/api/v1/thermal-printers/$LAN_ID/delete" '{}' >/dev/null || fail "removing the network printer"
await_step "print with neither printer"
frame=$(page_lines | sed -n 's/^print frame: //p')
python3 - "$frame" "$CLINIC" "$LAST_NAME" <<'PY' || fail "the print frame: $frame"
import json, sys
frame = json.loads(sys.argv[1])
assert frame["ariaHidden"] == "true", frame
assert frame["title"] == "Chek", frame
for part in ("TO'LOV CHEKI", sys.argv[2], sys.argv[3], "JAMI:", "Umumiy qon tahlili ×2"):
    assert part in frame["text"], (part, frame["text"])
PY
pass "the hidden print frame appeared with the receipt"

# Nothing else was printed: one job per printer, the desktop not asked a third time.
jobs_in() { local f n=0; for f in "$1"/job-*.bin; do [ -e "$f" ] && n=$((n + 1)); done; echo "$n"; }
wait_for "the CUPS queue to finish" sh -c "lpstat -o $QUEUE 2>/dev/null | grep -q . && exit 1 || exit 0"
cups_jobs=$(jobs_in "$PRINTER_DIR") lan_jobs=$(jobs_in "$LAN_DIR") desktop_calls=$(grep -c '^invoke: print_thermal ' "$WORK/app.out")
[ "$cups_jobs" -eq 1 ] && [ "$lan_jobs" -eq 1 ] && [ "$desktop_calls" -eq 2 ] && pass "one job at each printer, two desktop print calls" \
  || fail "jobs: CUPS $cups_jobs, network $lan_jobs; $desktop_calls desktop print calls"
echo "reception receipt: all checks passed"
