"""A program that rewrites the workspace file in place, without the lock,
as `cp` over the file or an editor that saves in place does: it truncates
the file, pauses, and writes the whole text again, at once or in PIECES
pieces spread over the pause. Each rewrite carries one edit of its own (the
title of one task).

inplace_writer.py WORKSPACE SECONDS PAUSE PIECES [SEED]
Runs for SECONDS seconds. Before each edit it reads the file and checks that
its last edit is still there; a title found otherwise is an edit reverted
by another writer. A read that finds the file short or empty (another
writer's own step, or ours seen by nobody) is tried again a moment later.
Prints "edits reverted unread" and exits 0.
"""
import json
import os
import random
import sys
import time

from edit_check import edited_task

path, seconds, pause, pieces = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 11)
end = time.monotonic() + seconds
task_id = None
last = None
edits = reverted = unread = 0
while time.monotonic() < end:
    try:
        with open(path, "rb") as f:
            doc = json.loads(f.read())
    except (OSError, ValueError):
        unread += 1
        time.sleep(0.05)
        continue
    task, task_id, lost = edited_task(doc, task_id, last, lambda tasks: tasks[-1])
    reverted += lost
    if task is None:
        break
    edits += 1
    last = "In-place edit %d" % edits
    task["title"] = last
    text = json.dumps(doc, indent=2, sort_keys=True).encode()
    # The same file, the same inode: truncated first, then written again.
    fd = os.open(path, os.O_WRONLY | os.O_TRUNC)
    try:
        if pieces <= 1:
            time.sleep(pause)
            os.write(fd, text)
        else:
            step = (len(text) + pieces - 1) // pieces
            for i in range(pieces):
                time.sleep(pause / pieces)
                os.write(fd, text[i * step : (i + 1) * step])
        os.fsync(fd)
    finally:
        os.close(fd)
    time.sleep(rng.uniform(0.2, 0.5))
print(edits, reverted, unread, flush=True)
