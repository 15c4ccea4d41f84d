# Through AT-SPI, as a screen reader sees the program: the window, its two push buttons (the first focused) and
# the picture, an image named by the number it shows, spelled, empty while blank, whose change of name is told
# after a press. Then GTK's save dialog, which Qt uses where the desktop is GNOME: it lists the program's own
# NOMER_C.JPG, whatever the case of its extension.
source "$(dirname "$0")/lib.sh"

start_xvfb 1280 1024
start_session_bus
start_openbox
# The accessibility bus, started on the session bus as a desktop session starts it, before the program.
accessibility_bus() { dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }
wait_until 20 accessibility_bus || fail "the accessibility bus did not start"
start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Debian's own Python, which has pyatspi, whatever python3 comes first on PATH.
accessible() { /usr/bin/python3 "$E2E_DIR/accessibility.py" "$@" 2>>"$SCRATCH/accessibility.log"; }
tree_holds() {
  accessible tree "$PROGRAM_PID" >"$SCRATCH/tree.txt" || return 1
  local line
  for line in "$@"; do
    grep -qxF "$line" "$SCRATCH/tree.txt" || return 1
  done
}
tab=$'\t'
wait_until 30 tree_holds "filler$tab$FORM_CAPTION${tab}" "push button$tab$BUTTON1_CAPTION${tab}focused" \
  "push button$tab$BUTTON2_CAPTION$tab" "image$tab$tab" ||
  fail "the accessible tree is not as designed: $(cat "$SCRATCH/tree.txt" "$SCRATCH/accessibility.log")"
pass "the window named by the caption, two push buttons (the first focused) and a blank image without a name"

serial=$(expected_serial)
spelled=$(printf '%s' "$serial" | sed 's/./&, /g; s/, $//') # each character a word, as speech needs it
accessible press "$PROGRAM_PID" "$BUTTON1_CAPTION" >"$SCRATCH/heard.txt" || fail "pressing through AT-SPI failed"
grep -qxF "image$tab$spelled" "$SCRATCH/heard.txt" ||
  fail "no change of the picture's name to $spelled was told: $(cat "$SCRATCH/heard.txt")"
wait_until 10 tree_holds "image$tab$spelled$tab" || fail "the picture is not named $spelled: $(cat "$SCRATCH/tree.txt")"
pass "the first button's Press action names the picture $spelled, and screen readers are told"

# GTK's dialog, in a folder holding the program's own NOMER_C.JPG beside files of other names and types.
stop_program
touch "$SCRATCH/work/NOMER_C.JPG" "$SCRATCH/work/old.jpg" "$SCRATCH/work/notes.txt"
start_program XDG_CURRENT_DESKTOP=GNOME QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
click "$BUTTON2_X" "$BUTTON2_Y"
wait_until 10 dialog_shown || fail "no save dialog appeared"
gtk_lists() { tree_holds "table cell${tab}NOMER_C.JPG$tab" "table cell${tab}old.jpg$tab"; }
wait_until 20 gtk_lists || fail "GTK's save dialog does not list NOMER_C.JPG and old.jpg: $(grep -e cell -e dialog "$SCRATCH/tree.txt")"
! grep -q "notes.txt" "$SCRATCH/tree.txt" || fail "GTK's save dialog lists notes.txt under JPG"
xprop -id "$DIALOG" WM_NAME | contains '= ""' && fail "GTK's save dialog has no title"
pass "GTK's save dialog lists NOMER_C.JPG and old.jpg, not notes.txt, titled $(xprop -id "$DIALOG" WM_NAME | sed 's/.*= //')"
