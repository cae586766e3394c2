#!/usr/bin/env bash
# Whole-command timings of `pelktask` against Taskwarrior on the same tasks.
# Needs: hyperfine, taskwarrior, python3, GNU time (Debian packages; installed here when
# missing, never by CI). Never run by CTest.
#
#   bench/cli_vs_taskwarrior.sh [path/to/pelktask]
#
# Builds three data sets (500 open + 1,500 completed, 2,000 + 6,000 and
# 10,000 + 40,000), imports them into both tools in private folders and prints
# each ratio. PELK_BENCH_DIR chooses where the data lives (a tmpfs folder such
# as /dev/shm shows the ratios without the cost of flushing to disk).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pelktask="${1:-$root/build/src/cli/pelktask}"
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v task >/dev/null || missing+=(taskwarrior)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

work=$(mktemp -d "${PELK_BENCH_DIR:-${TMPDIR:-/tmp}}/pelk-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

make_data() { # open completed dir
  python3 - "$1" "$2" "$3" <<'PY'
import json, sys, uuid, datetime, os
open_n, done_n, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
now = datetime.datetime.utcnow().replace(microsecond=0)
iso = lambda d: d.strftime('%Y-%m-%dT%H:%M:%SZ')
tw = lambda d: d.strftime('%Y%m%dT%H%M%SZ')
tasks, tw_tasks = [], []
for i in range(open_n + done_n):
    done = i >= open_n
    u = str(uuid.uuid4()).upper()
    created = now - datetime.timedelta(days=i % 90)
    due = now + datetime.timedelta(days=(i % 15) - 5)
    t = {"id": u, "title": f"Task {i} with a typical title", "notes": "", "status": "done" if done else "todo",
         "priority": ["urgent", "high", "medium", "low"][i % 4], "energyLevel": "medium",
         "tags": ["work", f"t{i % 7}"], "subtasks": [], "blockedByTaskIDs": [], "estimatedMinutes": 30,
         "trackedFocusSeconds": 0, "completedPomodoros": 0, "recurrence": {"none": {}},
         "isPinnedToday": i % 13 == 0, "createdAt": iso(created), "updatedAt": iso(created)}
    if i % 3 == 0:
        t["dueDate"] = iso(due)
    if done:
        t["completedAt"] = iso(now - datetime.timedelta(days=i % 30))
    tasks.append(t)
    w = {"uuid": u.lower(), "description": t["title"], "status": "completed" if done else "pending",
         "entry": tw(created), "modified": tw(created), "tags": t["tags"], "priority": ["H", "H", "M", "L"][i % 4]}
    if i % 3 == 0:
        w["due"] = tw(due)
    if done:
        w["end"] = tw(now - datetime.timedelta(days=i % 30))
    tw_tasks.append(w)
ws = {"schemaVersion": 1, "updatedAt": iso(now), "projects": [], "tasks": tasks, "timeBlocks": [], "settings": {}}
os.makedirs(f"{out}/xdg/QuespoOn/SharedProductivity", exist_ok=True)
json.dump(ws, open(f"{out}/xdg/QuespoOn/SharedProductivity/workspace.json", "w"), indent=2, sort_keys=True)
json.dump(tw_tasks, open(f"{out}/tw.json", "w"))
PY
}

run_set() { # label open completed
  local label=$1 dir="$work/$1"
  mkdir -p "$dir/tw"
  make_data "$2" "$3" "$dir"
  local rc="$dir/taskrc"
  cat > "$rc" <<RC
data.location=$dir/tw
hooks=off
color=off
verbose=nothing
gc=off
confirmation=off
recurrence=off
RC
  export TASKRC="$rc"
  task import "$dir/tw.json" >/dev/null 2>&1
  local env="env XDG_DATA_HOME=$dir/xdg HOME=$dir TASKRC=$rc DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"
  # Each tool starts from its data in its own stored form, as a user's is:
  # Taskwarrior's after the import, pelktask's once a store has written it
  # (one capture; the generated file only resembles that form).
  $env $pelktask add "Seed the store's own form" >/dev/null
  # Writers restore pristine copies (attributes included) before every run
  # so each run does the same work on the same data.
  cp -a "$dir/xdg" "$dir/xdg.orig"; cp -a "$dir/tw" "$dir/tw.orig"
  local restore="rm -rf $dir/xdg $dir/tw && cp -a $dir/xdg.orig $dir/xdg && cp -a $dir/tw.orig $dir/tw"
  local first_open
  first_open=$(python3 -c "import json;print(json.load(open('$dir/xdg/QuespoOn/SharedProductivity/workspace.json'))['tasks'][0]['id'][:8])")
  hyperfine -N --warmup 3 --min-runs 20 --export-json "$dir/list.json" \
    -n "pelktask list" "$env $pelktask list" -n "task list" "$env task list" >/dev/null
  hyperfine -N --warmup 2 --min-runs 10 --export-json "$dir/export.json" \
    -n "pelktask list --all --json" "$env $pelktask list --all --json" -n "task export" "$env task export" >/dev/null
  # Peak memory of the reading commands (maximum resident set, GNU time).
  for args in "list" "list --all --json"; do
    /usr/bin/time -f "%M" -o "$dir/rss" $env $pelktask $args >/dev/null
    printf '%12s  pelktask %-19s peak RSS %6d KiB\n' "$label" "$args" "$(tail -1 "$dir/rss")"
  done
  # Peak memory of a capture, against the size of the file it rewrites.
  eval "$restore"
  /usr/bin/time -f "%M" -o "$dir/rss" $env $pelktask add Benchmark capture >/dev/null
  printf '%12s  pelktask %-19s peak RSS %6d KiB, file %6d KiB\n' "$label" "add" "$(tail -1 "$dir/rss")" \
    "$(( $(stat -c %s "$dir/xdg.orig/QuespoOn/SharedProductivity/workspace.json") / 1024 ))"
  hyperfine --warmup 2 --min-runs 20 --prepare "$restore" --export-json "$dir/add.json" \
    -n "pelktask add" "$env $pelktask add Benchmark capture '#Bench' ~20m" -n "task add" "$env task add Benchmark capture" >/dev/null
  hyperfine --warmup 2 --min-runs 20 --prepare "$restore" --export-json "$dir/done.json" \
    -n "pelktask done" "$env $pelktask done $first_open" -n "task done" "$env task 1 done" >/dev/null
  python3 - "$label" "$dir" <<'PY'
import json, sys
label, d = sys.argv[1], sys.argv[2]
for name in ["list", "export", "add", "done"]:
    try:
        r = json.load(open(f"{d}/{name}.json"))["results"]
    except Exception:
        continue
    a, b = r[0], r[1]
    print(f"{label:>12}  {a['command']:<28} {a['mean']*1000:8.2f} ms   {b['command']:<12} {b['mean']*1000:8.2f} ms   ratio {a['mean']/b['mean']:.2f}")
PY
}

# PELK_BENCH_SETS picks sets by label (default: all three).
for set in ${PELK_BENCH_SETS:-500+1500 2000+6000 10000+40000}; do
  run_set "$set" "${set%+*}" "${set#*+}"
done
