"""The folders where a real session's app keeps what a quit could not save,
watched over the suite: the test suite must never read, merge or remove
anything there.

  real_copy_folders.py plant STATE
  real_copy_folders.py check STATE

`plant` leaves one copy of each kind the app merges and removes at its next
start (a workspace's, finished focus sessions', project rules') in each of
the machine's folders: /var/tmp/PelkTask-<uid>, $TMPDIR (or /tmp)/PelkTask-<uid>
and $XDG_RUNTIME_DIR/PelkTask when that is set. Each name is new and marks
it as the suite's; a folder that was not there is made owner-only, as the
app makes it. STATE (a file in the build tree) says what was planted.

`check` finds each planted copy as it was (its bytes and its modification
time), removes it (and a folder it made, left empty) and exits 1 when any
was read away, changed or removed by someone else.
"""
import json
import os
import sys

# Decodable copies of each kind: a test that looks in these folders takes
# them up, merges them and removes them.
KINDS = {
    "workspace.json.recovered-": b'{"projects": [], "schemaVersion": 1, "tasks": []}\n',
    "completed-sessions.json.recovered-": b"[]\n",
    "project-rules.json.recovered-": b"[]\n",
}


def folders():
    uid = os.getuid()
    found = ["/var/tmp/PelkTask-%d" % uid, os.path.join(os.environ.get("TMPDIR") or "/tmp", "PelkTask-%d" % uid)]
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if runtime and os.path.isabs(runtime) and os.path.isdir(runtime):
        found.append(os.path.join(runtime, "PelkTask"))
    # One folder named twice (TMPDIR=/var/tmp) is planted once.
    return list(dict.fromkeys(os.path.realpath(f) for f in found))


def plant(state):
    # A stamp of a year no session ran in, so the names are the suite's own.
    stamp = "19700101T%06dZ" % (os.getpid() % 1000000)
    planted = []
    for folder in folders():
        made = False
        if not os.path.lexists(folder):
            try:
                os.mkdir(folder, 0o700)
                made = True
            except OSError:
                continue
        st = os.lstat(folder)
        # Never into a link or someone else's folder: the app uses neither.
        if not os.path.isdir(folder) or os.path.islink(folder) or st.st_uid != os.getuid():
            continue
        for prefix, data in KINDS.items():
            path = os.path.join(folder, prefix + stamp)
            try:
                fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
            except OSError:
                continue
            with os.fdopen(fd, "wb") as f:
                f.write(data)
            planted.append({"path": path, "bytes": data.decode(), "mtime_ns": os.stat(path).st_mtime_ns})
        planted.append({"folder": folder, "made": made})
    with open(state, "w") as f:
        json.dump(planted, f)
    print("planted %d copies" % sum(1 for p in planted if "path" in p))
    return 0


def check(state):
    try:
        with open(state) as f:
            planted = json.load(f)
    except OSError:
        print("nothing was planted")
        return 1
    touched = []
    for entry in planted:
        if "path" not in entry:
            continue
        path = entry["path"]
        try:
            with open(path, "rb") as f:
                data = f.read()
            same = data == entry["bytes"].encode() and os.stat(path).st_mtime_ns == entry["mtime_ns"]
            os.remove(path)
        except OSError:
            same = False
        if not same:
            touched.append(path)
    for entry in planted:
        if entry.get("made"):
            try:
                os.rmdir(entry["folder"])
            except OSError:
                pass
    os.remove(state)
    for path in touched:
        print("touched by the suite: %s" % path)
    return 1 if touched else 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("plant", "check"):
        sys.exit(__doc__)
    sys.exit(plant(sys.argv[2]) if sys.argv[1] == "plant" else check(sys.argv[2]))
