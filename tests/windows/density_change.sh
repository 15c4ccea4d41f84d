# nomer.exe told by WM_DPICHANGED that it is on a screen of another density (per-monitor v2), as when it is
# dragged to another monitor: at 144 and 192 pixels per inch, and back at 96, the client area and the controls'
# bounds are the design's at that density, the number already drawn is redrawn as the core draws it there and
# with the designed layout (at 96 and 192 also as the committed reference pictures show it), and the new size
# stays frozen.
# Usage: density_change.sh TEMPLATE nomer.exe window_probe.exe encode_picture.exe
source "$(dirname "$0")/desktop.sh" "$@"

# The number of the committed reference pictures, at 96 pixels per inch and at twice that (tests/reference/).
Serial=0001FFFF
declare -A References=([96]=0001FFFF.png [192]=0001FFFF-2x.png)
start_desktop
set_drive_c_serial "$Serial"
form_at 96
start_nomer
wait_until 10 probe_is client "${CLIENT_WIDTH}x$CLIENT_HEIGHT" || fail "the client area is $(probe client) at start"
click "$BUTTON1_X" "$BUTTON1_Y"
wait_until 5 probe_is picture_text "0, 0, 0, 1, F, F, F, F" || fail "Button1 drew no number" # its text, spelled for speech

previous=96
for dpi in 144 192 96; do
  # Windows suggests the outer bounds scaled from the old density to the new one, the corner kept.
  IFS=, read -r left top width height <<<"$(probe outer)"
  changed=$("$WINE" "$PROBE" dpi $dpi "$left" "$top" $((width * dpi / previous)) $((height * dpi / previous)) \
    2>/dev/null | tr -d '\r' | sed -n 's/^dpi_changed=//p')
  [ "$changed" = 1 ] || fail "could not send WM_DPICHANGED for $dpi pixels per inch"
  previous=$dpi
  form_at $dpi
  client=${CLIENT_WIDTH}x$CLIENT_HEIGHT
  wait_until 5 probe_is client "$client" || fail "at $dpi pixels per inch the client area is $(probe client), not $client"
  [ "$(client_size_on_screen)" = "$client" ] || fail "the client area on screen is $(client_size_on_screen), not $client"
  problem=$(controls_fault)
  [ -z "$problem" ] || fail "at $dpi pixels per inch the controls are not where the design puts them: $problem"
  probe_is picture "${PICTURE_WIDTH}x$PICTURE_HEIGHT" ||
    fail "at $dpi pixels per inch the picture area is $(probe picture), not ${PICTURE_WIDTH}x$PICTURE_HEIGHT"
  em=$("$WINE" "$ENCODE_PICTURE" "$Serial" "$(unix_to_windows "$SCRATCH/reference.ppm")" \
    "$(unix_to_windows "$SCRATCH/reference.jpg")" $dpi 2>/dev/null | tr -d '\r' | sed -n 's/^em=//p')
  convert "$SCRATCH/reference.ppm" "$SCRATCH/reference.png"
  wait_for_picture "$SCRATCH/reference.png" ||
    fail "at $dpi pixels per inch the picture is not $Serial drawn as the core draws it (em $em)"
  problem=$(designed_picture "$SCRATCH/picture.png" "$Serial" "$(awk "BEGIN {print $dpi / 96}")") ||
    fail "at $dpi pixels per inch the picture is not as designed: $problem"
  if [ -n "${References[$dpi]:-}" ]; then
    problem=$(reference_picture "$SCRATCH/picture.png" "${References[$dpi]}") ||
      fail "at $dpi pixels per inch the picture is not the committed ${References[$dpi]}: $problem"
  fi
  outer=$(probe outer)
  probe resize >/dev/null
  [ "$(probe outer)" = "$outer" ] || fail "at $dpi pixels per inch the frozen window was resized to $(probe outer)"
  pass "at $dpi pixels per inch: client $client, the controls' bounds, a ${PICTURE_WIDTH}x$PICTURE_HEIGHT picture" \
    "with $Serial redrawn (em $em)${References[$dpi]:+, as the committed ${References[$dpi]} shows it}, the size frozen"
done
