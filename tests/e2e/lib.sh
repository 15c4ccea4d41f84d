# Shared by the end-to-end tests: a private Xvfb server, the program started as a user starts it, screenshots,
# the save dialog, and the number the program should show; each job in a file of its own beside this one.
# Usage from a test: source lib.sh PROGRAM RENDER_NUMBER
set -euo pipefail

NOMER=$1
RENDER_NUMBER=$2
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCRATCH=$(mktemp -d /tmp/nomer-e2e-XXXXXX)
export XDG_RUNTIME_DIR=$SCRATCH/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$SCRATCH/work"
# Qt picks GTK's dialogs where the desktop is GNOME or XFCE: the tests see Qt's own unless they ask for GTK's.
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP
export LC_ALL=C.UTF-8 # xprop prints the caption and icon as UTF-8 text only in a UTF-8 locale

source "$E2E_DIR/../support/checks.sh"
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

# The form's numbers (client size, picture bounds, button middles, colours, captions) as the core describes the
# form; a script without the reference renderer reads them from its own platform's tool.
[ ! -x "$RENDER_NUMBER" ] || eval "$("$RENDER_NUMBER" --form)"
