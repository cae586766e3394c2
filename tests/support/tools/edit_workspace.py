"""Another program changing workspace.json without the store and without a
word on the bus, as a sync tool, a script or an editor does:

  edit_workspace.py WORKSPACE WAY [--lock PATH] [--hold S]
                    [--complete ID --at ISO] [--rename ID=TITLE]...
                    [--notes ID=TEXT]...

WAY is how the text goes back:
  rename    a new copy written beside the file and renamed over it
  in-place  the file cut and the whole text written into it again

--complete marks a task done at the instant --at; --rename gives a task a
new title, --notes new notes (each may be given for several tasks). --lock takes the workspace lock (flock) around the read and the
write and keeps it --hold seconds after the write (0.3 s by default).

Prints CLOCK_MONOTONIC in nanoseconds at the moment the write settled (the
rename done, the file closed, or the lock let go), for a reader to tell how
long another process took to show it. Exits 0.
"""
import argparse
import fcntl
import json
import os
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("workspace")
    parser.add_argument("way", choices=["rename", "in-place"])
    parser.add_argument("--lock")
    parser.add_argument("--hold", type=float, default=0.3)
    parser.add_argument("--complete")
    parser.add_argument("--at")
    parser.add_argument("--rename", action="append", default=[])
    parser.add_argument("--notes", action="append", default=[])
    args = parser.parse_args()

    lock = open(args.lock, "a") if args.lock else None
    if lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
    with open(args.workspace, "rb") as f:
        doc = json.loads(f.read())
    titles = dict(entry.partition("=")[::2] for entry in args.rename)
    notes = dict(entry.partition("=")[::2] for entry in args.notes)
    for task in doc["tasks"]:
        if task["id"] == args.complete:
            task["status"] = "done"
            task["completedAt"] = args.at
            task["updatedAt"] = args.at
        if task["id"] in titles:
            task["title"] = titles[task["id"]]
        if task["id"] in notes:
            task["notes"] = notes[task["id"]]
    text = json.dumps(doc, indent=2, sort_keys=True, ensure_ascii=False).encode()
    if args.way == "rename":
        fresh = args.workspace + ".sync-tmp"
        with open(fresh, "wb") as f:
            f.write(text)
            os.fsync(f.fileno())
        os.rename(fresh, args.workspace)
    else:
        with open(args.workspace, "wb") as f:
            f.write(text)
    if lock:
        time.sleep(args.hold)
        fcntl.flock(lock, fcntl.LOCK_UN)
        lock.close()
    print(time.clock_gettime_ns(time.CLOCK_MONOTONIC), flush=True)


main()
