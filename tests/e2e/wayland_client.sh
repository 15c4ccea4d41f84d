# The program as a Wayland client in a compositor nested in an Xvfb that shows the compositor's screen: started
# with its Wayland log, found on screen by its blue picture (Wayland clients can't place themselves), and its
# connection and geometry read from that log.
# Needs SCRATCH, NOMER, the form's numbers (lib.sh), screen.sh and tests/support/checks.sh.

# screen_shot OUT.png: what the compositor shows. Compressed little: mutter's gradient desktop takes seconds
# at the default level.
screen_shot() { import -window root -depth 8 -define png:compression-level=1 "$1"; }

# blue_box SHOT: the bounding box of the picture's blue (FillColor) in a screenshot, as WxH+X+Y.
blue_box() { convert "$1" -fill black +opaque "rgb($FILL_COLOR)" -format '%@' info: 2>/dev/null; }

# changed_box BEFORE AFTER: the bounding box of the pixels that differ by more than SCREEN_FUZZ (none by
# default), as WxH+X+Y.
SCREEN_FUZZ=0
changed_box() {
  compare -fuzz "$SCREEN_FUZZ" "$1" "$2" -compose src -highlight-color white -lowlight-color black "$SCRATCH/changes.png" 2>/dev/null || true
  convert "$SCRATCH/changes.png" -format '%@' info: 2>/dev/null
}

# screen_settled FILE: two screenshots in a row are the same; the last is kept in FILE.
screen_settled() {
  screen_shot "$SCRATCH/screen.png"
  [ -f "$1" ] && same_pixels "$1" "$SCRATCH/screen.png" && return 0
  mv "$SCRATCH/screen.png" "$1"
  return 1
}

# start_wayland_program SOCKET [ENV=VALUE...]: the program as a Wayland client only, no X display to fall back
# on, once its picture is on screen; sets PICTURE_BOX and picture_x, picture_y. WAYLAND_DEBUG logs the requests
# it makes of the compositor and the events it gets.
start_wayland_program() {
  (cd "$SCRATCH/work" && exec env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$1" WAYLAND_DEBUG=client \
    "${@:2}" "$NOMER") >"$SCRATCH/program.log" 2>&1 &
  PROGRAM_PID=$!
  PICTURE_BOX=
  wait_until 20 picture_on_screen ||
    fail "no $PICTURE_WIDTH x $PICTURE_HEIGHT picture on screen (blue box ${PICTURE_BOX:-none}): $(tail -n 20 "$SCRATCH/program.log")"
  IFS=+ read -r _ picture_x picture_y <<<"$PICTURE_BOX"
}
picture_on_screen() {
  screen_shot "$SCRATCH/screen.png"
  PICTURE_BOX=$(blue_box "$SCRATCH/screen.png")
  [ "${PICTURE_BOX%%+*}" = "${PICTURE_WIDTH}x$PICTURE_HEIGHT" ]
}

# wayland_log: the program's Wayland log, objects written xdg_toplevel@20 as libwayland 1.21 writes them (1.23
# writes xdg_toplevel#20).
wayland_log() { sed -E 's/([a-z_0-9]+)#([0-9]+)/\1@\2/g' "$SCRATCH/program.log"; }

# main_geometry: the main window's geometry as last set for the compositor, "WIDTH HEIGHT"; its xdg_surface is
# the program's first.
main_geometry() {
  local main_surface
  main_surface=$(wayland_log | sed -n 's/.*get_xdg_surface(new id \(xdg_surface@[0-9]*\), .*/\1/p' | head -n 1)
  wayland_log | sed -n "s/.* -> $main_surface\.set_window_geometry([0-9-]*, [0-9-]*, \([0-9]*\), \([0-9]*\))\$/\1 \2/p" | tail -n 1
}

# main_has_keyboard: the last keyboard focus the compositor gave the program is on its main window's surface.
main_has_keyboard() {
  local main_surface
  main_surface=$(wayland_log | sed -n 's/.*get_xdg_surface(new id xdg_surface@[0-9]*, \(wl_surface@[0-9]*\))$/\1/p' | head -n 1)
  [ "$(wayland_log | sed -n 's/.* wl_keyboard@[0-9]*\.enter([0-9]*, \(wl_surface@[0-9]*\), .*/\1/p' | tail -n 1)" = "$main_surface" ]
}

# still_connected WHAT: fails, saying what happened after WHAT, if the program has ended or the compositor told
# it of a protocol error (a compositor disconnects the client then, which ends it).
still_connected() {
  # A program that has ended stays a zombie until this shell waits for it: its state in /proc tells.
  [ "$(sed 's/.*) \(.\).*/\1/' "/proc/$PROGRAM_PID/stat" 2>/dev/null)" != Z ] && [ -e "/proc/$PROGRAM_PID" ] ||
    fail "the program ended after $1: $(grep -i error "$SCRATCH/program.log" | tail -n 3)"
  ! wayland_log | contains 'wl_display@[0-9]*\.error(' ||
    fail "the compositor reported an error after $1: $(wayland_log | grep 'wl_display@[0-9]*\.error(' | tail -n 1)"
}

# left_as_it_was BEFORE WHAT: still connected, and once the screen is still (in $SCRATCH/after.png) the picture
# is where it was and nothing else changed but a strip at most 30 pixels high above it (a caption's button
# drawn otherwise); sets CHANGED.
left_as_it_was() {
  still_connected "$2"
  screen_settled "$SCRATCH/after.png" || return 1
  CHANGED=$(changed_box "$1" "$SCRATCH/after.png")
  [ "$(blue_box "$SCRATCH/after.png")" = "$PICTURE_BOX" ] || return 1
  [ -z "$CHANGED" ] || [ "${CHANGED%%+*}" = 0x0 ] && return 0
  IFS=x+ read -r _ changed_height _ changed_y <<<"$CHANGED"
  [ "$changed_height" -le 30 ] && [ "$changed_y" -lt "$picture_y" ]
}
