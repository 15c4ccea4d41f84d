# What the window shows and the pointer and keys that drive it: screenshots, pixel comparison, clicks, keys.
# Needs WINDOW (program.sh), the form's numbers (lib.sh) and tests/support/checks.sh.

# window_shot OUT.png: the window's client area, exactly as drawn.
window_shot() { import -window "$WINDOW" -depth 8 "$1"; }

# picture_shot OUT.png: the picture area (its designed bounds, times SCALE in device pixels) of the window.
SCALE=1
picture_shot() {
  window_shot "$SCRATCH/window.png"
  convert "$SCRATCH/window.png" \
    -crop $((PICTURE_WIDTH * SCALE))x$((PICTURE_HEIGHT * SCALE))+$((PICTURE_LEFT * SCALE))+$((PICTURE_TOP * SCALE)) \
    +repage "$1"
}

# same_pixels A B: no pixel differs.
same_pixels() { [ "$(differing_pixels "$1" "$2")" = 0 ]; }

# wait_for_picture REFERENCE: until the picture area shows exactly the reference (5 s at most).
wait_for_picture() { wait_until 5 picture_is "$1"; }
picture_is() {
  picture_shot "$SCRATCH/picture.png"
  same_pixels "$SCRATCH/picture.png" "$1"
}

# click X Y: at a point given in the window's designed (device-independent) pixels.
click() { xdotool mousemove --window "$WINDOW" $(($1 * SCALE)) $(($2 * SCALE)) click 1; }

# press KEY: a key pressed and released. After a key closes a dialog its release goes to a window that no
# longer exists and the key would stay down, repeating into the next dialog: release it explicitly.
press() {
  xdotool key "$1"
  xdotool keyup "$1"
}
