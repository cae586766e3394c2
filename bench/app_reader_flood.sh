#!/usr/bin/env bash
# A listening screen reader beside the studio's tab switches (see
# bench/app_reader_flood.py): RUNS runs (1 by default) of each app given, each
# a fresh home, X server, session bus and accessibility bus. A benchmark,
# never run by CTest; needs xvfb-run, dbus-run-session, openbox, xdotool,
# at-spi2-core and python3-pyatspi. APP defaults to the build's own; give two
# to compare a build before and after.
#
#   bench/app_reader_flood.sh [build dir] [runs] [switches] [app...]
#   bench/app_reader_flood.sh build 2 12 /old/PelkTask build/src/app/PelkTask
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build}"
runs="${2:-1}"
switches="${3:-12}"
shift $(( $# < 3 ? $# : 3 ))
apps=("$@")
[ ${#apps[@]} -gt 0 ] || apps=("$build/src/app/PelkTask")
out=$(mktemp -d /tmp/pelk-reader-flood-XXXXXX)
for run in $(seq 1 "$runs"); do
  n=0
  for app in "${apps[@]}"; do
    n=$((n + 1))
    xvfb-run -a -s "-screen 0 1366x768x24" dbus-run-session -- /usr/bin/python3 "$root/bench/app_reader_flood.py" run \
      --app "$app" --switches "$switches" --out "$out/app$n-run$run.json" || echo "run $run of $app failed" >&2
  done
done
echo "results: $out"
/usr/bin/python3 "$root/bench/app_reader_flood.py" table "$out"/*.json
