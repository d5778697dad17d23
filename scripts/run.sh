#!/usr/bin/env bash
# `make run`: starts the clinic server on its SQLite store and opens the desktop window. Without a
# display it keeps the server in the foreground and prints the address for a browser.
set -euo pipefail
build_dir=${1:-build}
bin="$build_dir/bin"
port=${TULPOR_PORT:-4000}

log=$(mktemp -t tulpor-server.XXXXXX)
# --demo: on a new data folder the demo clinic and its accounts are made and their passwords shown
# once (kept in <data-dir>/demo-accounts.json); later starts change nothing.
"$bin/tulpor-server" --port "$port" --demo ${TULPOR_SERVER_ARGS:-} > >(tee "$log") &
server=$!
cleanup() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$log"; }
trap cleanup EXIT INT TERM

# Wait for the listening line (or an early exit, e.g. a busy port).
for _ in $(seq 1 100); do
  if grep -q 'listening on' "$log"; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run: the server did not start (is port $port taken? set TULPOR_PORT)" >&2
    exit 1
  fi
  sleep 0.1
done
address=$(grep -o 'http://[^ ]*' "$log" | head -n1)

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: opening the desktop window (close it to stop the server)"
  "$bin/tulpor-desktop" || true
else
  echo "run: no display — open $address in a browser. Ctrl-C stops the server."
  wait "$server"
fi
