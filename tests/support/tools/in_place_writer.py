"""Another program that rewrites the workspace file in place without the
lock, as a copy over the file or an editor saving in place does: it reads the
file, opens it for writing, which cuts it to nothing, pauses, then writes the
whole text again, with one edit of its own (the title of its first task).

in_place_writer.py WORKSPACE PAUSE ROUNDS [SECONDS] [PIECES]
PAUSE is in seconds. Stops after ROUNDS rounds or SECONDS seconds, whichever
comes first (0: no limit of that kind). With PIECES, the text goes in that
many pieces spread over PAUSE instead, with no pause before the first.
Prints "cut" once the file is cut short in a round, and at the end
"rounds reverted unread": a title of its own found changed back by the next
round is an edit reverted by another writer. Exits 0.
"""
import json
import sys
import time

from own_edit import OwnEdit

path, pause, rounds = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 0
pieces = int(sys.argv[5]) if len(sys.argv) > 5 else 1
end = time.monotonic() + seconds if seconds > 0 else None
edit = OwnEdit("Writer edit")
unread = 0
while (rounds <= 0 or edit.edits < rounds) and (end is None or time.monotonic() < end):
    doc = edit.read(path)
    if doc is None:
        # Between another writer's steps: looked at again in a moment.
        unread += 1
        time.sleep(0.01)
        continue
    if doc is False:
        break
    text = json.dumps(doc, indent=2, sort_keys=True).encode()
    with open(path, "wb") as f:
        print("cut", flush=True)
        if pieces <= 1:
            time.sleep(pause)
            f.write(text)
        else:
            step = (len(text) + pieces - 1) // pieces
            for i in range(pieces):
                if i > 0:
                    time.sleep(pause / (pieces - 1))
                f.write(text[i * step:(i + 1) * step])
                f.flush()
print(edit.edits, edit.reverted, unread, flush=True)
