#!/usr/bin/env bash
# Start-up and memory of the PelkTask app beside two desktop task managers,
# through the shared peers tools (../shared/tools/peers, README there): each
# app in a fresh home with N open tasks under its own Xvfb and session bus,
# interleaved round by round; spawn to the first mapped window, then resident
# memory 3 s later.
#
#   bench/app_start_vs_peers.sh [N] [build]     # N = 1000 by default
#   RUNS="1 2 3" bench/app_start_vs_peers.sh     # fewer rounds
#   PELK_RENDERER=opengl bench/app_start_vs_peers.sh   # force Mesa's OpenGL
#
# Needs the peers (endeavour, zanshin with akonadi) and mapwait built as the
# peers README says; prints PelkTask's median over the peers' median and its RSS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
N=${1:-1000}
build=${2:-$root/build}
peers=${PELK_PEERS_DIR:-$root/../shared/tools/peers}
[ -x "$peers/mapwait" ] || cc -O2 -o "$peers/mapwait" "$peers/mapwait.c" -lX11
app="$build/src/app/PelkTask"
if [ "${PELK_RENDERER:-}" = opengl ]; then
  wrapper=$(mktemp /tmp/pelk-app-XXXXXX)
  printf '#!/bin/sh\nQSG_RHI_BACKEND=opengl exec %q "$@"\n' "$app" > "$wrapper"
  chmod +x "$wrapper"
  app=$wrapper
fi
export PEERS_DIR=${PEERS_DIR:-/tmp/peers}
PELK_APP="$app" "$peers/series3.sh" "$N"
cd "$PEERS_DIR" && python3 "$peers/ratio.py" && python3 "$peers/summarize.py"
