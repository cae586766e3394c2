#!/usr/bin/env bash
# Runs a command on a private Xvfb server of its own:
#   with-private-x.sh [--screen WxHxD] command [args...]
# The server picks a free display number itself and reports it (-displayfd).
# `xvfb-run -a` looks for a free number before it starts the server, so two
# tests started at once could get the same one: the second then talked to
# the first one's server, window manager included.
set -u
screen=1280x1024x24
if [ "${1:-}" = "--screen" ]; then
  screen=$2
  shift 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/pelk-x.XXXXXX") || exit 1
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/server.log" 2>&1 &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# An empty read means the server ended before it took a display.
read -r number < "$dir/display"
if [ -z "${number:-}" ]; then
  echo "with-private-x: Xvfb did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
