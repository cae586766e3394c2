#!/usr/bin/env python3
"""A second start of PelkTask from a terminal, counted: one run, then the
table of a series.

    app_second_start.py run --app PATH --wm NAME --starts N --out FILE
    app_second_start.py table FILE...

`run` goes inside an X server and session bus of its own:

    xvfb-run -a -s "-screen 0 1366x768x24" dbus-run-session -- \
        python3 bench/app_second_start.py run --app build/src/app/PelkTask --wm mutter --out mutter.json
 It starts the window manager NAME (as
real_app.WINDOW_MANAGERS names them), the app over a fresh home with the demo
workspace and another program (xmessage); then, N times in each of two
states (the studio minimised, the studio behind the other program), the
user types into the other program and starts PelkTask again with no
startup id or token, as a terminal does. Each start is counted as: the
studio shown and active; or asking for attention with the keyboard left in
the other program; or neither. Where the studio is not shown and active,
Ctrl+K, a title and Return are typed as the user goes on typing, and a task
of that title in the file is a keyboard that reached a hidden studio.
"""
import subprocess
import sys

import real_app
from real_app import STUDIO_NAME, active_window, net_wm_state, wait_for, window, xdotool

STATES = ("studio minimised", "studio behind another program")
OUTCOMES = ("shown and active", "asks for attention, keyboard kept", "neither", "keyboard taken while hidden",
            "keys into the hidden studio")


def run(args):
    def measure(home, studio, other_id):
        def shown_and_active():
            return active_window() == studio and "_NET_WM_STATE_HIDDEN" not in net_wm_state(studio) \
                and window(STUDIO_NAME) is not None

        def keyboard_in_other():
            return xdotool("getwindowfocus", "-f").stdout.strip() == other_id

        env = {k: v for k, v in home.env.items() if k not in ("DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN")}
        states = {}
        for state in STATES:
            counts = dict.fromkeys(OUTCOMES, 0)
            counts["starts"] = 0
            for n in range(args.starts):
                xdotool("windowactivate", studio)
                wait_for(lambda: active_window() == studio, 10)
                if state == "studio minimised":
                    xdotool("key", "ctrl+m")
                    wait_for(lambda: "_NET_WM_STATE_HIDDEN" in net_wm_state(studio), 10)
                xdotool("windowactivate", other_id)
                wait_for(lambda: active_window() == other_id and keyboard_in_other(), 10)
                xdotool("type", "x")
                subprocess.run([args.app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
                counts["starts"] += 1
                # The window manager's answer: the studio forward, or the mark.
                wait_for(lambda: shown_and_active() or "_NET_WM_STATE_DEMANDS_ATTENTION" in net_wm_state(studio), 10)
                if shown_and_active():
                    counts["shown and active"] += 1
                    continue
                asks = "_NET_WM_STATE_DEMANDS_ATTENTION" in net_wm_state(studio)
                kept = keyboard_in_other()
                title = "Unseen %s %d" % (state, n + 1)
                xdotool("key", "ctrl+k")
                xdotool("type", "--delay", "15", title)
                xdotool("key", "Return")
                counts["asks for attention, keyboard kept" if asks and kept else "neither" if kept else
                       "keyboard taken while hidden"] += 1
                # Had the keys reached the studio, the task would be written
                # at once; a second is ample on a machine shared with builds.
                if wait_for(lambda: any(t.startswith(title) for t in real_app.titles(home.workspace) or []), 2):
                    counts["keys into the hidden studio"] += 1
                xdotool("key", "Escape")
            states[state] = counts
        return states

    real_app.run_beside_other(args, "pelk-second-start-", measure)


def table(paths):
    rows = {}
    for wm, state, counts in real_app.desktop_runs(paths):
        row = rows.setdefault((wm, state), {})
        for key, n in counts.items():
            row[key] = row.get(key, 0) + n
    for (wm, state), row in sorted(rows.items()):
        print("%-10s %-30s %d starts: %s" % (wm, state, row.get("starts", 0),
                                             ", ".join("%s %d" % (o, row.get(o, 0)) for o in OUTCOMES)))


def options(parser):
    parser.add_argument("--starts", type=int, default=10)


if __name__ == "__main__":
    sys.exit(real_app.desktop_main(run, table, options))
