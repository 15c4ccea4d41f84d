# The desktop portal's save dialog, which sandboxed installs always get: the program asks the real
# xdg-desktop-portal, on a private session bus, and every press must have it offer NOMER_C.JPG, whatever name was
# typed before. Behind the portal: a stand-in (fake_file_chooser.py) that answers as a user who typed a name and
# tells the name it was asked to offer; then, where it is installed, GTK's backend (xdg-desktop-portal-gtk) with
# its real dialog, typed into, the names it was asked to offer read from the bus.
source "$(dirname "$0")/lib.sh"

portal=
for candidate in /usr/libexec/xdg-desktop-portal /usr/lib/xdg-desktop-portal; do
  [ -x "$candidate" ] && portal=$candidate && break
done
[ -n "$portal" ] || { echo "SKIP: xdg-desktop-portal is not installed"; exit 77; }
compgen -G '/usr/lib/*/qt6/plugins/platformthemes/libqxdgdesktopportal.so' >/dev/null ||
  compgen -G '/usr/lib/qt6/plugins/platformthemes/libqxdgdesktopportal.so' >/dev/null ||
  { echo "SKIP: Qt's desktop portal theme (qt6-xdgdesktopportal-platformtheme) is not installed"; exit 77; }
# Debian's own Python, which has its D-Bus and GLib bindings, whatever python3 comes first on PATH.
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "SKIP: python3-dbus or python3-gi is missing"; exit 77; }

# A bus of our own that starts nothing by itself: the portal finds only the backend started here, never one
# of this machine's.
mkdir "$SCRATCH/services"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
cat >"$SCRATCH/bus.conf" <<EOF
<busconfig>
  <type>session</type>
  <listen>$DBUS_SESSION_BUS_ADDRESS</listen>
  <servicedir>$SCRATCH/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/><allow receive_sender="*"/><allow eavesdrop="true"/><allow own="*"/>
  </policy>
</busconfig>
EOF
start_xvfb 1280 1024
name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | contains 'boolean true'
}

# The portal picks its backend by the desktop's name: from the desktop's portals.conf (1.18 and later), or
# from the UseIn line of the backends' descriptions (1.16), read here from our folder alone. GTK's settings and
# recent files go to the scratch folder too.
export XDG_CURRENT_DESKTOP=nomertest XDG_DESKTOP_PORTAL_DIR=$SCRATCH/portals XDG_CONFIG_HOME=$SCRATCH/config
export XDG_DATA_HOME=$SCRATCH/data XDG_CACHE_HOME=$SCRATCH/cache GSETTINGS_BACKEND=memory
mkdir -p "$XDG_DESKTOP_PORTAL_DIR" "$XDG_CONFIG_HOME/xdg-desktop-portal"
printf '[preferred]\ndefault=nomertest\n' >"$XDG_CONFIG_HOME/xdg-desktop-portal/nomertest-portals.conf"

# with_backend NAME BUS_NAME COMMAND...: a bus, the file chooser COMMAND owning BUS_NAME on it, the portal in
# front of it and the program, each started afresh. Sets BACKEND_PID.
with_backend() {
  stop_program
  stop_helpers || true # a backend ends by itself once its bus has gone
  rm -f "$XDG_RUNTIME_DIR/bus"
  start_helper dbus.log dbus-daemon --nofork --config-file="$SCRATCH/bus.conf"
  wait_until 10 test -S "$XDG_RUNTIME_DIR/bus" || fail "the session bus did not start: $(cat "$SCRATCH/dbus.log")"
  printf '[portal]\nDBusName=%s\nInterfaces=org.freedesktop.impl.portal.FileChooser;\nUseIn=nomertest\n' "$2" \
    >"$XDG_DESKTOP_PORTAL_DIR/nomertest.portal"
  start_helper "$1.log" "${@:3}"
  BACKEND_PID=${HELPER_PIDS[-1]}
  wait_until 10 name_owned "$2" || fail "$1: the backend did not start: $(cat "$SCRATCH/$1.log")"
  start_helper portal.log "$portal" --verbose
  wait_until 10 name_owned org.freedesktop.portal.Desktop || fail "xdg-desktop-portal did not start: $(cat "$SCRATCH/portal.log")"
}

# presses BACKEND OFFERED ANSWER NAME...: a press of the second button for each NAME, answered with it by
# ANSWER NAME (as the user would); OFFERED prints the names the dialog was asked to offer, a line a request.
presses() {
  local backend=$1 offered=$2 answer=$3 name press_number=0
  shift 3
  start_program QT_QPA_PLATFORMTHEME=xdgdesktopportal
  for name in "$@"; do
    press_number=$((press_number + 1))
    click "$BUTTON2_X" "$BUTTON2_Y"
    asked() { [ "$("$offered" | grep -c .)" -ge "$press_number" ]; }
    wait_until 10 asked || fail "$backend, press $press_number: no portal request (windows: $(program_windows | tr '\n' ' ')): $(tail -n 5 "$SCRATCH/portal.log")"
    "$answer" "$name"
    wait_for_file "$SCRATCH/work/$name" || fail "$backend, press $press_number: $name, answered, was not saved"
    asked_to_offer=$("$offered" | sed -n "${press_number}p")
    [ "$asked_to_offer" = NOMER_C.JPG ] ||
      fail "$backend, press $press_number: the dialog was asked to offer \"$asked_to_offer\", not NOMER_C.JPG"
    pass "$backend, press $press_number: the portal's dialog offered NOMER_C.JPG, and $name, answered, was saved"
  done
}

# The stand-in answers each request itself, as a user who typed TYPED.JPG, then AGAIN.JPG.
stand_in=org.freedesktop.impl.portal.desktop.nomertest
with_backend stand-in "$stand_in" /usr/bin/python3 "$E2E_DIR/fake_file_chooser.py" "$stand_in" "$SCRATCH/work" \
  TYPED.JPG AGAIN.JPG
stand_in_offered() { cat "$SCRATCH/stand-in.log"; }
answered_by_itself() { :; }
presses stand-in stand_in_offered answered_by_itself TYPED.JPG AGAIN.JPG

gtk_backend=
for candidate in /usr/libexec/xdg-desktop-portal-gtk /usr/lib/xdg-desktop-portal-gtk; do
  [ -x "$candidate" ] && gtk_backend=$candidate && break
done
[ -n "$gtk_backend" ] || { echo "not run: GTK's backend (xdg-desktop-portal-gtk is not installed)"; exit 0; }
with_backend gtk org.freedesktop.impl.portal.desktop.gtk "$gtk_backend"
# The requests the portal sends its backend, read as they cross the bus.
start_helper monitor.log dbus-monitor --session "type='method_call',interface='org.freedesktop.impl.portal.FileChooser'"
monitor_listening() { [ -f "$SCRATCH/monitor.log" ] && contains 'member=NameAcquired' <"$SCRATCH/monitor.log"; }
wait_until 10 monitor_listening || fail "dbus-monitor did not start: $(cat "$SCRATCH/monitor.log")"
gtk_offered() {
  awk '/string "current_name"/ { getline; sub(/^[^"]*"/, ""); sub(/"[^"]*$/, ""); print }' "$SCRATCH/monitor.log"
}
# typed_into_gtk NAME: NAME's full path typed into GTK's dialog once it has the focus, then Enter.
typed_into_gtk() {
  wait_until 10 gtk_dialog_shown || fail "gtk: no dialog appeared"
  wait_until 5 xdotool windowfocus --sync "$DIALOG" || fail "gtk: the dialog takes no focus"
  xdotool key ctrl+a
  xdotool type --delay 30 "$SCRATCH/work/$1"
  close_dialog Return
}
gtk_dialog_shown() {
  DIALOG=$(xdotool search --onlyvisible --pid "$BACKEND_PID" 2>/dev/null | tail -n 1)
  [ -n "$DIALOG" ]
}
presses gtk gtk_offered typed_into_gtk TYPED_IN_GTK.JPG AGAIN_IN_GTK.JPG
