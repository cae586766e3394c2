#!/usr/bin/env bash
# Installs the Debian packages (only the missing ones), configures and builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t packages < <(grep -v '^\s*#' "$root/scripts/packages.txt" | sed '/^\s*$/d')
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # Waits for another package manager (automatic updates) to finish.
  . "$root/scripts/apt-wait.sh"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
build="${PELK_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${PELK_BUILD_TYPE:-RelWithDebInfo}" ${PELK_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)"
