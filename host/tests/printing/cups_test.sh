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
chmod 755 "$work"
pids=()
cleanup() {
  local status=$?
  exec 3>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$status" -ne 0 ] && [ -f "$work/log/error_log" ]; then
    echo "--- cupsd error_log (last lines)"; tail -n 30 "$work/log/error_log"
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT INT TERM

fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits for a condition; the bound only keeps a broken run from hanging, it asserts no timing.
wait_for() {
  local what=$1; shift
  for _ in $(seq 1 600); do "$@" && return 0; sleep 0.1; done
  fail "gave up waiting for $what"
}

# The fake printer.
mkdir -p "$work/printer"
python3 "$here/fake_printer.py" "$work/printer" &
pids+=($!)
wait_for "the fake printer" test -f "$work/printer/port"
printer_port=$(cat "$work/printer/port")

# A private cupsd.
cups_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$work"/{conf,spool,tmp,state,cache,log}
if [ "$(id -u)" -eq 0 ]; then
  run_as="User lp
Group lp
SystemGroup root"
  chown lp:lp "$work/tmp" "$work/cache"
else
  run_as="SystemGroup $(id -gn)"
fi
cat >"$work/conf/cups-files.conf" <<CONF
$run_as
ServerRoot $work/conf
RequestRoot $work/spool
TempDir $work/tmp
StateDir $work/state
CacheDir $work/cache
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
FileDevice No
Printcap $work/printcap
CONF
cat >"$work/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$cups_port
LogLevel info
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow from 127.0.0.1
  </Limit>
</Policy>
CONF
/usr/sbin/cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" &
cupsd_pid=$!
pids+=("$cupsd_pid")
export CUPS_SERVER=127.0.0.1:$cups_port
unset CUPS_USER LPDEST PRINTER
cupsd_up() {
  kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd ended"
  lpstat -r 2>/dev/null | grep -q "is running"
}
wait_for "cupsd" cupsd_up

add_queue() {
  lpadmin -p "$1" -E -v "socket://127.0.0.1:$printer_port" -m raw 2>/dev/null ||
    fail "lpadmin -p $1"
}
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
"$print" send --printer Kassa_80 --paper 80mm "$work/receipt.json" 2>"$work/err" ||
  fail "send: $(cat "$work/err")"
wait_for "the job at the printer" test -f "$work/printer/job-1.bin"
cmp "$work/expected.bin" "$work/printer/job-1.bin" || fail "the printer received other bytes"
echo "ok send: $(wc -c <"$work/expected.bin") bytes in one job"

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
pids+=($!)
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
[ "$(ls "$work/printer" | grep -c '^job-')" -eq 1 ] || fail "more than one job reached the printer"
echo "printing against CUPS: all ok"
