#!/usr/bin/env bash
# Eight `pelktask add`s at once on a generated 50,000-task workspace: every
# one must be stored. Slow (each add rewrites ~40 MB), so never run by CTest.
#
#   bench/concurrent_adds.sh [path/to/pelktask] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pelktask="${1:-$root/build/src/cli/pelktask}"
runs="${2:-3}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/xdg/QuespoOn/SharedProductivity"
mkdir -p "$folder"
python3 - "$folder/workspace.json.orig" <<'PY'
import json, sys, uuid, datetime
now = datetime.datetime.utcnow().replace(microsecond=0)
iso = lambda d: d.strftime('%Y-%m-%dT%H:%M:%SZ')
tasks = []
for i in range(50000):
    tasks.append({"id": str(uuid.uuid4()).upper(), "title": f"Task {i} with a typical title", "notes": "",
                  "status": "done" if i % 5 else "todo", "priority": "medium", "energyLevel": "medium",
                  "tags": ["work"], "subtasks": [], "blockedByTaskIDs": [], "estimatedMinutes": 30,
                  "trackedFocusSeconds": 0, "completedPomodoros": 0, "recurrence": {"none": {}},
                  "isPinnedToday": False, "createdAt": iso(now), "updatedAt": iso(now)})
json.dump({"schemaVersion": 1, "updatedAt": iso(now), "projects": [], "tasks": tasks, "timeBlocks": [],
           "settings": {}}, open(sys.argv[1], "w"), indent=2, sort_keys=True)
PY
status=0
for run in $(seq 1 "$runs"); do
  cp "$folder/workspace.json.orig" "$folder/workspace.json"
  pids=()
  for w in $(seq 1 8); do
    env XDG_DATA_HOME="$work/xdg" HOME="$work" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
      "$pelktask" add "Concurrent $run-$w" >"$work/out.$w" 2>&1 &
    pids+=($!)
  done
  failed=0
  for p in "${pids[@]}"; do wait "$p" || failed=$((failed + 1)); done
  stored=$(python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(sum(t['title'].startswith('Concurrent $run-') for t in d['tasks']))" "$folder/workspace.json")
  echo "run $run: $stored of 8 stored, $failed failed"
  [ "$stored" -eq 8 ] && [ "$failed" -eq 0 ] || status=1
done
exit $status
