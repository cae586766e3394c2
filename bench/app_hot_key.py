#!/usr/bin/env python3
"""Alt+Super+T pressed as a person presses it, counted: one run, then the
table of a series.

    app_hot_key.py run --app PATH --wm NAME --presses N --out FILE
    app_hot_key.py table FILE...

`run` goes inside an X server and session bus of its own (app_hot_key.sh
gives it both). It starts the window manager NAME (openbox, xfwm4, mutter,
metacity or kwin_x11), the app over a fresh home with the demo workspace,
and then, in each of four states, presses the hot key N times through
XTEST, one press a capture: the studio active, the studio minimised,
another program (xmessage) active, and the studio closed to the tray
(Ctrl+W) with the other program active. A press counts when the panel comes with the keyboard
and the title typed into it reaches the workspace file; it is never pressed
again (see real_app.Capture). The state is set again before every press.

Written to FILE as JSON: the window manager, and per state the presses
made and the ones that opened the panel with the keyboard.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

import real_app
from real_app import Capture, PrivateHome, wait_for, xdotool

STUDIO_NAME = "^PelkTask — by QuespoOn$"
OTHER_NAME = "^A terminal$"
WINDOW_MANAGERS = {
    "openbox": ["openbox"],
    "xfwm4": ["xfwm4", "--compositor=off"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
    "metacity": ["metacity", "--replace", "--sm-disable"],
    "kwin_x11": ["kwin_x11", "--replace"],
}
STATES = ("studio active", "studio minimised", "another program active", "studio hidden in the tray")


def window(name):
    found = xdotool("search", "--onlyvisible", "--name", name).stdout.split()
    return found[0] if found else None


def active_window():
    return xdotool("getactivewindow").stdout.strip()


def studio_window():
    """The studio's client window, shown or minimised."""
    found = xdotool("search", "--name", STUDIO_NAME).stdout.split()
    return found[0] if found else None


def hidden(window_id):
    """Whether the window manager holds the window minimised: Mutter keeps
    a minimised window mapped, so it still counts as visible to a search."""
    states = subprocess.run(["xprop", "-id", window_id, "_NET_WM_STATE"], capture_output=True, text=True).stdout
    return "_NET_WM_STATE_HIDDEN" in states


def set_state(state, studio, other):
    """Puts the desktop into `state`; False when it would not go there."""
    if state == "studio active":
        xdotool("windowactivate", studio)
        return wait_for(lambda: active_window() == studio, 10)
    if state == "studio minimised":
        xdotool("windowactivate", studio)
        wait_for(lambda: active_window() == studio, 10)
        xdotool("windowminimize", studio)
        return wait_for(lambda: hidden(studio), 10)
    if state == "studio hidden in the tray" and window(STUDIO_NAME):
        # Closed as the user closes it: the app stays, in the tray.
        xdotool("windowactivate", studio)
        wait_for(lambda: active_window() == studio, 10)
        xdotool("key", "ctrl+w")
        if not wait_for(lambda: window(STUDIO_NAME) is None, 10):
            return False
    xdotool("windowactivate", other)
    return wait_for(lambda: active_window() == other, 10)


def run(args):
    home_dir = tempfile.mkdtemp(prefix="pelk-hot-key-")
    home = PrivateHome(home_dir, real_app.demo_workspace(today=True))
    wm = real_app.start_window_manager(WINDOW_MANAGERS[args.wm], home.env)
    app = subprocess.Popen([args.app], env=home.env, stdout=subprocess.DEVNULL,
                           stderr=open(home.stderr, "wb"))
    other = subprocess.Popen(["xmessage", "-name", "other", "-title", "A terminal", "Another program"],
                             env=home.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    results = {"wm": args.wm, "states": {}}
    try:
        if not wait_for(lambda: home.launched() and studio_window() and window(OTHER_NAME), 60):
            raise SystemExit("the app or the other program did not come up")
        studio = studio_window()
        other_id = window(OTHER_NAME)
        for state in STATES:
            opened = made = unset = 0
            misses = {}
            for n in range(args.presses):
                if not set_state(state, studio, other_id):
                    unset += 1
                    continue
                title = "Hot key %s %d" % (state, n + 1)
                capture = Capture(title, args.patience)
                made += 1
                if capture.ok and wait_for(lambda: title in (real_app.titles(home.workspace) or []), 10):
                    opened += 1
                else:
                    why = capture.miss or "typed, not saved"
                    misses[why] = misses.get(why, 0) + 1
            results["states"][state] = {"presses": made, "opened": opened, "not set up": unset, "misses": misses}
    finally:
        for process in (other, app, wm):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(home_dir, ignore_errors=True)
    with open(args.out, "w") as f:
        json.dump(results, f)


def table(paths):
    rows = {}
    for path in paths:
        with open(path) as f:
            result = json.load(f)
        for state, counts in result["states"].items():
            row = rows.setdefault((result["wm"], state), [0, 0, 0, {}])
            row[0] += counts["opened"]
            row[1] += counts["presses"]
            row[2] += counts["not set up"]
            for why, n in counts.get("misses", {}).items():
                row[3][why] = row[3].get(why, 0) + n
    print("%-10s %-26s %s" % ("wm", "state", "opened with the keyboard"))
    for (wm, state), (opened, presses, unset, misses) in sorted(rows.items()):
        extra = " (%d presses not made: the state would not set)" % unset if unset else ""
        if misses:
            extra += " missed: " + ", ".join("%s %d" % item for item in sorted(misses.items()))
        print("%-10s %-26s %d of %d%s" % (wm, state, opened, presses, extra))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("run")
    r.add_argument("--app", required=True)
    r.add_argument("--wm", choices=sorted(WINDOW_MANAGERS), default="openbox")
    r.add_argument("--presses", type=int, default=20)
    r.add_argument("--patience", type=float, default=5)
    r.add_argument("--out", required=True)
    t = sub.add_parser("table")
    t.add_argument("files", nargs="+")
    args = parser.parse_args()
    if args.command == "run":
        run(args)
    else:
        table(args.files)


if __name__ == "__main__":
    sys.exit(main())
