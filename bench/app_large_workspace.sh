#!/usr/bin/env bash
# The app as a person meets it with a large workspace: for each count of open
# tasks, RUNS runs (3 by default), each in a fresh home under its own Xvfb and
# session bus through the shared peers tools (../shared/tools/peers, README
# there): spawn to the studio window mapped, resident memory 3 s later, then
# CAPTURES quick captures (50 by default) through the global hot key, each
# timed from the hot key to the capture panel mapped and from Return to the
# task in the workspace file, and the memory after them. Then, in the same
# window, each tab by its shortcut (TAB_ROUNDS rounds) and each keystroke of
# a search typed and deleted, timed until the window is drawn (SHOWN_WINDOW=0
# leaves them out). Prints the medians beside the targets. A benchmark, never
# run by CTest.
#
#   bench/app_large_workspace.sh [N...] [-- build]    # N = 1000 10000 50000 by default
#   RUNS="1" CAPTURES=20 bench/app_large_workspace.sh 1000
#   PELK_APP=/path/to/PelkTask bench/app_large_workspace.sh 10000
#
# Needs xvfb-run, dbus-run-session, python3 with libX11 and libXtst, and the
# peers' mapwait (built here when missing). CAPTURE_BUDGET_S (900) stops a
# run's captures once spent, for builds where each capture takes seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
counts=()
build=$root/build
while [ $# -gt 0 ]; do
  case $1 in
    --) build=$2; shift 2 ;;
    *) counts+=("$1"); shift ;;
  esac
done
[ ${#counts[@]} -gt 0 ] || counts=(1000 10000 50000)
peers=${PELK_PEERS_DIR:-$root/../shared/tools/peers}
[ -x "$peers/mapwait" ] || cc -O2 -o "$peers/mapwait" "$peers/mapwait.c" -lX11
export APP_CMD=${PELK_APP:-$build/src/app/PelkTask}
[ -x "$APP_CMD" ] || { echo "no app at $APP_CMD" >&2; exit 1; }
export PEERS_DIR=${PEERS_DIR:-$(mktemp -d /tmp/pelk-large-XXXXXX)}
# inner.sh evaluates the hook with the run's folder and the app's pid set.
shown="SHOWN_WINDOW=${SHOWN_WINDOW:-1} TAB_ROUNDS=${TAB_ROUNDS:-3} SEARCH_DX=${SEARCH_DX:--523} SEARCH_DY=${SEARCH_DY:-54}"
export EXTRA_WAIT_HOOK="CAPTURES=${CAPTURES:-50} CAPTURE_BUDGET_S=${CAPTURE_BUDGET_S:-900} $shown python3 $root/bench/app_large_workspace.py drive \"\$OUT\" \"\$pid\""
for n in "${counts[@]}"; do
  for r in ${RUNS:-1 2 3}; do
    "$peers/run_one.sh" pelktask "$n" "r$r"
    rm -rf "$PEERS_DIR/homes/pelktask-$n-r$r"
  done
done
echo "app: $APP_CMD   results: $PEERS_DIR/results"
python3 "$root/bench/app_large_workspace.py" table "$PEERS_DIR" "${counts[@]}"
