#!/usr/bin/env bash
# Printing against a real CUPS daemon: a private cupsd on a free loopback port with its own
# configuration folder, raw queues whose device is a fake network printer (fake_printer.py)
# that keeps every job's bytes. Checks tulpor-print and a long-running listing process.
# Usage: cups_test.sh <bin dir> <source dir of this script>
set -euo pipefail
bin=${1:?bin dir}
here=${2:?script dir}
print=$bin/tulpor-print
probe=$bin/printer_list_probe

work=$(mktemp -d /tmp/tulpor-cups.XXXXXX)
probe_pid=""
# shellcheck source=private_cups.sh
. "$here/private_cups.sh"
cleanup() {
  local status=$?
  exec 3>&- 2>/dev/null || true
  [ -n "$probe_pid" ] && { kill "$probe_pid" 2>/dev/null || true; wait "$probe_pid" 2>/dev/null || true; }
  [ "$status" -ne 0 ] && { echo "--- cupsd error_log (last lines)"; private_cups_log || true; }
  private_cups_stop
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {
  local what=$1; shift
  private_cups_wait "$what" "$@" || fail "gave up waiting for $what"
}
add_queue() { private_cups_add_queue "$1" || fail "lpadmin -p $1"; }

private_cups_start "$work/cups" || fail "the private CUPS did not start"

# Added in an order that is not the scheduler's.
for q in Zeta_58 Kassa_80 alpha Bravo; do add_queue "$q"; done

# --- list: the queues in the order CUPS gives them.
"$print" list >"$work/list" || fail "tulpor-print list"
lpstat -v | sed -n 's/^device for \(.*\): .*$/\1/p' >"$work/expected-list"
[ -s "$work/expected-list" ] || fail "lpstat -v listed nothing"
diff -u "$work/expected-list" "$work/list" || fail "list differs from the scheduler's order"
echo "ok list: $(tr '\n' ' ' <"$work/list")"

# --- send: exactly the rendered bytes, in one job.
cat >"$work/receipt.json" <<'JSON'
{"header":"KLINIKA","title":"TO'LOV CHEKI",
 "lines":[{"text":"Bemor: Oʻgʻiljon","align":"center"}],
 "items":[{"name":"Konsultatsiya","qty":1,"amount":150000},{"name":"Tahlil","qty":2,"amount":80000}],
 "total_uzs":230000,"paid_uzs":200000,"debt_uzs":30000,"footer":"Rahmat!"}
JSON
"$print" render --paper 80mm "$work/receipt.json" >"$work/expected.bin"
# The queue holds the job (disabled, still accepting) so its name can be read; then it prints.
cupsdisable Kassa_80
before_ms=$(date +%s%3N)
"$print" send --printer Kassa_80 --paper 80mm "$work/receipt.json" 2>"$work/err" ||
  fail "send: $(cat "$work/err")"
after_ms=$(date +%s%3N)
# lpq's File column is the job's name: the time of sending in milliseconds since 1970.
job_name=$(lpq -P Kassa_80 | awk '$3 == "1" {print $4}')
[[ "$job_name" =~ ^[0-9]{13}$ ]] && [ "$job_name" -ge "$before_ms" ] && [ "$job_name" -le "$after_ms" ] ||
  fail "job name '$job_name' is not the sending time in ms ($before_ms..$after_ms): $(lpq -P Kassa_80)"
cupsenable Kassa_80
wait_for "the job at the printer" test -f "$PRINTER_DIR/job-1.bin"
cmp "$work/expected.bin" "$PRINTER_DIR/job-1.bin" || fail "the printer received other bytes"
echo "ok send: $(wc -c <"$work/expected.bin") bytes in one job named $job_name"

# --- standard input renders the same; a broken document fails before anything is sent.
"$print" render --paper 80mm - <"$work/receipt.json" | cmp - "$work/expected.bin" ||
  fail "render from standard input differs"
echo '{"items":[{"qty":2}]}' >"$work/broken.json"
if "$print" send --printer Kassa_80 --paper 80mm "$work/broken.json" 2>"$work/err"; then
  fail "a document without an item name was sent"
fi
[ "$(cat "$work/err")" = "Buyruq print_thermal uchun argument noto'g'ri: content.items[0].name (string kutilgan)" ] ||
  fail "broken document: $(cat "$work/err")"
echo "ok broken document refused: $(cat "$work/err")"

# --- a name differing only in case is not the queue (CUPS itself would accept it).
if "$print" send --printer kassa_80 --paper 80mm "$work/receipt.json" 2>"$work/err"; then
  fail "send to kassa_80 succeeded"
fi
[ "$(cat "$work/err")" = "Printer topilmadi: kassa_80" ] || fail "case: $(cat "$work/err")"
echo "ok case: $(cat "$work/err")"

# --- a queue that refuses jobs.
cupsreject Bravo
if "$print" send --printer Bravo --paper 58mm "$work/receipt.json" 2>"$work/err"; then
  fail "send to a rejecting queue succeeded"
fi
grep -q '^Chop etishda xato: cupsCreateJob failed' "$work/err" || fail "reject: $(cat "$work/err")"
echo "ok reject: $(cat "$work/err")"

# --- a queue added while one process runs appears in its next listing.
mkfifo "$work/probe-in"
"$probe" <"$work/probe-in" >"$work/probe-out" &
probe_pid=$!
exec 3>"$work/probe-in"
echo >&3
wait_for "the first listing" sh -c "grep -c '^\.$' '$work/probe-out' | grep -qx 1"
add_queue Added_Later
echo >&3
wait_for "the second listing" sh -c "grep -c '^\.$' '$work/probe-out' | grep -qx 2"
awk 'n==0 && $0=="." {n=1; next} n==0' "$work/probe-out" >"$work/first"
awk 'n==1 && $0=="." {n=2; next} $0=="." {n=1; next} n==1' "$work/probe-out" >"$work/second"
grep -qx Added_Later "$work/first" && fail "Added_Later listed before it was added"
grep -qx Added_Later "$work/second" || fail "Added_Later missing from the next listing"
lpstat -v | sed -n 's/^device for \(.*\): .*$/\1/p' | diff -u - "$work/second" ||
  fail "second listing differs from the scheduler's"
echo "ok added queue appears in the next listing"

# Nothing else reached the printer.
[ "$(ls "$PRINTER_DIR" | grep -c '^job-')" -eq 1 ] || fail "more than one job reached the printer"
echo "printing against CUPS: all ok"
