# The desktop portal's save dialog, which sandboxed installs always get: the program asks the real
# xdg-desktop-portal, on a private session bus, and every press must have it offer NOMER_C.JPG, whatever name was
# typed before. The backend behind the portal is a stand-in (fake_file_chooser.py) that answers as a user who
# typed a name, and tells the name it was asked to offer.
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

start_xvfb 1280 1024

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
start_helper dbus.log dbus-daemon --nofork --config-file="$SCRATCH/bus.conf"
wait_until 10 test -S "$XDG_RUNTIME_DIR/bus" || fail "the session bus did not start: $(cat "$SCRATCH/dbus.log")"
name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | contains 'boolean true'
}

# The portal picks its backend by the desktop's name: from the desktop's portals.conf (1.18 and later), or
# from the UseIn line of the backends' descriptions (1.16), read here from our folder alone.
backend=org.freedesktop.impl.portal.desktop.nomertest
export XDG_CURRENT_DESKTOP=nomertest XDG_DESKTOP_PORTAL_DIR=$SCRATCH/portals XDG_CONFIG_HOME=$SCRATCH/config
mkdir -p "$XDG_DESKTOP_PORTAL_DIR" "$XDG_CONFIG_HOME/xdg-desktop-portal"
printf '[portal]\nDBusName=%s\nInterfaces=org.freedesktop.impl.portal.FileChooser;\nUseIn=nomertest\n' "$backend" \
  >"$XDG_DESKTOP_PORTAL_DIR/nomertest.portal"
printf '[preferred]\ndefault=nomertest\n' >"$XDG_CONFIG_HOME/xdg-desktop-portal/nomertest-portals.conf"

# Two presses, each answered as if the user typed another name.
start_helper chooser.log /usr/bin/python3 "$E2E_DIR/fake_file_chooser.py" "$backend" "$SCRATCH/work" TYPED.JPG AGAIN.JPG
wait_until 10 name_owned "$backend" || fail "the stand-in backend did not start: $(cat "$SCRATCH/chooser.log")"
start_helper portal.log "$portal" --verbose
wait_until 10 name_owned org.freedesktop.portal.Desktop || fail "xdg-desktop-portal did not start: $(cat "$SCRATCH/portal.log")"

start_program QT_QPA_PLATFORMTHEME=xdgdesktopportal
requests() { grep -c . "$SCRATCH/chooser.log" || true; }
for name in TYPED.JPG AGAIN.JPG; do
  press_number=$(($(requests) + 1))
  click "$BUTTON2_X" "$BUTTON2_Y"
  asked() { [ "$(requests)" -ge "$press_number" ]; }
  wait_until 10 asked || fail "press $press_number reached no portal request (windows: $(program_windows | tr '\n' ' ')): $(tail -n 5 "$SCRATCH/portal.log")"
  wait_for_file "$SCRATCH/work/$name" || fail "press $press_number: the name the portal answered, $name, was not saved"
  offered=$(sed -n "${press_number}p" "$SCRATCH/chooser.log")
  [ "$offered" = NOMER_C.JPG ] || fail "press $press_number: the portal's dialog was asked to offer \"$offered\", not NOMER_C.JPG"
  pass "press $press_number: the portal's dialog offered NOMER_C.JPG, and $name it answered was saved"
done
