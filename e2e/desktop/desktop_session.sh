# shellcheck shell=bash
# The desktop program's own session for the desktop end-to-end scripts: a home of its own under
# the script's work folder, a virtual display and a session bus. Source it after defining
# `wait_for WHAT COMMAND…`; the caller's clean-up kills $XVFB_PID and $DBUS_PID.

# The verdict lines of every desktop check; `fail` ends the check.
fail() { echo "FAIL - $*"; exit 1; }
pass() { echo "ok   - $*"; }

# poll_until SECONDS WHAT COMMAND…: polls until COMMAND succeeds; the bound only keeps a broken run
# from hanging.
poll_until() {
  local deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@" 2>/dev/null; do
    [ "$SECONDS" -ge "$deadline" ] && fail "gave up waiting for $what"
    sleep 0.2
  done
}

# desktop_home WORK: HOME and the XDG folders under WORK, so nothing of the user's session (its
# settings, its display, its bus) leaks into the run.
desktop_home() {
  export HOME="$1/home" XDG_RUNTIME_DIR="$1/runtime"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$HOME" && mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS TULPOR_DESKTOP_START_PATH TULPOR_DESKTOP_CONSOLE_LOG
  export GDK_BACKEND=x11 NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1
}

# desktop_display WORK: Xvfb on a free display number and a session bus; exports DISPLAY and
# DBUS_SESSION_BUS_ADDRESS, sets XVFB_PID and DBUS_PID.
desktop_display() {
  exec 3>"$1/display"
  Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -auth /dev/null >"$1/xvfb.out" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  wait_for "Xvfb" test -s "$1/display"
  export DISPLAY=":$(head -n1 "$1/display")"
  dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 \
    4>"$1/bus.address" 5>"$1/bus.pid"
  DBUS_PID=$(cat "$1/bus.pid")
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$1/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}
