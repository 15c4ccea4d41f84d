# A display that is not there, named or not: one line saying so and status 1, never Qt's abort and its advice
# to reinstall.
source "$(dirname "$0")/lib.sh"

# A display number nobody answers on, and a Wayland socket name that does not exist in our runtime folder.
absent=99
while xdpyinfo -display ":$absent" >/dev/null 2>&1 || [ -e "/tmp/.X11-unix/X$absent" ]; do absent=$((absent + 1)); done

# case: the variables (env's words: unset ones first), and the line expected
cases=(
  "-u DISPLAY -u WAYLAND_DISPLAY|^nomer needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set\.$"
  "-u WAYLAND_DISPLAY DISPLAY=:$absent|^nomer cannot open the graphical display named by DISPLAY=:$absent: .*:$absent"
  "-u DISPLAY WAYLAND_DISPLAY=nomer-absent|^nomer cannot open the graphical display named by WAYLAND_DISPLAY=nomer-absent: "
  "DISPLAY=:$absent WAYLAND_DISPLAY=nomer-absent|^nomer cannot open the graphical display named by DISPLAY=:$absent WAYLAND_DISPLAY=nomer-absent: "
)
for case in "${cases[@]}"; do
  read -ra variables <<<"${case%%|*}"
  expected=${case#*|}
  status=0
  (cd "$SCRATCH/work" && exec timeout 30 env "${variables[@]}" "$NOMER") >"$SCRATCH/out.log" 2>"$SCRATCH/err.log" || status=$?
  [ "$status" = 1 ] || fail "${case%%|*}: status $status, not 1: $(cat "$SCRATCH/err.log")"
  [ "$(wc -l <"$SCRATCH/err.log")" = 1 ] || fail "${case%%|*}: not one line: $(cat "$SCRATCH/err.log")"
  contains -E "$expected" <"$SCRATCH/err.log" || fail "${case%%|*}: said $(cat "$SCRATCH/err.log")"
  [ ! -s "$SCRATCH/out.log" ] || fail "${case%%|*}: printed $(cat "$SCRATCH/out.log")"
  pass "${case%%|*}: $(cat "$SCRATCH/err.log"), status 1"
done
