#!/usr/bin/env bash
# Installs the real peers that network tests run against:
# - from Debian: nginx-light (a web server for the catalogue download) and
#   node with npm (to run the mock chat server below). Daemons are never
#   started by the package: each test runs its own private instance.
# - from npm: the OpenAI-compatible mock server pinned in
#   tests/support/mock-llm, installed into the build folder
#   (<build>/test-peers/mock-llm) exactly as its lockfile says. `npm ci`
#   checks every download against the lockfile's integrity hash, and no
#   package's install scripts run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${PELK_BUILD_DIR:-$root/build}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=()
[ -x /usr/sbin/nginx ] || missing+=(nginx-light)
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

install_debian_packages() {
  # Refuse every service start while the packages install, unless the
  # machine already has a policy of its own.
  local policy=/usr/sbin/policy-rc.d own_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    own_policy=1
  fi
  # Waits for another package manager (automatic updates) to finish.
  . "$root/scripts/apt-wait.sh"
  local status=0
  apt_get update -qq || status=$?
  [ "$status" -ne 0 ] || apt_get install -y -qq --no-install-recommends "$@" || status=$?
  [ "$own_policy" -eq 1 ] && $sudo rm -f "$policy"
  [ "$status" -eq 0 ] || return "$status"
  # Systems without the policy hook (systemd presets) may still have started it.
  if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
    $sudo systemctl disable --now nginx >/dev/null 2>&1 || true
  fi
}
[ ${#missing[@]} -eq 0 ] || install_debian_packages "${missing[@]}"

# The npm packages, again only when the pinned lockfile changed since the
# last install.
pinned="$root/tests/support/mock-llm"
peer="$build/test-peers/mock-llm"
if ! cmp -s "$pinned/package-lock.json" "$peer/installed-package-lock.json" ||
   [ ! -d "$peer/node_modules/@dwmkerr/mock-llm" ]; then
  mkdir -p "$peer"
  rm -f "$peer/installed-package-lock.json"
  cp "$pinned/package.json" "$pinned/package-lock.json" "$pinned/.npmrc" "$peer/"
  (cd "$peer" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$pinned/package-lock.json" "$peer/installed-package-lock.json"
fi
