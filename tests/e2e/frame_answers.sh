# Window managers that answer the frame request late or with a frame that can't be: the program takes only an
# answer that comes within its half-second limit (one for both of its requests) and fits on the screen; without
# one the window is placed as where no window manager runs, centred by its client size, and centred again, once,
# by the first frame that fits stated after it appears (as KWin states its frame). The fake window manager
# neither frames nor moves windows, so the client area stays where the program put it: the centred frame's
# corner plus the frame's left and top sides.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024 768

# client_corner FRAME: where the client area lands, centred on the screen within FRAME ("LEFT,RIGHT,TOP,BOTTOM").
client_corner() {
  local left right top bottom
  IFS=, read -r left right top bottom <<<"$1"
  echo "$(((1024 - CLIENT_WIDTH - left - right) / 2 + left)),$(((768 - CLIENT_HEIGHT - top - bottom - VERTICAL_RESERVE) / 2 + top))"
}
# The program reads what the X server sends it on each of its connections, the one it asks the window manager on
# too: unread events stay queued in the server, which grows with every property change any client makes. After
# 20000 changes of a property of the window (640000 bytes of events for each connection that listens), nothing
# is left unread. ss shows what waits in each of the program's sockets (the server holds the rest, once a socket
# takes no more).
unread_bytes() { ss -x -p -H 2>/dev/null | awk -v process="pid=$PROGRAM_PID," 'index($0, process) { sum += $3 } END { print sum + 0 }'; }
all_read() { [ "$(unread_bytes)" -eq 0 ]; }
reads_what_it_hears() {
  command -v ss >/dev/null || { echo "not run: what the program leaves unread ($1; ss is not installed)"; return 0; }
  python3 "$E2E_DIR/property_changes.py" "$WINDOW" 20000 || fail "$1: the property changes failed"
  wait_until 10 all_read || fail "$1: $(unread_bytes) bytes from the X server left unread after 20000 property changes"
  pass "$1: what the X server sends is read, $(unread_bytes) bytes left after 20000 property changes"
}
requests_heard() { grep -c '^request' "$SCRATCH/fake.log" || true; }
client_at() { [ "$(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x "," y}')" = "$1" ]; }
# stated SIDES: the window's _NET_FRAME_EXTENTS hold those sides (as the 32-bit numbers negative ones become).
stated() {
  local left right top bottom
  IFS=, read -r left right top bottom <<<"$1"
  [ "$(xprop -id "$WINDOW" _NET_FRAME_EXTENTS | sed 's/.*= //')" = "$((left & 0xffffffff)), $((right & 0xffffffff)), $((top & 0xffffffff)), $((bottom & 0xffffffff))" ]
}

# case | answers to the first and second request (DELAY_MS:LEFT,RIGHT,TOP,BOTTOM) | frame taken | requests heard |
# frame centred by once the last answer is stated
while IFS='|' read -r name answers frame requests final; do
  # shellcheck disable=SC2086 # one word per answer
  start_helper fake.log python3 "$E2E_DIR/fake_window_manager.py" $answers
  wait_until 10 window_manager_running || fail "$name: the fake window manager did not start: $(cat "$SCRATCH/fake.log")"
  start_program
  # Both requests are made before the window appears: what the window manager has heard by now is all.
  heard=$(requests_heard)
  corner=$(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x "," y}')
  [ "$corner" = "$(client_corner "$frame")" ] ||
    fail "$name: the client area is at $corner, not at $(client_corner "$frame") as with the frame $frame"
  [ "$heard" = "$requests" ] || fail "$name: the window manager heard $heard requests, not $requests"
  pass "$name: placed as with the frame $frame, after $requests requests"
  last=${answers##*:}
  if [ -n "$answers" ]; then
    wait_until 5 stated "$last" || fail "$name: the fake window manager did not state $last"
  fi
  wait_until 5 client_at "$(client_corner "$final")" ||
    fail "$name: once $last was stated the client area is at $(xwininfo -id "$WINDOW" | awk '/Absolute upper-left/ {printf "%s ", $4}'), not as with the frame $final"
  [ "$final" = "$frame" ] || pass "$name: centred again by the frame $final stated after the window appeared"
  reads_what_it_hears "$name"
  stop_program
  stop_helpers
  # The next fake window manager says it runs only once it does.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK
done <<'CASES'
no answer||0,0,0,0|1|0,0,0,0
both answers at once, the second taken|0:4,4,30,4 0:9,9,40,9|9,9,40,9|2|9,9,40,9
2^31 - 1 on every side|0:2147483647,2147483647,2147483647,2147483647|0,0,0,0|1|0,0,0,0
a top of -100000|0:1,1,-100000,1|0,0,0,0|1|0,0,0,0
a left of 10000|0:10000,1,20,1|0,0,0,0|1|0,0,0,0
a second answer wider than the screen, the first kept|0:4,4,30,4 0:1000,25,30,4|4,4,30,4|2|4,4,30,4
the first answer after the time limit, then centred by it|1500:4,4,30,4|0,0,0,0|1|4,4,30,4
the second answer after the time limit, the first kept|0:4,4,30,4 1500:9,9,40,9|4,4,30,4|2|4,4,30,4
each answer late, together after the time limit: the first kept|100:4,4,30,4 450:9,9,40,9|4,4,30,4|2|4,4,30,4
CASES

# An answer of no frame at all, the frame stated only once the window is shown (as mutter 48 does, framing the
# window only once it maps it): not taken as a frame, and the window is centred again by the frame stated later.
start_helper fake.log python3 "$E2E_DIR/fake_window_manager.py" 0:0,0,0,0
wait_until 10 window_manager_running || fail "no frame at first: the fake window manager did not start: $(cat "$SCRATCH/fake.log")"
start_program
wait_until 5 stated 0,0,0,0 || fail "no frame at first: the fake window manager did not state 0,0,0,0"
client_at "$(client_corner 0,0,0,0)" || fail "no frame at first: the client area is not centred by its own size"
[ "$(requests_heard)" = 1 ] || fail "no frame at first: the window manager heard $(requests_heard) requests, not 1"
# Standing in for the window manager as it frames the window.
xprop -id "$WINDOW" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS 4,4,30,4
wait_until 5 client_at "$(client_corner 4,4,30,4)" ||
  fail "no frame at first: once 4,4,30,4 was stated the client area is at $(xwininfo -id "$WINDOW" | awk '/Absolute upper-left/ {printf "%s ", $4}'), not as with that frame"
pass "no frame at first: placed by the client size after 1 request, centred again by the frame stated later"
reads_what_it_hears "no frame at first"
