# Under Wayland: the program on Qt's Wayland platform in weston, nested in an Xvfb that shows the compositor's
# screen. Wayland clients can't place themselves: the compositor picks the position, so the window is found
# on screen by its blue picture. Keys typed on the Xvfb reach the focused Wayland window.
source "$(dirname "$0")/lib.sh"
source "$E2E_DIR/wayland_client.sh"

start_xvfb 1280 1024
cat >"$SCRATCH/weston.ini" <<'INI'
[core]
idle-time=0

[shell]
animation=none
close-animation=none
startup-animation=none
focus-animation=none
locking=false
# No panel: its clock would change the screen while the test compares screenshots.
panel-position=none
INI
start_helper weston.log weston --backend=x11-backend.so --use-pixman --socket=nomer-e2e \
  --config="$SCRATCH/weston.ini" --width=1280 --height=1024
wait_until 10 test -S "$XDG_RUNTIME_DIR/nomer-e2e" || fail "weston did not start: $(cat "$SCRATCH/weston.log")"

start_wayland_program nomer-e2e
# picture_is REFERENCE: the picture on screen shows exactly the reference.
picture_is() {
  screen_shot "$SCRATCH/screen.png"
  convert "$SCRATCH/screen.png" -crop "${PICTURE_WIDTH}x$PICTURE_HEIGHT+$picture_x+$picture_y" +repage "$SCRATCH/picture.png"
  same_pixels "$SCRATCH/picture.png" "$1"
}
"$RENDER_NUMBER" "$SCRATCH/blank.ppm" -
wait_until 5 picture_is "$SCRATCH/blank.ppm" || fail "the picture is not plain blue before any press"
pass "the blank picture appears at $picture_x,$picture_y, placed by the compositor"

serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial"
press Return # the focus starts on the first button
wait_until 5 picture_is "$SCRATCH/number.ppm" || fail "the first button did not draw $serial"
pass "the first button draws $serial"

# open_dialog KEY: presses KEY and waits for a new window; sets DIALOG_BOX to where the screen changed.
open_dialog() {
  screen_shot "$SCRATCH/before.png"
  press "$1"
  dialog_on_screen() {
    screen_shot "$SCRATCH/screen.png"
    DIALOG_BOX=$(changed_box "$SCRATCH/before.png" "$SCRATCH/screen.png")
    # Changes reaching beyond the main window (its caption, focus and buttons change too, within it).
    local width height x y
    IFS=x+ read -r width height x y <<<"$DIALOG_BOX"
    [ -n "$y" ] || return 1
    [ "$((x + width))" -gt $((picture_x + 400)) ] || [ "$((y + height))" -gt $((picture_y + 170)) ]
  }
  wait_until 10 dialog_on_screen || fail "no dialog appeared after $1"
}
press Tab
open_dialog Return
pass "Tab, then Return opens the save dialog ($DIALOG_BOX)"

xdotool key ctrl+a
xdotool type --delay 30 NOMER
press Return
reference_jpeg "$SCRATCH/number.ppm" "$SCRATCH/reference.jpg"
wait_for_file "$SCRATCH/work/NOMER.jpg" || fail "no NOMER.jpg after saving: $(ls -A "$SCRATCH/work")"
cmp "$SCRATCH/work/NOMER.jpg" "$SCRATCH/reference.jpg" || fail "the saved file is not the reference encoding"
pass "the save dialog saved NOMER.jpg, equal to the reference"

# An error: the error box appears, as a toplevel whose parent is the main window. The name leads into a folder
# that does not exist through a link, so nothing typed holds a slash: a slash opens the name completer's popup,
# and Qt 6.8 on weston loses the keys typed while that popup takes and gives back the keyboard.
ln -s "$SCRATCH/missing/NOMER.jpg" "$SCRATCH/work/broken.jpg"
open_dialog Return
xdotool key ctrl+a
xdotool type --delay 30 broken.jpg
screen_shot "$SCRATCH/before.png"
press Return
# toplevel_parents: "TITLE<tab>PARENT TITLE" for each toplevel the program titled, from its Wayland log.
toplevel_parents() {
  wayland_log | sed -n 's/.* -> xdg_toplevel@\([0-9]*\)\.\(set_parent\|set_title\)(\(.*\))$/\1 \2 \3/p' |
    awk '$2 == "set_parent" { parent[$1] = $3; next }
         { title = substr($0, index($0, $3)); titles["xdg_toplevel@" $1] = title
           print title "\t" ((($1 in parent) && (parent[$1] in titles)) ? titles[parent[$1]] : "none"); delete parent[$1] }'
}
error_box_titled() { toplevel_parents | contains '^"nomer"'; }
wait_until 10 error_box_titled || fail "no error box for a name in a folder that does not exist"
# Its error icon, a red disc, is the only red on the screen: pure red in Qt 6.4, (228,30,37) in Qt 6.8.
error_icon_shown() {
  screen_shot "$SCRATCH/screen.png"
  local red size
  for red in 'rgb(255,0,0)' 'rgb(228,30,37)'; do
    DIALOG_BOX=$(convert "$SCRATCH/screen.png" -fill black +opaque "$red" -format '%@' info: 2>/dev/null)
    size=${DIALOG_BOX%%+*}
    [ "${size%x*}" -ge 20 ] && [ "${size#*x}" -ge 20 ] && return 0
  done
  return 1
}
wait_until 10 error_icon_shown || fail "the error box does not appear on screen"
box_parent=$(toplevel_parents | grep '^"nomer"' | tail -n 1 | cut -f 2)
[ "$box_parent" = '"ОПРЕДЕЛЕНИЕ СЕРИЙНОГО НОМЕРА ДИСКА C:\"' ] || fail "the error box is attached to $box_parent"
pass "the error box appears (its icon at $DIALOG_BOX), attached to the window"
# Decorated by Qt like the window: its caption bar above the message holds the program's icon (aqua and navy)
# and the caption "nomer" in dark letters, where a bare box would show the desktop.
IFS=x+ read -r _ _ icon_x icon_y <<<"$DIALOG_BOX"
convert "$SCRATCH/screen.png" -crop "500x35+$((icon_x - 20))+$((icon_y - 40))" +repage "$SCRATCH/caption.png"
pixels_of() { convert "$SCRATCH/caption.png" -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:round(mean*w*h)]' info:; }
dark_pixels=$(convert "$SCRATCH/caption.png" -crop 300x35+100+0 +repage -threshold 40% -negate -format '%[fx:round(mean*w*h)]' info:)
[ "$(pixels_of 'rgb(0,255,255)')" -gt 20 ] && [ "$(pixels_of 'rgb(0,0,128)')" -gt 20 ] ||
  fail "the error box has no caption bar with the program's icon above its message"
[ "$dark_pixels" -gt 50 ] || fail "the error box's caption bar shows no caption ($dark_pixels dark pixels)"
pass "the error box has a caption bar with the program's icon and its caption"
box_closed() { wayland_log | tail -n +"$box_line" | contains -- "-> xdg_toplevel@[0-9]*\.destroy()"; }
box_line=$(grep -n 'set_title("nomer")' "$SCRATCH/program.log" | tail -n 1 | cut -d: -f1)
# The box's surface: its toplevel, made of an xdg_surface, made of a wl_surface, the last of each before its title.
box_toplevel=$(wayland_log | sed -n "1,${box_line}p" |
  sed -n 's/.* -> \(xdg_toplevel@[0-9]*\)\.set_title("nomer")$/\1/p' | tail -n 1)
box_xdg_surface=$(wayland_log | sed -n "1,${box_line}p" |
  sed -n "s/.* -> \(xdg_surface@[0-9]*\)\.get_toplevel(new id $box_toplevel)\$/\1/p" | tail -n 1)
box_surface=$(wayland_log | sed -n "1,${box_line}p" |
  sed -n "s/.*get_xdg_surface(new id $box_xdg_surface, \(wl_surface@[0-9]*\))\$/\1/p" | tail -n 1)
[ -n "$box_surface" ] || fail "the error box's surface is not in the program's Wayland log"
# weston gives the keyboard to the main window first and to the box a moment later: a key sent between goes to
# the window. Return is pressed once the box has the keyboard, as a user sees its focus before typing.
box_has_keyboard() {
  [ "$(wayland_log | sed -n 's/.* wl_keyboard@[0-9]*\.enter([0-9]*, \(wl_surface@[0-9]*\), .*/\1/p' | tail -n 1)" = "$box_surface" ]
}
wait_until 5 box_has_keyboard || fail "the error box did not get the keyboard"
press Return
wait_until 5 box_closed || fail "the error box did not close on Return"

# The window keeps its size whatever is asked of it: its maximise button (drawn by Qt at the caption's right)
# leaves it as it was. Weston's X11 backend moves the pointer by relative motion: line it up first.
xdotool mousemove 1279 1023
xdotool mousemove 0 0
xdotool mousemove $((picture_x + 355)) $((picture_y - 23))
# Once the button's hover has been drawn, only the click changes the screen.
rm -f "$SCRATCH/before.png"
wait_until 5 screen_settled "$SCRATCH/before.png" || fail "the screen does not settle"
geometry_before=$(main_geometry)
[ -n "$geometry_before" ] || fail "the main window's geometry is not in the program's Wayland log"
xdotool click 1
# The compositor may maximise the window for an instant, and the program must then take the size it is given:
# weston disconnects a client that does otherwise ("xdg_surface geometry ... does not match the configured
# maximized state"), which ends it.
geometry_back() { still_connected "the click on maximise" && [ "$(main_geometry)" = "$geometry_before" ]; }
# Qt 6.8 asks the compositor to maximise even a window of fixed size, and weston does for an instant: the
# window asks for its own size back at once. Once the screen is still, at most the button looks otherwise.
rm -f "$SCRATCH/after.png"
wait_until 10 left_as_it_was "$SCRATCH/before.png" "the click on maximise" ||
  fail "maximising changed ${CHANGED:-nothing}, the picture at $(blue_box "$SCRATCH/after.png")"
wait_until 5 geometry_back || fail "the window's geometry is $(main_geometry), not $geometry_before as before"
pass "maximising leaves the window as it is (${geometry_before/ /x} with its frame), still connected"
