# nomer.exe end to end under Wine, on an Xvfb server with openbox: the window, the picture, the keyboard, the
# save dialog and the error box, checked on screen (screenshots, X properties) and from inside Wine (a probe).
# Usage: window.sh TEMPLATE nomer.exe window_probe.exe encode_picture.exe
source "$(dirname "$0")/desktop.sh" "$@"

Serial=1234ABCD
form_at 96

start_desktop
set_drive_c_serial "$Serial"
start_nomer

# The window: caption, client size, placement by the formula with the real outer size, icon.
wait_until 5 test "$(xprop -id "$WINDOW" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//; s/\\\\/\\/g')" = "$FORM_CAPTION" ||
  fail "caption: $(xprop -id "$WINDOW" _NET_WM_NAME)"
pass "caption"
geometry=$(xwininfo -id "$WINDOW")
client=${CLIENT_WIDTH}x$CLIENT_HEIGHT
[ "$(client_size_on_screen)" = "$client" ] || fail "the client area on screen is not $client: $geometry"
probe_is client "$client" || fail "Windows sees a client area of $(probe client)"
IFS=, read -r left top width height <<<"$(probe outer)"
IFS=x read -r screen_width screen_height <<<"$(probe screen)"
[ "$left" -eq $(((screen_width - width) / 2)) ] && [ "$top" -eq $(((screen_height - height - VERTICAL_RESERVE) / 2)) ] ||
  fail "outer $left,$top ${width}x$height is not centred on ${screen_width}x$screen_height"
client_x=$(echo "$geometry" | awk '/Absolute upper-left X:/ {print $4}')
[ "$client_x" -ge "$left" ] && [ "$client_x" -lt $((left + width)) ] || fail "the client area is not inside the frame"
pass "client $client, outer ${width}x$height at $left,$top: centred on ${screen_width}x$screen_height"
# Wine hands the window manager the MAINICON pixels; xprop draws light pixels as "░", dark ones as "▓".
xprop -id "$WINDOW" _NET_WM_ICON >"$SCRATCH/icon.txt"
grep -q 'Icon (32 x 32)' "$SCRATCH/icon.txt" || fail "the window manager got no 32x32 icon: $(head -c 300 "$SCRATCH/icon.txt")"
icon_rows "$WINDOW" >"$SCRATCH/icon-rows.txt"
designed_icon_rows "$here/../../resources/nomer.xpm" >"$SCRATCH/xpm-rows.txt"
cmp -s "$SCRATCH/icon-rows.txt" "$SCRATCH/xpm-rows.txt" || fail "the icon is not the snowflake: $(cat "$SCRATCH/icon-rows.txt")"
pass "the icon is the 32x32 snowflake"
probe resize >/dev/null
[ "$(probe outer)" = "$left,$top,$width,$height" ] || fail "the frozen window was resized to $(probe outer)"
pass "the size is frozen"
problem=$(controls_fault)
[ -z "$problem" ] || fail "the controls are not where they were designed: $problem"
pass "the picture at $IMAGE1_BOUNDS, the buttons at $BUTTON1_BOUNDS and $BUTTON2_BOUNDS"

# The picture: blank at first, then the number in the GDI glyphs, exactly as the core draws it and with the
# designed layout (the committed reference pictures show another number: density_change.sh holds it to them).
probe_is picture "${PICTURE_WIDTH}x$PICTURE_HEIGHT" ||
  fail "the picture area is $(probe picture), not ${PICTURE_WIDTH}x$PICTURE_HEIGHT"
"$WINE" "$ENCODE_PICTURE" "" "$(unix_to_windows "$SCRATCH/blank.ppm")" "$(unix_to_windows "$SCRATCH/blank.jpg")" \
  >/dev/null 2>&1 || fail "no blank reference picture"
convert "$SCRATCH/blank.ppm" "$SCRATCH/blank.png"
wait_for_picture "$SCRATCH/blank.png" || fail "the picture is not blank at start"
problem=$(designed_picture "$SCRATCH/picture.png" -) || fail "the blank picture is not as designed: $problem"
pass "blank picture"
wait_until 5 probe_is focus_id 101 || fail "the focus does not start on Button1 ($(probe focus_id))"
"$WINE" "$ENCODE_PICTURE" "$Serial" "$(unix_to_windows "$SCRATCH/reference.ppm")" \
  "$(unix_to_windows "$SCRATCH/reference.jpg")" >/dev/null 2>&1 || fail "no reference picture"
convert "$SCRATCH/reference.ppm" "$SCRATCH/reference.png"
click "$BUTTON1_X" "$BUTTON1_Y"
wait_for_picture "$SCRATCH/reference.png" || fail "Button1 did not draw $Serial as the core draws it"
problem=$(designed_picture "$SCRATCH/picture.png" "$Serial") || fail "the picture of $Serial is not as designed: $problem"
spelled=$(printf '%s' "$Serial" | sed 's/./&, /g; s/, $//') # each character a word, as speech needs it
probe_is picture_text "$spelled" || fail "the picture's text for screen readers is '$(probe picture_text)'"
pass "Button1 draws $Serial as designed, and the picture's text says it: $spelled"
# Roles through oleacc: the picture a graphic (ROLE_SYSTEM_GRAPHIC, 40) by its annotation, the buttons push
# buttons (43). Wine's oleacc applies no annotation and calls every window a client (10): not checkable there.
for control in picture:40 button:43; do
  role=$(probe "${control%:*}_role")
  case $role in
  "${control#*:}") pass "oleacc reports the ${control%:*} with role $role" ;;
  10) echo "not checked: oleacc reports the ${control%:*} as a client (10), as Wine's does for every window" ;;
  *) fail "oleacc reports the ${control%:*} with role '$role'" ;;
  esac
done
# Every press tells screen readers of the picture's change, also one that shows the same number again (the
# probe waits for each press's event, five seconds at most).
"$WINE" "$PROBE" presses 2 2>/dev/null | tr -d '\r' >"$SCRATCH/heard.txt"
grep -qx 'live_region_changes=2' "$SCRATCH/heard.txt" ||
  fail "two presses raised no live-region change each: $(grep changes "$SCRATCH/heard.txt")"
pass "two more presses: $(grep changes "$SCRATCH/heard.txt" | tr '\n' ' ')"

# The keyboard: Tab moves between the two buttons only.
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
for expected in 102 101 102; do
  press Tab
  wait_until 5 probe_is focus_id "$expected" || fail "Tab gave the focus to $(probe focus_id), not $expected"
done
pass "Tab moves between the buttons"

# Minimised and restored through the window manager, the form gives the focus back to the button that had it.
xdotool windowminimize --sync "$WINDOW"
wait_until 5 probe_is minimized 1 || fail "the window was not minimised"
xdotool windowactivate --sync "$WINDOW" 2>/dev/null || true
wait_until 5 probe_is minimized 0 || fail "the window was not restored"
wait_until 5 probe_is focus_id 102 || fail "after minimise and restore the focus is on $(probe focus_id), not Button2"
pass "minimised and restored, the focus is back on Button2"
# Under Wine 10 the restored window is sometimes not made the active one: openbox has not taken the first
# activation, as if the restore were still under way. A user clicks the window (or its taskbar entry) again;
# so does the test, until the window manager says it is active.
window_is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$WINDOW" ]; }
activated() { window_is_active || { xdotool windowactivate "$WINDOW" 2>/dev/null; false; }; }
wait_until 10 activated || fail "the restored window cannot be made active"

# Enter on the focused Button2 opens the save dialog; an ASCII name typed there saves the screen's picture.
# The keys go where the X server's focus is: before Enter, the window must have it back (after a dialog closes
# openbox hands it back in its own time) and Windows must have put it on Button2.
dialog_by_enter() {
  DIALOG=
  wait_until 10 window_is_active || fail "the window did not get the keyboard back"
  wait_until 10 probe_is focus_id 102 || fail "the focus is on $(probe focus_id), not Button2"
  press Return
  wait_until 10 dialog_shown || fail "Enter on Button2 opened no save dialog"
  wait_until 5 xdotool windowfocus --sync "$DIALOG" || fail "the save dialog takes no focus"
}
type_name() {
  xdotool key ctrl+a
  xdotool type --delay 30 "$1"
  close_dialog Return
}
dialog_by_enter
type_name "$(unix_to_windows "$SCRATCH/work/saved")"
wait_for_file "$SCRATCH/work/saved.jpg" || fail "nothing saved: $(ls "$SCRATCH/work")"
picture_shot "$SCRATCH/screen.png"
convert "$SCRATCH/screen.png" "$SCRATCH/screen.ppm"
reference_jpeg "$SCRATCH/screen.ppm" "$SCRATCH/screen.jpg"
cmp -s "$SCRATCH/work/saved.jpg" "$SCRATCH/screen.jpg" || fail "the saved file is not the JPEG of the screen's picture"
[ "$(ls "$SCRATCH/work")" = saved.jpg ] || fail "stray files: $(ls "$SCRATCH/work")"
pass "Enter opens the dialog; \"saved\" became saved.jpg, equal to cjpeg's JPEG of the screen's picture"

# Cancel does nothing.
dialog_by_enter
close_dialog Escape
[ "$(ls "$SCRATCH/work")" = saved.jpg ] || fail "cancel wrote something: $(ls "$SCRATCH/work")"
pass "cancel writes nothing"

# A missing folder: the error box, captioned "nomer", over the window; the program runs on.
dialog_by_enter
missing=$(unix_to_windows "$SCRATCH/work/missing/x.jpg")
type_name "$missing"
wait_until 10 probe_is box_title nomer || fail "no error box captioned nomer"
text=$(probe box_text)
case $text in
  "Cannot create file \"$missing\". "*.) pass "error box: $text" ;;
  *) fail "error box text: $text" ;;
esac
box=$(program_windows | grep -vx "$WINDOW" | head -n 1)
xdotool windowfocus --sync "$box" 2>/dev/null || true
press Return
wait_until 5 test -z "$(probe box_title)" || fail "the error box did not close"
kill -0 "$PROGRAM_PID" || fail "the program ended after the error"
pass "the program runs on after the error"

# Closing the window ends the program.
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
xdotool key alt+F4
wait_until 10 program_ended || fail "the program did not end when its window was closed"
PROGRAM_PID=
pass "closing the window ends the program"
