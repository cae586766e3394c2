#!/usr/bin/env bash
# The studio's longest GUI-thread stall under two shell loops of
# `pelktask add` and a capture a second on a 5,000-task workspace, with the
# store's work on its own thread and (for comparison) on the GUI thread.
# Each run gets a session bus of its own, so the adds' change notices reach
# the studio as they would on a desktop.
#
#   bench/app_gui_stall.sh [build dir] [seconds] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build}"
seconds="${2:-60}"
runs="${3:-1}"
for run in $(seq 1 "$runs"); do
  for mode in "" "--caller-thread"; do
    dbus-run-session -- "$build/bench/bench_app_gui_stall" --seconds "$seconds" --pelktask "$build/src/cli/pelktask" $mode || true
  done
done
