# Shared by the Windows end-to-end tests: Wine in a private prefix, an Xvfb server with openbox, nomer.exe
# started there, and the probe that looks at its window from inside Wine.
# Usage: source desktop.sh TEMPLATE nomer.exe window_probe.exe encode_picture.exe
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine.sh" "$1"
# The Linux end-to-end helpers: Xvfb, waiting, screenshots, clicks, the save dialog.
source "$here/../e2e/lib.sh" "$2" none
PROBE=$3
ENCODE_PICTURE=$4
# The form's numbers at RESOLUTION pixels per inch (96 unless given), as the core describes the form.
# A Wine process that fails to start under load prints nothing: the form is asked again until it is printed.
form_at() {
  local dpi=${1:-96}
  FORM_TEXT=
  form_printed() {
    FORM_TEXT=$("$WINE" "$ENCODE_PICTURE" --form "$dpi" 2>/dev/null | tr -d '\r')
    grep -q '^CLIENT_WIDTH=' <<<"$FORM_TEXT"
  }
  wait_until 30 form_printed || fail "encode_picture printed no form for $dpi pixels per inch"
  eval "$FORM_TEXT"
}
trap 'cleanup; wine_cleanup' EXIT

# probe NAME [resize]: one value the probe reports from inside Wine (it ends with 1 when it finds no form).
probe() { { "$WINE" "$PROBE" ${2:-} 2>/dev/null || true; } | tr -d '\r' | sed -n "s/^$1=//p"; }
probe_is() { [ "$(probe "$1")" = "$2" ]; }
# unix_to_windows PATH: the same file as Wine's drive Z: names it.
unix_to_windows() { echo "Z:${1//\//\\}"; }

# start_desktop: Xvfb and openbox. Without a window manager every window close under Wine waits two seconds.
start_desktop() {
  start_xvfb 1280 1024
  start_openbox
}

# start_nomer [ARGUMENT...]: the program in the scratch folder; sets PROGRAM_PID and WINDOW (its first window).
start_nomer() {
  (cd "$SCRATCH/work" && exec "$WINE" "$NOMER" "$@") >"$SCRATCH/program.log" 2>&1 &
  PROGRAM_PID=$!
  wait_until 60 main_window_shown || fail "the program showed no window: $(cat "$SCRATCH/program.log")"
}

# client_size_on_screen: the window's client area as the X server has it, WxH.
client_size_on_screen() {
  xwininfo -id "$WINDOW" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}
