# Sourced by the printing tests: a fake network thermal printer and a private cupsd.
#   private_cups_start DIR   starts both under DIR; sets PRINTER_DIR (job-N.bin files), exports
#                            CUPS_SERVER, appends the process ids to PRIVATE_CUPS_PIDS
#   private_cups_add_queue NAME   a raw queue whose device is the fake printer, accepting jobs
#   private_cups_stop        ends the processes started here (also when a test failed)
#   private_cups_log         the last lines of cupsd's error log
PRIVATE_CUPS_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PRIVATE_CUPS_PIDS=()

# Polls a condition; the bound only keeps a broken run from hanging, it asserts no timing.
private_cups_wait() {
  local what=$1; shift
  for _ in $(seq 1 600); do "$@" && return 0; sleep 0.1; done
  echo "gave up waiting for $what" >&2
  return 1
}

private_cups_start() {
  local dir=$1
  PRIVATE_CUPS_DIR=$dir
  mkdir -p "$dir"/{printer,conf,spool,tmp,state,cache,log}
  # The scheduler and its backends (user lp) must reach the folder.
  chmod 755 "$dir" "$(dirname "$dir")"
  PRINTER_DIR=$dir/printer
  python3 "$PRIVATE_CUPS_HERE/fake_printer.py" "$PRINTER_DIR" &
  PRIVATE_CUPS_PIDS+=($!)
  private_cups_wait "the fake printer" test -f "$PRINTER_DIR/port" || return 1
  PRIVATE_PRINTER_PORT=$(cat "$PRINTER_DIR/port")

  local port run_as
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  if [ "$(id -u)" -eq 0 ]; then
    # Filters and backends run as lp; the scheduler's own folders must be theirs to use.
    run_as=$'User lp\nGroup lp\nSystemGroup root'
    chown lp:lp "$dir/tmp" "$dir/cache"
  else
    run_as="SystemGroup $(id -gn)"
  fi
  cat >"$dir/conf/cups-files.conf" <<CONF
$run_as
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/tmp
StateDir $dir/state
CacheDir $dir/cache
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice No
Printcap $dir/printcap
CONF
  cat >"$dir/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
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
  /usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" &
  PRIVATE_CUPSD_PID=$!
  PRIVATE_CUPS_PIDS+=("$PRIVATE_CUPSD_PID")
  export CUPS_SERVER=127.0.0.1:$port
  unset CUPS_USER LPDEST PRINTER
  private_cups_wait "cupsd" private_cups_up
}

private_cups_up() {
  kill -0 "$PRIVATE_CUPSD_PID" 2>/dev/null || { echo "cupsd ended" >&2; return 2; }
  lpstat -r 2>/dev/null | grep -q "is running"
}

private_cups_add_queue() {
  lpadmin -p "$1" -E -v "socket://127.0.0.1:$PRIVATE_PRINTER_PORT" -m raw 2>/dev/null
}

private_cups_stop() {
  local pid
  for pid in "${PRIVATE_CUPS_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PRIVATE_CUPS_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  PRIVATE_CUPS_PIDS=()
}

private_cups_log() {
  [ -f "$PRIVATE_CUPS_DIR/log/error_log" ] && tail -n 30 "$PRIVATE_CUPS_DIR/log/error_log"
}
