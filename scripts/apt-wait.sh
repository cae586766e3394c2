# Sourced by the set-up scripts: apt-get that waits, up to five minutes, for
# another package manager (a desktop's automatic updates, another install)
# to let go of the package database, and says that it is waiting.
#   apt_get update -qq
#   apt_get install -y -qq --no-install-recommends <packages>
# `install` and the like wait through apt's own DPkg::Lock::Timeout; apt's
# `update` ignores that option (Debian 12's apt 2.6 fails at once on the
# lists lock), so it is tried again here until the lock is free.

apt_lock_wait_seconds=${PELK_APT_LOCK_WAIT_SECONDS:-300}

# The process holding the lock on <file> as "<name> (process <pid>)", from
# the kernel's table of locks; nothing when the lock is free.
apt_lock_holder() {
  local inode pid
  inode=$(stat -c %i "$1" 2>/dev/null) || return 0
  pid=$(awk -v ino="$inode" '{ for (i = 1; i <= NF; i++) if ($i ~ ":" ino "$") { print $(i - 1); exit } }' /proc/locks 2>/dev/null)
  [ -n "$pid" ] || return 0
  printf '%s (process %s)' "$(cat "/proc/$pid/comm" 2>/dev/null || echo unknown)" "$pid"
}

# Says which program holds one of the package locks; fails when none does.
apt_say_if_waiting() {
  local lock holder
  for lock in "$@"; do
    holder=$(apt_lock_holder "$lock")
    if [ -n "$holder" ]; then
      echo "Waiting for $holder to let go of $lock (up to $apt_lock_wait_seconds s)..." >&2
      return 0
    fi
  done
  return 1
}

apt_get() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  local timeout=(-o "DPkg::Lock::Timeout=$apt_lock_wait_seconds")
  if [ "${1:-}" != update ]; then
    apt_say_if_waiting /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock || true
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${timeout[@]}" "$@"
    return
  fi
  local deadline=$((SECONDS + apt_lock_wait_seconds)) said=0 status errors
  errors=$(mktemp)
  while :; do
    [ "$said" -eq 1 ] || { apt_say_if_waiting /var/lib/apt/lists/lock && said=1; }
    status=0
    $sudo apt-get "${timeout[@]}" "$@" 2>"$errors" || status=$?
    if [ "$status" -ne 0 ] && grep -q 'Could not get lock' "$errors" && [ "$SECONDS" -lt "$deadline" ]; then
      if [ "$said" -eq 0 ]; then
        echo "Waiting for another package manager to let go of /var/lib/apt/lists/lock (up to $apt_lock_wait_seconds s)..." >&2
        said=1
      fi
      sleep 2
      continue
    fi
    cat "$errors" >&2
    rm -f "$errors"
    return "$status"
  done
}
