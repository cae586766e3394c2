"""Another program writing the workspace file beside PelkTask, as found on
users' machines. Each round it reads the file, checks that its earlier
edits are still there, makes one edit of its own (the title of the next
task, in turn) and writes the whole text back, in one of these ways:

  in-place    opens the file for writing, which cuts it to nothing, pauses,
              then writes the whole text again: a copy over the file, an
              editor saving in place
  whole-file  deletes the file, makes a new one and writes half the text,
              pauses, then writes the rest: a sync tool
  pieces      cuts the file as in-place does, then writes the text in
              PIECES pieces spread over the pause

other_writer.py WORKSPACE WAY [--lock PATH] [--pause S|A-B] [--pieces N]
                [--rest S|A-B] [--rounds N] [--seconds S] [--seed N]
                [--name TEXT] [--held] [--ledger PATH]

--lock takes the workspace lock (flock) for each round's read and write.
--pause is the time between the two steps (random within A-B, 0.5 s by
default); --rest the time between rounds (0.1-0.3 s by default). Stops
after ROUNDS rounds or SECONDS seconds, whichever comes first (0, the
default: no limit of that kind).

--held: the writer goes only when told. Before each round, and after each
step that leaves the file cut or partial, it prints a line naming where it
is ("round N", "locked", "cut", "half", "piece K") and waits for a line on its
standard input before it goes on; it takes no pause of its own then. The
line "free" lets it go on as if it had never been held. Its standard input
closed, it finishes what it is doing and stops.

At the end it prints "edits reverted unread": its edits, the edits it found
changed back by another writer, and the reads that found the file between
another writer's steps (not JSON). --ledger writes the title each task it
edited should have at the end ({"id": "title"}), for a check of the final
file. Exits 0.
"""
import argparse
import fcntl
import json
import os
import random
import sys
import time


def span(text):
    low, _, high = text.partition("-")
    return float(low), float(high or low)


class OwnEdits:
    """The writer's edits: the title of one task a round, the tasks in turn,
    and the check that every one made is still there."""

    def __init__(self, name):
        self.name = name
        self.ids = None
        self.expected = {}
        self.edits = 0
        self.reverted = 0

    def next_document(self, path):
        """The document with the next edit made; None between another
        writer's steps (not JSON yet); False once there is no task to edit."""
        try:
            with open(path, "rb") as f:
                doc = json.loads(f.read())
        except (OSError, ValueError):
            return None
        tasks = {t["id"]: t for t in doc["tasks"]}
        if self.ids is None:
            self.ids = [t["id"] for t in doc["tasks"]]
        for task_id, title in self.expected.items():
            task = tasks.get(task_id)
            if task is None or task["title"] != title:
                self.reverted += 1
                print("reverted: found %r after writing %r" % (task and task["title"], title), file=sys.stderr, flush=True)
                # Counted once: what is there now is the base of what follows.
                self.expected[task_id] = task and task["title"]
        if not self.ids:
            return False
        task_id = self.ids[self.edits % len(self.ids)]
        task = tasks.get(task_id)
        if task is None:
            return False
        self.edits += 1
        task["title"] = "%s %d" % (self.name, self.edits)
        self.expected[task_id] = task["title"]
        return doc


class Steps:
    """Where the writer stops while it is held, and its pauses otherwise."""

    def __init__(self, held):
        self.held = held
        self.released = True

    def at(self, where):
        if not self.held or not self.released:
            return
        print(where, flush=True)
        line = sys.stdin.readline()
        if not line:
            self.released = False
        elif line.strip() == "free":
            self.held = False

    def pause(self, seconds):
        if not self.held and seconds > 0:
            time.sleep(seconds)

    def stopped(self):
        return not self.released


def write_all(f, data):
    f.write(data)
    f.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("workspace")
    parser.add_argument("way", choices=["in-place", "whole-file", "pieces"])
    parser.add_argument("--lock")
    parser.add_argument("--pause", type=span, default=(0.5, 0.5))
    parser.add_argument("--pieces", type=int, default=20)
    parser.add_argument("--rest", type=span, default=(0.1, 0.3))
    parser.add_argument("--rounds", type=int, default=0)
    parser.add_argument("--seconds", type=float, default=0)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--name", default="Writer edit")
    parser.add_argument("--held", action="store_true")
    parser.add_argument("--ledger")
    args = parser.parse_args()

    path = args.workspace
    rng = random.Random(args.seed)
    steps = Steps(args.held)
    end = time.monotonic() + args.seconds if args.seconds > 0 else None
    edits = OwnEdits(args.name)
    unread = 0
    rounds = 0
    announced = 0
    while (args.rounds <= 0 or rounds < args.rounds) and (end is None or time.monotonic() < end):
        if announced == rounds:
            announced += 1
            steps.at("round %d" % announced)
            if steps.stopped():
                break
        lock = open(args.lock, "a") if args.lock else None
        if lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            steps.at("locked")
        try:
            doc = edits.next_document(path)
            if doc is None:
                # Between another writer's steps: looked at again in a moment.
                unread += 1
                time.sleep(0.01)
                continue
            if doc is False:
                break
            text = json.dumps(doc, indent=2, sort_keys=True).encode()
            pause = rng.uniform(*args.pause)
            if args.way == "whole-file":
                os.remove(path)
                with open(path, "wb") as f:
                    write_all(f, text[: len(text) // 2])
                    steps.at("half")
                    steps.pause(pause)
                    write_all(f, text[len(text) // 2 :])
                    os.fsync(f.fileno())
            else:
                with open(path, "wb") as f:
                    steps.at("cut")
                    if args.way == "in-place":
                        steps.pause(pause)
                        write_all(f, text)
                    else:
                        size = (len(text) + args.pieces - 1) // args.pieces
                        for i in range(args.pieces):
                            if i > 0:
                                steps.at("piece %d" % i)
                                steps.pause(pause / (args.pieces - 1))
                            write_all(f, text[i * size : (i + 1) * size])
            rounds += 1
        finally:
            if lock:
                fcntl.flock(lock, fcntl.LOCK_UN)
                lock.close()
        if not steps.held:
            time.sleep(rng.uniform(*args.rest))
    if args.ledger:
        with open(args.ledger, "w") as f:
            json.dump(edits.expected, f)
    print(edits.edits, edits.reverted, unread, flush=True)


main()
