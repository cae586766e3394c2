"""A sync tool as found on users' machines: it replaces the workspace file by
deleting it and writing a new one, each time with one edit of its own (the
title of one task), with or without taking the workspace lock.

sync_tool.py WORKSPACE LOCK|- EDITS SECONDS [SEED]
Stops after EDITS edits or SECONDS seconds, whichever comes first (0: no
limit of that kind). Before each edit it reads the file and checks that its
last edit is still there; a title found otherwise is an edit reverted by
another writer. Prints "edits reverted unread" and exits 0.
"""
import fcntl
import json
import os
import random
import sys
import time

path, lock = sys.argv[1], sys.argv[2]
limit, seconds = int(sys.argv[3]), float(sys.argv[4])
rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 7)
end = time.monotonic() + seconds if seconds > 0 else None
task_id = None
last = None
edits = reverted = unread = 0
while (limit <= 0 or edits < limit) and (end is None or time.monotonic() < end):
    held = open(lock, "a") if lock != "-" else None
    if held:
        fcntl.flock(held, fcntl.LOCK_EX)
    try:
        try:
            with open(path, "rb") as f:
                doc = json.loads(f.read())
        except (OSError, ValueError):
            # Between another writer's steps: looked at again next time.
            unread += 1
            time.sleep(0.01)
            continue
        tasks = {t["id"]: t for t in doc["tasks"]}
        if task_id is None:
            task_id = doc["tasks"][0]["id"]
        task = tasks.get(task_id)
        if task is None or (last is not None and task["title"] != last):
            reverted += 1
            print("reverted: found %r after writing %r" % (task and task["title"], last), file=sys.stderr, flush=True)
        if task is None:
            break
        edits += 1
        last = "Tool edit %d" % edits
        task["title"] = last
        text = json.dumps(doc, indent=2, sort_keys=True).encode()
        os.remove(path)
        # Created, then written in two steps: another reader may see it
        # empty or cut short for a moment, as with any such tool.
        with open(path, "wb") as f:
            f.write(text[: len(text) // 2])
            f.flush()
            time.sleep(0.002)
            f.write(text[len(text) // 2 :])
            f.flush()
            os.fsync(f.fileno())
    finally:
        if held:
            fcntl.flock(held, fcntl.LOCK_UN)
            held.close()
    time.sleep(rng.uniform(0.1, 0.3))
print(edits, reverted, unread, flush=True)
