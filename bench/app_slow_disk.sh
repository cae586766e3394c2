#!/usr/bin/env bash
# The real app's longest GUI-thread stall with its workspace folder on a
# file system that answers every call after DELAY seconds (see
# bench/app_slow_disk.py). A probe, never run by CTest: needs the build's
# benchmarks (-DPELK_BUILD_BENCHMARKS=ON) for the stall probe, Debian's
# python3-fusepy, /dev/fuse, xvfb-run, dbus-run-session and xdotool. APP
# defaults to the build's own; pass another build's to compare.
#
#   bench/app_slow_disk.sh [build dir] [runs] [delay] [app] [app_slow_disk.py options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build}"
runs="${2:-1}"
delay="${3:-2}"
app="${4:-$build/src/app/PelkTask}"
shift $(( $# < 4 ? $# : 4 ))
probe="$build/bench/libpelk_gui_stall_probe.so"
[ -f "$probe" ] || { echo "no stall probe at $probe: build with -DPELK_BUILD_BENCHMARKS=ON" >&2; exit 1; }
for run in $(seq 1 "$runs"); do
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- python3 "$root/bench/app_slow_disk.py" \
    --app "$app" --probe "$probe" --delay "$delay" "$@" || echo "run $run failed" >&2
done
