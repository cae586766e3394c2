#!/usr/bin/env bash
# The GUI thread at the first quick captures after a start, RUNS runs (3 by
# default) of each condition: each run a fresh home, X server (xvfb-run)
# and session bus; five captures through the hot key, the longest stall at
# each Return (see bench/app_first_capture.py). A benchmark, never run by
# CTest; needs the build's benchmarks (-DPELK_BUILD_BENCHMARKS=ON) for the
# stall probe, xvfb-run, dbus-run-session and xdotool, and openbox for the
# conditions with a window manager. APP defaults to the build's own; pass
# another build's to compare. A condition is the options of
# `app_first_capture.py run`, quoted as one argument; without any, the
# default set below.
#
#   bench/app_first_capture.sh [build dir] [runs] [app] [condition...]
#   bench/app_first_capture.sh build 5 "" "--tasks 5000 --studio shown --wm openbox"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build}"
runs="${2:-3}"
app="${3:-}"
[ -n "$app" ] || app="$build/src/app/PelkTask"
shift $(( $# < 3 ? $# : 3 ))
conditions=("$@")
[ ${#conditions[@]} -gt 0 ] || conditions=(
  ""
  "--writer in-place"
  "--studio shown --wm openbox"
  "--studio shown --wm openbox --scale 1.25"
  "--tasks 5000"
  "--tasks 5000 --studio shown --wm openbox --writer in-place"
  "--open dbus --wm openbox"
)
probe="$build/bench/libpelk_gui_stall_probe.so"
[ -f "$probe" ] || { echo "no stall probe at $probe: build with -DPELK_BUILD_BENCHMARKS=ON" >&2; exit 1; }
out=$(mktemp -d /tmp/pelk-first-capture-XXXXXX)
n=0
for condition in "${conditions[@]}"; do
  n=$((n + 1))
  for run in $(seq 1 "$runs"); do
    # shellcheck disable=SC2086 # a condition is a list of options
    xvfb-run -a -s "-screen 0 1366x768x24" dbus-run-session -- python3 "$root/bench/app_first_capture.py" run \
      --app "$app" --probe "$probe" --seed "$run" --out "$out/$n-$run.json" $condition >/dev/null \
      || echo "run $run of \"$condition\" failed" >&2
  done
done
echo "results: $out"
python3 "$root/bench/app_first_capture.py" table "$out"/*.json
