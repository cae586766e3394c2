#!/usr/bin/env python3
"""The GUI thread at the first quick captures after a start: one run, then
the table of a series.

    app_first_capture.py run --app PATH --probe PATH --out FILE [options]
    app_first_capture.py table FILE...

`run` goes inside an X server and session bus of its own
(app_first_capture.sh gives it both). It makes a fresh home over the demo
workspace (or TASKS tasks made from it) with its dates moved so that the
demo's day is today in the pinned time zone (see real_app.py), starts the
app with the GUI-thread stall probe preloaded and, once it has launched and SETTLE seconds have passed, makes CAPTURES quick
captures one after another, each opened by the hot key (or the suite's
D-Bus action), typed and saved with Return through XTEST, as a person
would. With --writer in-place another program rewrites the workspace in
place (tests/support/tools/other_writer.py, 0.4-2 s pauses) from the
launch until the captures are done.

Options that make the first capture's conditions: --tasks N (a large
workspace), --studio tray (the studio hidden in the tray, the default) or
shown, --scale 1.25, --wm openbox (a window manager; none by default),
--cold (the page cache dropped before the start; needs root), --open
hotkey|dbus.

Written to FILE as JSON, per capture: the longest GUI-thread stall from
Return until the task is in the file and the panel is gone, plus a quarter
second after (`enter_ms`, what a person sees as the window not answering
their Enter), with the thread's time on a CPU and waiting for one in it and
the system call it was found in; the longest while the panel opened
(`open_ms`) and while the title was typed (`typing_ms`); whether the task
reached the file. Also how long the start took and its longest stall.
"""
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

import real_app
from real_app import Capture, PrivateHome, wait_for

WRITER = os.path.join(real_app.ROOT, "tests/support/tools/other_writer.py")
# After the panel is gone and the task is in the file, the notices of the
# save still reach the window's thread: a quarter second more is watched.
AFTERMATH_S = 0.25


def large_workspace(count):
    """The demo workspace with its tasks repeated until there are `count`,
    each with an id and title of its own."""
    doc = real_app.demo_workspace(today=True)
    demo = doc["tasks"]
    tasks = []
    for n in range(count):
        task = dict(demo[n % len(demo)])
        task["id"] = str(uuid.UUID(int=n + 1)).upper()
        task["title"] = "%s %d" % (task["title"], n)
        tasks.append(task)
    doc["tasks"] = tasks
    return doc


def dbus_opener():
    return subprocess.run(["gdbus", "call", "--session", "--dest", "com.quespoon.pelktask", "--object-path",
                           "/com/quespoon/pelktask", "--method", "org.freedesktop.Application.ActivateAction",
                           "quick-capture", "[]", "{}"], capture_output=True)


def run(args):
    doc = large_workspace(args.tasks) if args.tasks else real_app.demo_workspace(today=True)
    home = PrivateHome(tempfile.mkdtemp(prefix="pelk-first-capture-"), doc=doc, tray_only=args.studio == "tray")
    config = {"tasks": args.tasks or 30, "studio": args.studio, "scale": args.scale, "wm": args.wm,
              "writer": args.writer, "cold": args.cold, "open": args.open, "settle_s": args.settle}
    result = {"config": config, "app": args.app, "seed": args.seed}
    wm = writer = app = None
    try:
        if args.wm != "none":
            wm = real_app.start_window_manager([args.wm], home.env)
        if args.cold:
            subprocess.run(["sync"])
            with open("/proc/sys/vm/drop_caches", "w") as f:
                f.write("3\n")
        extra = {"QT_SCALE_FACTOR": str(args.scale)} if args.scale != 1 else {}
        spawned = time.monotonic()
        app = home.start_app(args.app, args.probe, extra_env=extra)
        if not wait_for(home.launched, 120):
            raise SystemExit("the app did not launch")
        launched = time.monotonic()
        if args.writer != "none":
            writer = subprocess.Popen([sys.executable, WRITER, home.workspace, "in-place", "--pause", "0.4-2",
                                       "--seconds", "600", "--seed", str(args.seed)],
                                      env=home.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(args.settle)
        captures = []
        for n in range(args.captures):
            capture = Capture("Captured line %d" % (n + 1), 30, dbus_opener if args.open == "dbus" else None)
            saved = None
            if capture.ok and wait_for(lambda: capture.text in (real_app.titles(home.workspace) or []), 30, 0.005):
                saved = time.monotonic()
            captures.append((capture, saved))
            # The next one a moment later, as a person types the next line.
            time.sleep(args.pause)
        done = time.monotonic()
        if writer:
            writer.terminate()
            writer.wait(30)
        time.sleep(AFTERMATH_S)
        app.send_signal(signal.SIGTERM)
        app.wait(60)
        stalls = home.stalls()
        rows = []
        for capture, saved in captures:
            row = {"kept": saved is not None and capture.text in (real_app.titles(home.workspace) or [])}
            if capture.enter is not None:
                until = max(capture.gone, saved or capture.gone) + AFTERMATH_S
                gap, running, waiting, call = real_app.longest(real_app.overlapping(stalls, capture.enter, until))
                row.update({
                    "enter_ms": gap, "enter_running_waiting_ms": [running, waiting], "enter_syscall": call,
                    "open_ms": real_app.longest(real_app.overlapping(stalls, capture.begun, capture.shown))[0],
                    "typing_ms": real_app.longest(real_app.overlapping(stalls, capture.shown, capture.enter))[0],
                    "return_to_file_ms": round(((saved or capture.gone) - capture.enter) * 1000),
                })
            rows.append(row)
        start = real_app.longest([s for s in stalls if s[0] <= launched * 1000])
        result.update({
            "launched_after_s": round(launched - spawned, 2),
            "start_longest_stall_ms": start[0],
            "captures": rows,
            "longest_stall_overall_ms": real_app.longest(real_app.overlapping(stalls, launched, done))[0],
            "app_exit": app.returncode,
        })
    finally:
        for process in (writer, app, wm):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
    with open(args.out, "w") as f:
        json.dump(result, f, indent=1)
    shutil.rmtree(home.home, ignore_errors=True)
    print(json.dumps(result), flush=True)


def table(files):
    """Per condition: the stall at the first capture's Return over the runs
    (median and highest) beside the later captures', and how many of
    either went over 100 ms."""
    groups = {}
    for name in files:
        with open(name) as f:
            r = json.load(f)
        groups.setdefault(json.dumps(r["config"], sort_keys=True), []).append(r)
    head = ("tasks", "studio", "scale", "wm", "writer", "cold", "open", "runs",
            "first Return ms (median / max)", "later Return ms (median / max)", "first open ms (max)",
            "over 100 ms (first / later)", "kept / typed", "start stall ms (max)")
    print(" | ".join(head))
    print(" | ".join("---" for _ in head))
    for key in sorted(groups):
        runs = groups[key]
        c = runs[0]["config"]
        first = [r["captures"][0]["enter_ms"] for r in runs if r["captures"] and "enter_ms" in r["captures"][0]]
        later = [row["enter_ms"] for r in runs for row in r["captures"][1:] if "enter_ms" in row]
        opened = [r["captures"][0].get("open_ms", 0) for r in runs if r["captures"]]
        kept = sum(row["kept"] for r in runs for row in r["captures"])
        typed = sum(len(r["captures"]) for r in runs)

        def spread(values):
            return "%d / %d" % (statistics.median(values), max(values)) if values else "-"

        print(" | ".join(str(x) for x in (
            c["tasks"], c["studio"], c["scale"], c["wm"], c["writer"], "yes" if c["cold"] else "no", c["open"],
            len(runs), spread(first), spread(later), max(opened, default=0),
            "%d / %d" % (sum(v > 100 for v in first), sum(v > 100 for v in later)), "%d / %d" % (kept, typed),
            max((r["start_longest_stall_ms"] for r in runs), default=0))))


def run_options(r):
    r.add_argument("--tasks", type=int, default=0, help="0: the 30-task demo workspace")
    r.add_argument("--studio", choices=["tray", "shown"], default="tray")
    r.add_argument("--scale", type=float, default=1)
    r.add_argument("--wm", default="none")
    r.add_argument("--writer", choices=["none", "in-place"], default="none")
    r.add_argument("--cold", action="store_true")
    r.add_argument("--open", choices=["hotkey", "dbus"], default="hotkey")
    r.add_argument("--captures", type=int, default=5)
    r.add_argument("--settle", type=float, default=1.0, help="seconds from the launch to the first capture")
    r.add_argument("--pause", type=float, default=0.5, help="seconds between captures")


real_app.run_or_table(run, table, run_options)
