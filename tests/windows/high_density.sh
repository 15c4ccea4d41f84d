# nomer.exe at 144 pixels per inch under Wine, on Xvfb with openbox: the layout scaled by 1.5, the picture
# 578 x 134 and the number drawn in it with a 96-pixel em, exactly as the core draws it at that resolution and
# with the designed layout scaled by 1.5.
# Usage: high_density.sh TEMPLATE nomer.exe window_probe.exe encode_picture.exe
source "$(dirname "$0")/desktop.sh" "$@"

Serial=1234ABCD
PixelsPerInch=144
# The designed lengths at 144 pixels per inch, rounded as MulDiv rounds (desktop.sh): Button2 ends at
# 12 + 578 = 590 by 204 + 38 = 242, and the client area 12 pixels beyond (602 x 254); the picture 385 x 89
# becomes 578 x 134 at 12,12.
form_at $PixelsPerInch
ClientSize=${CLIENT_WIDTH}x$CLIENT_HEIGHT
PictureSize=${PICTURE_WIDTH}x$PICTURE_HEIGHT

# Wine's screen resolution comes from the user's LogPixels, read when the Wine server starts. A Wine process
# started under load can fail now and then: the value is set again until reg says it took it.
set_log_pixels() {
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $PixelsPerInch /f >"$SCRATCH/reg.log" 2>&1
}
wait_until 30 set_log_pixels || fail "cannot set LogPixels: $(tr -d '\r' <"$SCRATCH/reg.log")"
set_drive_c_serial "$Serial"

start_desktop
start_nomer
window_sized() { [ "$(probe client)" = "$ClientSize" ]; }
wait_until 10 window_sized || true

[ "$(probe dpi)" = "$PixelsPerInch" ] || fail "the window runs at $(probe dpi) pixels per inch, not $PixelsPerInch"
[ "$(probe client)" = "$ClientSize" ] || fail "the client area is $(probe client), not $ClientSize"
[ "$(client_size_on_screen)" = "$ClientSize" ] || fail "the client area on screen is $(client_size_on_screen), not $ClientSize"
[ "$(probe picture)" = "$PictureSize" ] || fail "the picture area is $(probe picture), not $PictureSize"
problem=$(controls_fault)
[ -z "$problem" ] || fail "the controls are not where the design puts them at $PixelsPerInch pixels per inch: $problem"
pass "at $PixelsPerInch pixels per inch: client $ClientSize, picture $PictureSize, the controls' bounds"

em=$("$WINE" "$ENCODE_PICTURE" "$Serial" "$(unix_to_windows "$SCRATCH/reference.ppm")" \
  "$(unix_to_windows "$SCRATCH/reference.jpg")" $PixelsPerInch 2>/dev/null | tr -d '\r' | sed -n 's/^em=//p')
[ "$em" = 96 ] || fail "the core's number font at $PixelsPerInch pixels per inch has an em of '$em', not 96"
convert "$SCRATCH/reference.ppm" "$SCRATCH/reference.png"
[ "$(identify -format '%wx%h' "$SCRATCH/reference.png")" = "$PictureSize" ] || fail "the reference is not $PictureSize"
shown_picture_is() {
  window_shot "$SCRATCH/window.png"
  convert "$SCRATCH/window.png" -crop "$PictureSize+$PICTURE_LEFT+$PICTURE_TOP" +repage "$SCRATCH/picture.png"
  same_pixels "$SCRATCH/picture.png" "$1"
}
convert -size "$PictureSize" "xc:rgb($FILL_COLOR)" -depth 8 "$SCRATCH/blank.png"
wait_until 5 shown_picture_is "$SCRATCH/blank.png" || fail "the picture is not blank at start"
# Button1's middle, in the scaled layout.
xdotool mousemove --window "$WINDOW" "$BUTTON1_X" "$BUTTON1_Y" click 1
wait_until 5 shown_picture_is "$SCRATCH/reference.png" ||
  fail "Button1 did not draw $Serial with a 96-pixel em as the core draws it at $PixelsPerInch pixels per inch"
problem=$(designed_picture "$SCRATCH/picture.png" "$Serial" 1.5) || fail "the picture is not as designed: $problem"
pass "Button1 draws $Serial in the $PictureSize picture with a 96-pixel em"
