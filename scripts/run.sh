#!/usr/bin/env bash
# Sets up, builds and runs. With arguments, runs the `pelktask` CLI with them;
# without, starts the PelkTask app.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${PELK_BUILD_DIR:-$root/build}"
if [ -f "$build/build.ninja" ]; then
  # A configured tree: Ninja re-runs CMake by itself when a CMake file
  # changed, and otherwise only checks what is out of date (called directly,
  # it starts faster than through `cmake --build`).
  ninja -C "$build" >&2
else
  "$root/scripts/setup.sh" >&2
fi
if [ $# -gt 0 ]; then
  exec "$build/src/cli/pelktask" "$@"
fi
exec "$build/src/app/PelkTask"
