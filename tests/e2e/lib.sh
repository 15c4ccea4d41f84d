# Shared by the end-to-end tests: a private Xvfb server, the program started as a user starts it, screenshots,
# the save dialog, and the number the program should show; each job in a file of its own beside this one.
# Usage from a test: source lib.sh PROGRAM RENDER_NUMBER (the core's drawing of a number, which the screen and
# the saved file must show exactly; the form's numbers and the picture's design are written out below).
set -euo pipefail

NOMER=$1
RENDER_NUMBER=$2
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCRATCH=$(mktemp -d /tmp/nomer-e2e-XXXXXX)
export XDG_RUNTIME_DIR=$SCRATCH/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$SCRATCH/work"
# Qt keeps the save dialog's last folder in the user's settings: each test has its own, so that tests run at
# once never open the dialog in each other's folders.
export XDG_CONFIG_HOME=$SCRATCH/config
# Qt picks GTK's dialogs where the desktop is GNOME or XFCE: the tests see Qt's own unless they ask for GTK's.
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP
export LC_ALL=C.UTF-8 # xprop prints the caption and icon as UTF-8 text only in a UTF-8 locale

source "$E2E_DIR/../support/checks.sh"
source "$E2E_DIR/../support/reference_jpeg.sh"
source "$E2E_DIR/xserver.sh"
source "$E2E_DIR/program.sh"
source "$E2E_DIR/screen.sh"
source "$E2E_DIR/dialogs.sh"
source "$E2E_DIR/expected_serial.sh"

cleanup() {
  set +e
  stop_program
  stop_helpers
  stop_xvfb
  rm -rf "$SCRATCH"
  return 0
}
trap cleanup EXIT

# The form as designed, in pixels at 96 pixels per inch, written out here rather than read from the program, so
# that a wrong constant in it fails the tests: the client area once fitted (8 pixels beyond the second button),
# the picture's bounds, the buttons' middles (where a click lands), the colours, the reserve below the screen's
# middle when centring, the captions and the suggested file name.
CLIENT_WIDTH=401 CLIENT_HEIGHT=169
PICTURE_LEFT=8 PICTURE_TOP=8 PICTURE_WIDTH=385 PICTURE_HEIGHT=89
BUTTON1_X=200 BUTTON1_Y=116 BUTTON2_X=200 BUTTON2_Y=148
FILL_COLOR=48,128,255 FILL_COLOR_HEX=3080FF NUMBER_COLOR=0,0,128 NUMBER_COLOR_HEX=000080
VERTICAL_RESERVE=28
FORM_CAPTION='ОПРЕДЕЛЕНИЕ СЕРИЙНОГО НОМЕРА ДИСКА C:\'
BUTTON1_CAPTION='ОПРЕДЕЛИТЬ НОМЕР ДИСКА C:\'
BUTTON2_CAPTION='СОХРАНИТЬ НОМЕР, КАК ФАЙЛ  NOMER_C.JPG'
SAVE_FILE_NAME='NOMER_C.JPG'

# designed_picture PICTURE TEXT|- [PIXEL-RATIO]: the picture (any format ImageMagick reads) is the designed one
# showing TEXT (- for blank); otherwise says what differs.
designed_picture() {
  convert "$1" -depth 8 "ppm:$SCRATCH/designed.ppm" && python3 "$E2E_DIR/designed_picture.py" "$SCRATCH/designed.ppm" "${@:2}"
}
