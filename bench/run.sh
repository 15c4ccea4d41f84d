#!/usr/bin/env bash
# Runs every benchmark and prints each figure beside the floor it is measured against in the same run.
# usage: bench/run.sh [BUILD_FOLDER]   (default: build, as ./test.sh leaves it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/bench/bench_core" ] || cmake --build "$build"
scratch=$(mktemp -d /tmp/nomer-bench-XXXXXX)
# The X server as the end-to-end tests start theirs.
SCRATCH=$scratch
source tests/support/checks.sh
source tests/e2e/xserver.sh
finish() {
  stop_xvfb
  rm -rf "$scratch"
}
trap finish EXIT
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "== encoder and press (Google Benchmark, median of 5 repetitions, the cases interleaved at random)"
# Interleaved, each figure and its floor meet the same moments of the machine's load.
"$build/bench/bench_core" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$scratch/core.json" --benchmark_out_format=json >/dev/null
python3 - "$scratch/core.json" <<'PY'
import json, sys
times = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
         if b.get("aggregate_name") == "median"}
print(f"EncodeJpeg {times['EncodeJpeg'] / 1000:.1f} us, bare libjpeg {times['BareLibjpeg'] / 1000:.1f} us,"
      f" ratio {times['EncodeJpeg'] / times['BareLibjpeg']:.3f} (target <= 1.05)")
print(f"press (serial + fill + draw) {times['Press'] / 1000:.1f} us (target < 40 us)")
print(f"fill + draw {times['FillAndDrawNumber'] / 1000:.1f} us, QPainter::drawText {times['QPainterDrawText'] / 1000:.1f} us,"
      f" ratio {times['FillAndDrawNumber'] / times['QPainterDrawText']:.3f} (target <= 1)")
PY

echo "== a press with a tmpfs root (anonymous device) and a long mount table, in a private mount namespace"
if [ "$(id -u)" -eq 0 ]; then
  # The report on standard output: the benchmark runs chrooted into its tmpfs, where no file of ours is.
  "$build/bench/bench_press_mounts" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$scratch/mounts.json"
  python3 - "$scratch/mounts.json" <<'PY'
import json, sys
text = open(sys.argv[1]).read()
if not text.startswith("{"):
    sys.exit(print(text.strip()))
for b in json.loads(text)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        mounts = int(b["run_name"].split("/")[1])
        target = 40 if mounts < 100 else 100
        print(f"press with {mounts} mounts {b['real_time'] / 1000:.1f} us (cpu {b['cpu_time'] / 1000:.1f} us, target < {target} us)")
PY
else
  echo "(skipped: a private mount namespace needs root)"
fi

echo "== first press in a fresh process, font loading included (median of 21)"
for _ in $(seq 21); do "$build/bench/bench_first_press" 2>/dev/null; done | sort -n | sed -n 11p |
  awk '{printf "first press %.0f us (target < 2000 us)\n", $1}'

echo "== start-up to first paint and peak memory under Xvfb (median of 30 alternating runs)"
start_xvfb 1280 1024
"$build/bench/bench_startup" 30 "$build/bench/bench_minimal_window" "$build/app/nomer"
echo "(targets: ratio <= 1.03, difference <= +4 MiB)"
