#!/usr/bin/env python3
"""The real app beside another program that rewrites its workspace file,
while the user captures a line every 1-2 s. One run, then the table.

    app_beside_writer.py run --app PATH --probe PATH --mode MODE --seconds S --seed N --out FILE
    app_beside_writer.py table FILE...

`run` goes inside an X server and session bus of its own (app_beside_writer.sh
gives it both). It makes a private home over the 30-task demo workspace,
starts the app (in the tray only) with the GUI-thread stall probe preloaded,
makes one capture to know the hot key is in place, then starts the writer
(tests/support/tools/other_writer.py) for S seconds in MODE:

  in-place   the file cut, a pause of 0.4-2 s, the whole text again
  pieces     the file cut, the text in 20 pieces over 2 s
  locked     as in-place, holding the workspace lock throughout
  none       no writer (the reference: the captures alone)

and meanwhile captures "Typed capture N" through the hot key, one every 1-2
s (typed through XTEST, as a person would). Once the writer is done, the app
is given until every capture is in the file (or 30 s), then ended with
SIGTERM. Written to FILE as JSON: the writer's edits and how many of them
the final file no longer holds (reverted), the writer's own count of edits
it found changed back, the copies set aside anywhere in the home
(*.unreadable-*, *.recovered-*, *.damaged-*), captures typed and kept, and
the longest GUI-thread stall while the writer ran (with the thread's time
on a CPU and waiting for one in it, the rest it was blocked, and the system
call it was found blocked in), the longest outside the captures' own panel,
and the stalls over 100 ms.
"""
import glob
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import real_app
from real_app import Capture, PrivateHome, titles, wait_for

WRITER = os.path.join(real_app.ROOT, "tests/support/tools/other_writer.py")
MODES = {
    "in-place": ["in-place", "--pause", "0.4-2"],
    "pieces": ["pieces", "--pieces", "20", "--pause", "2"],
    "locked": ["in-place", "--pause", "0.4-2", "--lock", None],
    # The reference: the same captures with no writer at all.
    "none": None,
}


def capture(text, patience, spans):
    """Types `text` into the capture panel and saves it with Return; False
    when the panel never came with the keyboard within `patience` s. The
    time from the hot key to the panel gone again goes to `spans`."""
    typed = Capture(text, patience)
    if typed.enter is not None:
        spans.append(typed.span())
    return typed.ok


def run(args):
    place = PrivateHome(tempfile.mkdtemp(prefix="pelk-beside-"), tray_only=True)
    home, workspace, env = place.home, place.workspace, place.env
    ledger = os.path.join(home, "ledger.json")
    app = place.start_app(args.app, args.probe)
    result = {"mode": args.mode, "seed": args.seed, "seconds": args.seconds}
    try:
        if not wait_for(place.launched, 60):
            raise SystemExit("the app did not launch")
        # The hot key works once this one is in the file.
        spans = []
        if not capture("Before the writer", 60, spans) or not wait_for(lambda: "Before the writer" in (titles(workspace) or []), 30):
            raise SystemExit("the first capture did not arrive")
        if MODES[args.mode] is None:
            writer = subprocess.Popen([sys.executable, "-c", "import json,sys,time; time.sleep(float(sys.argv[1])); "
                                       "json.dump({}, open(sys.argv[2], 'w')); print(0, 0, 0)", str(args.seconds), ledger],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        else:
            way = [a if a is not None else workspace + ".lock" for a in MODES[args.mode]]
            writer = subprocess.Popen([sys.executable, WRITER, workspace, *way, "--seconds", str(args.seconds), "--seed",
                                       str(args.seed), "--ledger", ledger, "--rest", "0.1-0.3"],
                                      env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        started = time.monotonic()
        rng = random.Random(args.seed)
        typed, missed = [], 0
        next_at = started + rng.uniform(1, 2)
        while writer.poll() is None:
            now = time.monotonic()
            if now < next_at:
                time.sleep(min(0.05, next_at - now))
                continue
            text = "Typed capture %d" % (len(typed) + 1)
            if capture(text, 20, spans):
                typed.append(text)
            else:
                missed += 1
            next_at += rng.uniform(1, 2)
        ended = time.monotonic()
        out, err = writer.communicate()
        edits, reverted_seen, unread = (int(x) for x in out.split())
        wait_for(lambda: all(t in (titles(workspace) or []) for t in typed), 30)
        app.send_signal(signal.SIGTERM)
        app.wait(60)
        final = titles(workspace) or []
        with open(workspace, "rb") as f:
            by_id = {t["id"]: t["title"] for t in json.load(f)["tasks"]}
        with open(ledger) as f:
            expected = json.load(f)
        set_aside = sorted(os.path.relpath(p, home) for pattern in ("*.unreadable-*", "*.recovered-*", "*.damaged-*")
                           for p in glob.glob(os.path.join(home, "**", pattern), recursive=True))
        stalls = []
        # Any stall that overlaps the writer's run.
        for end_ms, gap, running, waiting, call in real_app.overlapping(place.stalls(), started, ended):
            during = any(end_ms >= b * 1000 and end_ms - gap <= e * 1000 for b, e in spans)
            stalls.append((gap, during, running, waiting, call))
        result.update({
            "writer_edits": edits,
            "writer_tasks_edited": len(expected),
            "writer_edits_reverted_at_end": sum(1 for i, title in expected.items() if by_id.get(i) != title),
            "writer_saw_reverted": reverted_seen,
            "writer_reads_between_steps": unread,
            "set_aside": set_aside,
            "captures_typed": len(typed),
            "captures_missed_panel": missed,
            "captures_kept": sum(1 for t in typed if t in final),
            "longest_stall_ms": max((g for g, *_ in stalls), default=0),
            # Of the longest: on a CPU, waiting for one, and the rest blocked.
            "longest_stall_running_waiting_ms": list(max(stalls, default=(0, False, 0, 0, -2))[2:4]),
            # The system call the thread was found in (-1 running, -2 not looked at).
            "longest_stall_syscall": max(stalls, default=(0, False, 0, 0, -2))[4],
            "stalls_over_50ms_syscalls": sorted({call for g, _, _, _, call in stalls if g > 50}),
            "longest_stall_outside_captures_ms": max((g for g, during, *_ in stalls if not during), default=0),
            "stalls_over_100ms": sum(1 for g, *_ in stalls if g > 100),
            "writer_stderr": err[-2000:],
            "app_exit": app.returncode,
        })
        if result["writer_edits_reverted_at_end"] or set_aside or result["captures_kept"] != len(typed):
            result["home"] = home
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
    with open(args.out, "w") as f:
        json.dump(result, f, indent=1)
    if "home" not in result:
        shutil.rmtree(home, ignore_errors=True)
    print(json.dumps({k: v for k, v in result.items() if k != "writer_stderr"}), flush=True)


def table(files):
    rows = [json.load(open(f)) for f in files]
    head = ("mode", "run", "writer edits", "reverted at end", "seen reverted", "set aside", "typed", "kept",
            "longest stall ms (running/waiting to run, syscall)", "outside captures ms", ">100 ms")
    print(" | ".join(head))
    print(" | ".join("---" for _ in head))
    for r in sorted(rows, key=lambda r: (r["mode"], r["seed"])):
        print(" | ".join(str(x) for x in (r["mode"], r["seed"], r["writer_edits"], r["writer_edits_reverted_at_end"],
                                           r["writer_saw_reverted"], len(r["set_aside"]), r["captures_typed"],
                                           r["captures_kept"],
                                           "%d (%d/%d, %d)" % (r["longest_stall_ms"], *r["longest_stall_running_waiting_ms"],
                                                               r["longest_stall_syscall"]),
                                           r["longest_stall_outside_captures_ms"], r["stalls_over_100ms"])))


def run_options(r):
    r.add_argument("--mode", choices=sorted(MODES), required=True)
    r.add_argument("--seconds", type=float, default=30)


real_app.run_or_table(run, table, run_options)
