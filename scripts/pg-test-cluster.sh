#!/usr/bin/env bash
# A private, throwaway PostgreSQL cluster for the test suites: initdb and pg_ctl of the Debian
# packages, its data in a fresh temporary folder, listening on a free loopback port only (no system
# service, no Unix socket outside its folder), fsync off. The superuser "tulpor" signs in with a
# password generated here.
#
#   scripts/pg-test-cluster.sh start STATE_DIR   starts a cluster; prints its URL (also in STATE_DIR/url)
#   scripts/pg-test-cluster.sh stop STATE_DIR    stops it and removes its data
#   scripts/pg-test-cluster.sh url STATE_DIR     prints the URL of the running cluster
#
# STATE_DIR is the caller's: it holds url (owner-only), pgdata (the data folder's path) and log.
# A second start on the same STATE_DIR stops the cluster left there first (a run that was killed).
# Text sorts in byte order (collation C) as on SQLite; letters are classified as UTF-8.
# PostgreSQL refuses to run as root: a root caller runs the cluster as TULPOR_PG_USER (default
# nobody), which owns the data folder.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop|url STATE_DIR" >&2
  exit 2
}
(($# == 2)) || usage
command=$1
state=$2

pg_bin() {
  local dir
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [[ -x "$dir/initdb" && -x "$dir/pg_ctl" ]]; then
      echo "$dir"
      return
    fi
  done
  echo "pg-test-cluster: no initdb/pg_ctl under /usr/lib/postgresql/*/bin (scripts/setup.sh installs the postgresql package)" >&2
  exit 1
}

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u "${TULPOR_PG_USER:-nobody}" -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  [[ -f "$state/pgdata" ]] || return 0
  local data
  data=$(<"$state/pgdata")
  if [[ -f "$data/db/postmaster.pid" ]]; then
    as_owner "$(pg_bin)/pg_ctl" stop -D "$data/db" -m immediate -w -t 30 >/dev/null 2>&1 || true
  fi
  # Only a folder this script made (its name says so) is removed.
  [[ "$(basename "$data")" == tulpor-pg-* ]] && rm -rf "$data"
  rm -f "$state/pgdata" "$state/url"
}

free_port() {
  python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

start_cluster() {
  local bin data password port attempt
  bin=$(pg_bin)
  mkdir -p "$state"
  stop_cluster
  data=$(mktemp -d "${TMPDIR:-/tmp}/tulpor-pg-XXXXXXXX")
  echo "$data" >"$state/pgdata"
  password=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
  if [[ $(id -u) -eq 0 ]]; then
    chown "${TULPOR_PG_USER:-nobody}:" "$data"
  fi
  chmod 700 "$data"
  # The password file lives in the data folder only while initdb reads it.
  (umask 077 && echo "$password" >"$data/pwfile")
  [[ $(id -u) -ne 0 ]] || chown "${TULPOR_PG_USER:-nobody}:" "$data/pwfile"
  as_owner "$bin/initdb" -D "$data/db" -U tulpor --pwfile="$data/pwfile" -A scram-sha-256 \
    -E UTF8 --lc-collate=C --lc-ctype=C.UTF-8 --no-sync >"$state/log" 2>&1 ||
    { cat "$state/log" >&2; exit 1; }
  rm -f "$data/pwfile"
  cat >>"$data/db/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$data'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 300
shared_buffers = 64MB
log_min_messages = warning
log_min_error_statement = panic
EOF
  # Loopback only: host 127.0.0.1 with the password; nothing else is accepted.
  cat >"$data/db/pg_hba.conf" <<EOF
local all all scram-sha-256
host all all 127.0.0.1/32 scram-sha-256
EOF
  for attempt in 1 2 3 4 5; do
    port=$(free_port)
    if as_owner "$bin/pg_ctl" start -D "$data/db" -w -t 60 -o "-p $port" \
      -l "$data/server.log" >>"$state/log" 2>&1; then
      (umask 077 && echo "postgresql://tulpor:$password@127.0.0.1:$port/postgres" >"$state/url")
      cat "$state/url"
      return 0
    fi
    # Another program took the port between the choice and the start: another port.
    grep -q "could not bind" "$data/server.log" 2>/dev/null || break
  done
  echo "pg-test-cluster: the cluster did not start:" >&2
  cat "$state/log" "$data/server.log" >&2 2>/dev/null || true
  stop_cluster
  exit 1
}

case "$command" in
  start) start_cluster ;;
  stop) stop_cluster ;;
  url)
    [[ -f "$state/url" ]] || { echo "pg-test-cluster: no cluster in $state" >&2; exit 1; }
    cat "$state/url"
    ;;
  *) usage ;;
esac
