#!/usr/bin/env bash
# Alt+Super+T by real key presses, counted (see bench/app_hot_key.py): RUNS
# runs (1 by default) under each window manager given (openbox by default;
# xfwm4, mutter, metacity and kwin_x11 where installed), each run a fresh
# home, X server and session bus, PRESSES presses (20 by default) in each of
# four states. A
# benchmark, never run by CTest; needs xvfb-run, dbus-run-session, xdotool,
# xprop and xmessage. APP defaults to the build's own.
#
#   bench/app_hot_key.sh [build dir] [runs] [presses] [app] [window manager...]
#   bench/app_hot_key.sh build 3 20 "" openbox xfwm4 mutter metacity kwin_x11
#
# TYPE_AFTER_MS=40 types each title 40 ms after its press, without waiting
# for the panel (see --type-after in app_hot_key.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build}"
runs="${2:-1}"
presses="${3:-20}"
app="${4:-}"
[ -n "$app" ] || app="$build/src/app/PelkTask"
shift $(( $# < 4 ? $# : 4 ))
managers=("$@")
[ ${#managers[@]} -gt 0 ] || managers=(openbox)
out=$(mktemp -d /tmp/pelk-hot-key-XXXXXX)
for wm in "${managers[@]}"; do
  command -v "$wm" >/dev/null || { echo "$wm is not installed: left out" >&2; continue; }
  for run in $(seq 1 "$runs"); do
    xvfb-run -a -s "-screen 0 1366x768x24" dbus-run-session -- python3 "$root/bench/app_hot_key.py" run \
      --app "$app" --wm "$wm" --presses "$presses" --out "$out/$wm-$run.json" \
      ${TYPE_AFTER_MS:+--type-after "$TYPE_AFTER_MS"} \
      || echo "run $run under $wm failed" >&2
  done
done
echo "results: $out"
python3 "$root/bench/app_hot_key.py" table "$out"/*.json
