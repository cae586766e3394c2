#!/usr/bin/env python3
"""Alt+Super+T pressed as a person presses it, counted: one run, then the
table of a series.

    app_hot_key.py run --app PATH --wm NAME --presses N --out FILE
    app_hot_key.py table FILE...

`run` goes inside an X server and session bus of its own (app_hot_key.sh
gives it both). It starts the window manager NAME (openbox, xfwm4, mutter,
metacity or kwin_x11), the app over a fresh home with the demo workspace,
and then, in each of five states, presses the hot key N times through
XTEST, one press a capture: the studio active, the studio minimised,
another program (xmessage) active, the studio closed to the tray (Ctrl+W)
with the other program active, and the other program active again with
the panel closed by Escape. A press counts when the panel comes with the
keyboard and the title typed into it reaches the workspace file (with
Escape: the panel closes); it is never pressed again (see
real_app.Capture). The state is set again before every press. Where the
other program was active, the keyboard must go back to it once the panel
closes: counted as "keyboard back".

With --type-after MS the title is typed MS milliseconds after the press
(15 ms a letter, then Return), as a fast typist types it, without waiting
to see the panel: a press counts when the title reaches the file whole.

Written to FILE as JSON: the window manager, and per state the presses
made, the ones that opened the panel with the keyboard, the keyboard's
returns to the other program, and why the others missed (no panel seen, a
panel that closed again, a panel without the keyboard).
"""
import sys

import real_app
from real_app import Capture, STUDIO_NAME, active_window, wait_for, window, xdotool

STATES = ("studio active", "studio minimised", "another program active", "studio hidden in the tray",
          "another program active, Escape")


def hidden(window_id):
    """Whether the window manager holds the window minimised: Mutter keeps
    a minimised window mapped, so it still counts as visible to a search."""
    return "_NET_WM_STATE_HIDDEN" in real_app.net_wm_state(window_id)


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
    if state.startswith("studio hidden in the tray") and window(STUDIO_NAME):
        # Closed as the user closes it: the app stays, in the tray.
        xdotool("windowactivate", studio)
        wait_for(lambda: active_window() == studio, 10)
        xdotool("key", "ctrl+w")
        if not wait_for(lambda: window(STUDIO_NAME) is None, 10):
            return False
    xdotool("windowactivate", other)
    return wait_for(lambda: active_window() == other, 10)


def typed_at_once(home, title, after_ms):
    """The press, then the title and Return typed `after_ms` later in one
    go; None when the title reached the file whole, else why not."""
    before = set(real_app.titles(home.workspace) or [])
    # Each letter as a key of its own, in the same call as the press: xdotool's
    # type first reads the keyboard's map, which would add its own wait.
    keys = ["space" if c == " " else c for c in title] + ["Return"]
    xdotool("key", real_app.CAPTURE_KEYS, "sleep", "%.3f" % (after_ms / 1000.0), "key", "--delay", "15", *keys)
    if wait_for(lambda: title in (real_app.titles(home.workspace) or []), 10):
        return None
    added = [t for t in (real_app.titles(home.workspace) or []) if t not in before]
    # Close a panel left open so that the next press starts as this one did.
    if real_app.panel_visible():
        xdotool("key", "Escape")
        wait_for(lambda: not real_app.panel_visible(), 5)
    return "saved cut" if added else "not saved"


def run(args):
    def measure(home, studio, other_id):
        states = {}
        chosen = [state for state in STATES if not args.states or state in args.states.split(";")]
        for state in chosen:
            opened = made = unset = back = 0
            misses = {}
            escape = state.endswith(", Escape")
            for n in range(args.presses):
                if not set_state(state.replace(", Escape", ""), studio, other_id):
                    unset += 1
                    continue
                title = "Hot key %s %d" % (state, n + 1)
                made += 1
                if args.type_after is not None and not escape:
                    why = typed_at_once(home, title, args.type_after)
                else:
                    capture = Capture(title, args.patience, closing_key="Escape" if escape else "Return")
                    saved = capture.ok and (escape or wait_for(lambda: title in (real_app.titles(home.workspace) or []), 10))
                    why = None if saved else capture.miss or "typed, not saved"
                if why is None:
                    opened += 1
                    # The keyboard back where it was before the press: with the
                    # other program (looked at once; the window manager has
                    # had the panel's unmap and the save's time to answer).
                    if "another program" in state or "tray" in state:
                        back += wait_for(lambda: active_window() == other_id, 3)
                else:
                    misses[why] = misses.get(why, 0) + 1
            states[state] = {"presses": made, "opened": opened, "not set up": unset, "misses": misses,
                             "keyboard back": back}
        return states

    real_app.run_beside_other(args, "pelk-hot-key-", measure)


def table(paths):
    rows = {}
    for wm, state, counts in real_app.desktop_runs(paths):
        row = rows.setdefault((wm, state), [0, 0, 0, {}, 0])
        row[0] += counts["opened"]
        row[1] += counts["presses"]
        row[2] += counts["not set up"]
        row[4] += counts.get("keyboard back", 0)
        for why, n in counts.get("misses", {}).items():
            row[3][why] = row[3].get(why, 0) + n
    print("%-10s %-26s %s" % ("wm", "state", "opened with the keyboard"))
    for (wm, state), (opened, presses, unset, misses, back) in sorted(rows.items()):
        extra = " (%d presses not made: the state would not set)" % unset if unset else ""
        if "another program" in state or "tray" in state:
            extra += "; keyboard back with the other program %d of %d" % (back, opened)
        if misses:
            extra += " missed: " + ", ".join("%s %d" % item for item in sorted(misses.items()))
        print("%-10s %-26s %d of %d%s" % (wm, state, opened, presses, extra))


def options(parser):
    parser.add_argument("--presses", type=int, default=20)
    parser.add_argument("--patience", type=float, default=5)
    # Only these states, ";" between them (all by default).
    parser.add_argument("--states", default="")
    parser.add_argument("--type-after", type=float, default=None,
                        help="type the title this many milliseconds after the press, without waiting")


if __name__ == "__main__":
    sys.exit(real_app.desktop_main(run, table, options))
