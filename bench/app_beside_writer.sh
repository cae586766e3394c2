#!/usr/bin/env bash
# The real app beside another program rewriting its workspace file (in
# place with 0.4-2 s pauses, in 20 pieces over 2 s, in place under the
# lock; and, for reference, none) for SECONDS seconds while a capture is
# typed every 1-2 s: the writer's edits reverted, copies set aside,
# captures typed and kept, and the longest GUI-thread stall (overall and
# outside the captures' own panel), RUNS runs of each. Each run has an X server
# (xvfb-run), a session bus and a home of its own. A benchmark, never run by
# CTest; needs the build's benchmarks (-DPELK_BUILD_BENCHMARKS=ON) for the
# stall probe, xvfb-run, dbus-run-session and xdotool.
#
#   bench/app_beside_writer.sh [build dir] [seconds] [runs] [mode...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build}"
seconds="${2:-30}"
runs="${3:-3}"
shift $(( $# < 3 ? $# : 3 ))
modes=("$@")
[ ${#modes[@]} -gt 0 ] || modes=(none in-place pieces locked)
probe="$build/bench/libpelk_gui_stall_probe.so"
[ -f "$probe" ] || { echo "no stall probe at $probe: build with -DPELK_BUILD_BENCHMARKS=ON" >&2; exit 1; }
out=$(mktemp -d /tmp/pelk-beside-results-XXXXXX)
for mode in "${modes[@]}"; do
  for run in $(seq 1 "$runs"); do
    xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- python3 "$root/bench/app_beside_writer.py" run \
      --app "$build/src/app/PelkTask" --probe "$probe" --mode "$mode" --seconds "$seconds" --seed "$run" \
      --out "$out/$mode-$run.json" || echo "run $mode $run failed" >&2
  done
done
echo "results: $out"
python3 "$root/bench/app_beside_writer.py" table "$out"/*.json
