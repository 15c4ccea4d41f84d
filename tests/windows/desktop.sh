# Shared by the Windows end-to-end tests: Wine in a private prefix, an Xvfb server with openbox, nomer.exe
# started there, and the probe that looks at its window from inside Wine.
# Usage: source desktop.sh TEMPLATE nomer.exe window_probe.exe encode_picture.exe
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine.sh" "$1"
# The Linux end-to-end helpers: Xvfb, waiting, screenshots, clicks, the save dialog.
source "$here/../e2e/lib.sh" "$2" none
PROBE=$3
ENCODE_PICTURE=$4
# The form as designed, written out here rather than read from the program, so that a wrong constant in it
# fails the tests: each control's left, top, width and height at 96 pixels per inch, and the margin from
# Button2 to the client area's right and bottom edges (lib.sh has the colours, the reserve and the captions).
DesignedImage1=(8 8 385 89)
DesignedButton1=(8 104 385 25)
DesignedButton2=(8 136 385 25)
DesignedClientMargin=8
# designed_length LENGTH DPI: a designed length at DPI pixels per inch as the program scales it, each length on
# its own by dpi/96 with Windows' MulDiv, which rounds halves away from zero.
designed_length() { echo $((($1 * $2 + 48) / 96)); }
# form_at [DPI]: the form's numbers at DPI pixels per inch (96 unless given), scaled from the design: the
# controls' bounds (IMAGE1_BOUNDS... as left,top,width,height, the picture's also as PICTURE_*), the buttons'
# middles (integer halves, where a click lands) and the client area the scaled margin beyond Button2. At 96:
# client 401x169, picture 385x89 at 8,8; at 144: 602x254, 578x134 at 12,12; at 192: 802x338, 770x178 at 16,16.
form_at() {
  local dpi=${1:-96} control length
  for control in Image1 Button1 Button2; do
    local -n designed=Designed$control
    local scaled=()
    for length in "${designed[@]}"; do scaled+=("$(designed_length "$length" "$dpi")"); done
    printf -v "${control^^}_BOUNDS" '%s,%s,%s,%s' "${scaled[@]}"
    printf -v "${control^^}_X" %s $((scaled[0] + scaled[2] / 2))
    printf -v "${control^^}_Y" %s $((scaled[1] + scaled[3] / 2))
    unset -n designed
  done
  IFS=, read -r PICTURE_LEFT PICTURE_TOP PICTURE_WIDTH PICTURE_HEIGHT <<<"$IMAGE1_BOUNDS"
  local margin left top width height
  margin=$(designed_length $DesignedClientMargin "$dpi")
  IFS=, read -r left top width height <<<"$BUTTON2_BOUNDS"
  CLIENT_WIDTH=$((left + width + margin)) CLIENT_HEIGHT=$((top + height + margin))
}
trap 'cleanup; wine_cleanup' EXIT

# controls_fault: nothing when the probe finds each control at its bounds as form_at designed them, otherwise
# where it finds those that are not.
controls_fault() {
  local report control found
  report=$({ "$WINE" "$PROBE" 2>/dev/null || true; } | tr -d '\r')
  for control in IMAGE1 BUTTON1 BUTTON2; do
    local -n designed_bounds=${control}_BOUNDS
    found=$(sed -n "s/^${control,,}_bounds=//p" <<<"$report")
    [ "$found" = "$designed_bounds" ] || echo "${control,,} at '$found', not $designed_bounds"
    unset -n designed_bounds
  done
}

# reference_picture PICTURE REFERENCE: the picture (any format ImageMagick reads) is the committed reference
# picture tests/reference/REFERENCE within the tolerance stated there; otherwise says what differs.
reference_picture() {
  convert "$1" -depth 8 "ppm:$SCRATCH/shown.ppm" &&
    convert "$here/../reference/$2" -depth 8 "ppm:$SCRATCH/committed.ppm" &&
    python3 "$here/reference_picture.py" "$SCRATCH/shown.ppm" "$SCRATCH/committed.ppm"
}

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
