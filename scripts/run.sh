#!/usr/bin/env bash
# Sets up, builds and runs. With arguments, runs the `pelktask` CLI with them;
# without, starts the PelkTask app.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >&2
build="${PELK_BUILD_DIR:-$root/build}"
if [ $# -gt 0 ]; then
  exec "$build/src/cli/pelktask" "$@"
fi
exec "$build/src/app/PelkTask"
