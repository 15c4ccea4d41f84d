# What a blind user hears: the real screen reader (Orca) reading the program through AT-SPI, its speech sent
# through speech-dispatcher to an output module that writes each utterance into a file instead of a sound card.
# Keys only, as such a user works: after Space on the first button the number is heard, spelled one character
# at a time, with the focus left where it was; every press is heard, also one that shows the same number; a
# failed save is heard as the error box's text.
source "$(dirname "$0")/lib.sh"

skip() { echo "SKIP: $*"; exit 77; }
for tool in orca speech-dispatcher; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x /usr/lib/speech-dispatcher-modules/sd_generic ] || skip "speech-dispatcher's generic output module is missing"

# speech-dispatcher of our own, on a socket of our own, with only the module that writes what it is given.
SPOKEN=$SCRATCH/spoken.txt
: >"$SPOKEN"
mkdir -p "$SCRATCH/speechd/modules"
cat >"$SCRATCH/speechd/speechd.conf" <<CONF
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
LanguageDefault "en"
AudioOutputMethod "libao"
CONF
# No sound card: libao's null device takes whatever sound the module would make.
export HOME=$SCRATCH/home
mkdir -p "$HOME"
echo "default_driver=null" >"$HOME/.libao"
# One line per utterance; \$DATA is the text as the module has escaped it for the shell's single quotes (a
# caption ending in a backslash would end double ones), in UTF-8 for the languages Orca asks for (its locale's
# language, "c" in the C locale).
cat >"$SCRATCH/speechd/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $SPOKEN"
GenericMaxChunkLength 10000
GenericDelimiters ""
GenericLanguage "en" "en" "utf-8"
GenericLanguage "ru" "ru" "utf-8"
GenericLanguage "c" "en" "utf-8"
AddVoice "en" "MALE1" "file"
CONF
export SPEECHD_ADDRESS=unix_socket:$SCRATCH/speechd.socket
export XDG_CONFIG_HOME=$SCRATCH/config XDG_DATA_HOME=$SCRATCH/data XDG_CACHE_HOME=$SCRATCH/cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

start_xvfb 1280 1024
start_session_bus
start_openbox
start_helper speechd.log speech-dispatcher --run-single --timeout 0 --config-dir "$SCRATCH/speechd" \
  --communication-method unix_socket --socket-path "$SCRATCH/speechd.socket" --log-dir "$SCRATCH"
wait_until 10 test -S "$SCRATCH/speechd.socket" || fail "speech-dispatcher did not start: $(cat "$SCRATCH/speechd.log")"
accessibility_bus() { dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }
wait_until 20 accessibility_bus || fail "the accessibility bus did not start"
# Orca runs once a user (a second one refuses to start; "--replace" would end every other of the user's, a
# screen reader in use or another run's on this machine): one that runs already is waited for, never ended.
no_other_orca() { ! pgrep -u "$(id -u)" -x orca >/dev/null; }
wait_until 30 no_other_orca || skip "Orca runs already for this user: $(pgrep -a -u "$(id -u)" -x orca | tr '\n' ' ')"
# Debian's own Python runs Orca, whatever python3 comes first on PATH.
/usr/bin/python3 "$(command -v orca)" --debug-file="$SCRATCH/orca-debug.txt" >"$SCRATCH/orca.log" 2>&1 &
ORCA_PID=$!
# Orca outlives a polite request to end while its buses are still up: ended at once, before everything else
# (and everything else also where Orca has ended already: a failed kill would end the trap under errexit).
trap 'kill -KILL "$ORCA_PID" 2>/dev/null || true; wait "$ORCA_PID" 2>/dev/null || true; cleanup' EXIT
heard() { grep -qF -- "$1" "$SPOKEN"; }
orca_ended() { ! kill -0 "$ORCA_PID" 2>/dev/null; }
orca_on() { heard "Screen reader on" || orca_ended; }
if ! { wait_until 30 orca_on && heard "Screen reader on"; }; then
  # Another Orca of the user started in the same moment (this one then refuses to run) or ended this one.
  orca_ended && ! no_other_orca && skip "another Orca of this user started with this test's: $(pgrep -a -u "$(id -u)" -x orca | tr '\n' ' ')"
  fail "Orca said nothing: $(cat "$SCRATCH/orca.log" "$SCRATCH/speechd.log")"
fi

start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
wait_until 20 heard "$BUTTON1_CAPTION" ||
  fail "the focused first button was not spoken: $(cat "$SPOKEN")"
pass "Orca speaks the focused first button: $(grep -F -- "$BUTTON1_CAPTION" "$SPOKEN" | head -n 1)"

# The spelling a listener can write down, made here from the expected number: each character, then a comma.
serial=$(expected_serial)
spelled=$(printf '%s' "$serial" | sed 's/./&, /g; s/, $//')
# heard_after LINES TEXT: TEXT is spoken, once, in what was said after the first LINES lines.
heard_after() { tail -n "+$(($1 + 1))" "$SPOKEN" >"$SCRATCH/since.txt"; grep -qF -- "$2" "$SCRATCH/since.txt"; }
# Space, Space again (the same number shown again), then the mouse on the button.
for way in "press space" "press space" "click $BUTTON1_X $BUTTON1_Y"; do
  before=$(wc -l <"$SPOKEN")
  $way
  wait_until 10 heard_after "$before" "$spelled" ||
    fail "$way: the number $spelled was not spoken; heard: $(tail -n "+$((before + 1))" "$SPOKEN")"
  count=$(grep -cF -- "$spelled" "$SCRATCH/since.txt")
  [ "$count" = 1 ] || fail "$way: the number was spoken $count times: $(cat "$SCRATCH/since.txt")"
  pass "$way: Orca speaks $spelled once"
done

# A failed save: a folder that does not exist, typed into the save dialog; the error box's text is heard.
press Tab
press space
wait_until 10 dialog_shown || fail "Tab, then Space opened no save dialog"
wait_until 5 xdotool windowfocus --sync "$DIALOG" || fail "the save dialog takes no focus"
xdotool key ctrl+a
typed=$(wc -l <"$SPOKEN")
name=missing/NOMER.jpg # in the working folder, where the dialog starts
xdotool type --delay 30 "$name"
# Orca echoes each typed character, one utterance each, slowly in Qt's dialog: the error box comes once it has
# caught up, as it would for a user who listens to what they type: every character echoed, or (where an echo
# the next one cut short is dropped) the field's whole text read, as Orca 51 may do at the end.
caught_up() { [ $(($(wc -l <"$SPOKEN") - typed)) -ge ${#name} ] || heard_after "$typed" "$name"; }
wait_until 30 caught_up || fail "Orca did not echo the typed name: $(tail -n "+$((typed + 1))" "$SPOKEN")"
before=$(wc -l <"$SPOKEN")
press Return
error_heard() { heard_after "$before" "Cannot create file" && grep -qF "No such file or directory" "$SCRATCH/since.txt"; }
wait_until 10 error_heard || fail "the error was not spoken; heard: $(tail -n "+$((before + 1))" "$SPOKEN")"
pass "after a failed save Orca speaks the error: $(tr '\n' ' ' <"$SCRATCH/since.txt")"

# Enter on the box's button closes it; once Orca is back on the window's button, all it said of the box is in
# the file: the error's text once.
press Return
box_closed() {
  tail -n "+$((before + 1))" "$SPOKEN" >"$SCRATCH/box.txt"
  sed -n '/Cannot create file/,$p' "$SCRATCH/box.txt" | tail -n +2 | contains -F -- "$BUTTON2_CAPTION"
}
wait_until 10 box_closed || fail "Enter did not close the error box back to the window; heard: $(cat "$SCRATCH/box.txt")"
count=$(grep -cF "Cannot create file" "$SCRATCH/box.txt")
[ "$count" = 1 ] || fail "the error was spoken $count times: $(cat "$SCRATCH/box.txt")"
pass "the error is spoken once, and Enter closes its box"
