# X servers and what runs beside the program on them: a private Xvfb, a window manager, a compositor.
# Needs SCRATCH (a scratch folder) and tests/support/checks.sh.

ROOT_WINDOW=
HELPER_PIDS=() # servers beside the program: a window manager, a compositor

# start_xvfb WIDTH HEIGHT [XVFB_ARGUMENT...]: a server of our own on a free display number, answering before this
# returns, with one more for each call (stop_xvfb stops them all); the arguments can add screens.
# Each server writes its number into a file of its own: a file shared with an earlier server could still hold
# that server's number when it is read. -noreset: by default the server resets when its last client leaves,
# and a client connecting meanwhile (the program, a window manager started after server_answers) is refused.
XVFB_PIDS=()
start_xvfb() {
  local display_file
  display_file=$(mktemp "$SCRATCH/display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" "${@:3}" -nolisten tcp -noreset 3>"$display_file" >"$display_file.log" 2>&1 &
  XVFB_PIDS+=($!)
  wait_until 10 test -s "$display_file" || fail "Xvfb did not start: $(cat "$display_file.log")"
  export DISPLAY=:$(cat "$display_file")
  wait_until 10 server_answers || fail "Xvfb on $DISPLAY does not answer: $(cat "$display_file.log")"
  ROOT_WINDOW=$(xwininfo -root | awk '/Window id:/ {print $4}')
}
server_answers() { xdpyinfo >/dev/null 2>&1; }

stop_xvfb() {
  stop_processes "${XVFB_PIDS[@]}"
  XVFB_PIDS=()
}

# start_helper LOG COMMAND...: a server the program runs beside (a window manager, a compositor), its output
# in $SCRATCH/LOG; stopped before the X server.
start_helper() {
  local log=$1
  shift
  "$@" >"$SCRATCH/$log" 2>&1 &
  HELPER_PIDS+=($!)
}

stop_helpers() {
  stop_processes "${HELPER_PIDS[@]}"
  HELPER_PIDS=()
}

# start_openbox: the window manager on the current display, managing windows before this returns.
start_openbox() {
  start_helper openbox.log openbox --sm-disable
  wait_until 10 window_manager_running || fail "openbox did not start: $(cat "$SCRATCH/openbox.log")"
}
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | contains 'window id'; }

# start_session_bus: a private D-Bus session bus, as a desktop session has (the desktops' window managers and
# the accessibility bus need one), listening before this returns.
start_session_bus() {
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
  start_helper dbus.log dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS"
  wait_until 10 test -S "$XDG_RUNTIME_DIR/bus" || fail "the session bus did not start: $(cat "$SCRATCH/dbus.log")"
}

# start_desktop_window_manager mutter|kwin: GNOME's or KDE's window manager on the current display, replacing
# any other, managing windows before this returns; they start far slower than openbox.
start_desktop_window_manager() {
  case $1 in
  mutter) start_helper mutter.log mutter --x11 --replace --sm-disable ;;
  kwin) start_helper kwin.log kwin_x11 --replace ;;
  esac
  wait_until 60 window_manager_running || fail "$1 did not start: $(cat "$SCRATCH/$1.log")"
}
