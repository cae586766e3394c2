#!/usr/bin/env python3
"""Captures into a running PelkTask, and the table of a series of runs.

    app_large_workspace.py drive OUT PID      # inside the run's X server and session bus
    app_large_workspace.py table DIR N...     # the medians of DIR/results/pelktask-N-r*

`drive` is the peers' run hook (bench/app_large_workspace.sh passes it): the
studio is mapped and its resident memory read 3 s later; it then makes
CAPTURES quick captures through the global hot key, each typed and saved
with Return as a person would, all through XTEST, and times two things per
capture: the hot key until the capture panel is mapped (a MapNotify seen on
the root window, no polling), and Return until the new task's title is in
the workspace file. The memory after the captures goes beside them in
OUT/captures.json.

After the memory is read, the shown studio is timed as a person uses it:
each tab by its shortcut (Ctrl+2 … Ctrl+6, then Ctrl+1) and each keystroke
of a search typed into the header's field and deleted again. Each is timed
from the key until the studio's window was last drawn: the X server's
damage reports on the window (the pixels Qt puts there), taken as done once
SETTLE_QUIET_S passes without another. The first report is kept too.
"""

import ctypes
import ctypes.util
import glob
import json
import os
import statistics
import sys
import time

CAPTURES = int(os.environ.get("CAPTURES", "50"))
BUDGET_S = float(os.environ.get("CAPTURE_BUDGET_S", "900"))
SETTLE_S = float(os.environ.get("CAPTURE_SETTLE_S", "0.2"))
QUIET_S = float(os.environ.get("SETTLE_QUIET_S", "0.3"))
TAB_ROUNDS = int(os.environ.get("TAB_ROUNDS", "3"))
SEARCH_TEXT = os.environ.get("SEARCH_TEXT", "review")
# The search field's middle, from the studio window's top-right corner (the
# header's right side is laid out from that corner, below the menu bar).
SEARCH_FROM_RIGHT = (int(os.environ.get("SEARCH_DX", "-523")), int(os.environ.get("SEARCH_DY", "54")))

# Targets per open-task count: start ms, RSS MB at window, growth factor,
# hot key ms, Return ms. Start at 1,000 is set by another target (none here).
TARGETS = {1000: (None, 150, 1.1, 100, 150), 10000: (2000, 300, 1.1, 100, 300), 50000: (6000, 900, 1.1, 150, 1000)}


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong)]


MAP_NOTIFY, UNMAP_NOTIFY = 19, 18
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_RAW_RECTANGLES = 0


class Display:
    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.t = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                         ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_ulong)]
        self.damage_base = None
        self.damaged = []  # (perf_counter, drawable) of damage reports on watched windows
        self.d = x.XOpenDisplay(None)
        if not self.d:
            sys.exit("no X display")
        # Windows can go away between an event and a property read.
        self._ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(ctypes.cast(self._ignore, ctypes.c_void_p))
        self.root = x.XDefaultRootWindow(self.d)
        self.pid_atom = x.XInternAtom(self.d, b"_NET_WM_PID", 0)
        x.XSelectInput(self.d, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        x.XSync(self.d, 0)

    def window_pid(self, window):
        kind, fmt, n, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.d, window, self.pid_atom, 0, 1, 0, 6, ctypes.byref(kind), ctypes.byref(fmt),
                                     ctypes.byref(n), ctypes.byref(left), ctypes.byref(data)) != 0 or not data.value:
            return -1
        pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0] if n.value else -1
        self.x.XFree(data)
        return pid

    def watch_damage(self, window):
        """Reports each drawing into `window` from now on; False without the extension."""
        lib = ctypes.util.find_library("Xdamage")
        if not lib:
            return False
        self.dmg = ctypes.CDLL(lib)
        self.dmg.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        self.dmg.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.dmg.XDamageCreate.restype = ctypes.c_ulong
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.dmg.XDamageQueryExtension(self.d, ctypes.byref(event_base), ctypes.byref(error_base)):
            return False
        self.damage_base = event_base.value
        self.dmg.XDamageCreate(self.d, window, DAMAGE_REPORT_RAW_RECTANGLES)
        self.x.XSync(self.d, 0)
        return True

    def window_origin(self, window):
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.d, window, self.root, 0, 0, ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(child))
        root, gx, gy = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, b, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self.x.XGetGeometry(self.d, window, ctypes.byref(root), ctypes.byref(gx), ctypes.byref(gy), ctypes.byref(w),
                            ctypes.byref(h), ctypes.byref(b), ctypes.byref(depth))
        return rx.value, ry.value, w.value, h.value

    def click(self, x, y):
        self.t.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        self.t.XTestFakeButtonEvent(self.d, 1, 1, 0)
        self.t.XTestFakeButtonEvent(self.d, 1, 0, 0)
        self.x.XFlush(self.d)

    def give_focus(self, window):
        self.x.XSetInputFocus(self.d, window, 2, 0)  # RevertToParent, CurrentTime
        self.x.XSync(self.d, 0)

    def events(self):
        out = []
        while self.x.XPending(self.d):
            ev = XEvent()
            self.x.XNextEvent(self.d, ctypes.byref(ev))
            if self.damage_base is not None and ev.type == self.damage_base:
                d = ctypes.cast(ctypes.byref(ev), ctypes.POINTER(XDamageNotifyEvent)).contents
                self.damaged.append((time.perf_counter(), d.drawable))
            elif ev.type in (MAP_NOTIFY, UNMAP_NOTIFY):
                m = ctypes.cast(ctypes.byref(ev), ctypes.POINTER(XMapEvent)).contents
                out.append((ev.type, m.window, m.override_redirect))
        return out

    def wait_event(self, match, timeout):
        end = time.perf_counter() + timeout
        while time.perf_counter() < end:
            for e in self.events():
                if match(e):
                    return e
            time.sleep(0.0005)
        return None

    def key(self, names, delay=0.0):
        codes = [self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(n.encode())) for n in names]
        for c in codes:
            self.t.XTestFakeKeyEvent(self.d, c, 1, 0)
        for c in reversed(codes):
            self.t.XTestFakeKeyEvent(self.d, c, 0, 0)
        self.x.XFlush(self.d)
        if delay:
            time.sleep(delay)

    def focus(self):
        w, revert = ctypes.c_ulong(), ctypes.c_int()
        self.x.XGetInputFocus(self.d, ctypes.byref(w), ctypes.byref(revert))
        return w.value


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def wait_until(condition, timeout, step=0.001):
    end = time.perf_counter() + timeout
    while time.perf_counter() < end:
        if condition():
            return True
        time.sleep(step)
    return condition()


def file_state(path):
    try:
        s = os.stat(path)
        return (s.st_ino, s.st_mtime_ns, s.st_size)
    except OSError:
        return None


def contains(path, needle):
    try:
        with open(path, "rb") as f:
            return needle in f.read()
    except OSError:
        return False


def time_redraw(x, window, send, timeout=30.0):
    """Sends keys with `send` and returns (first, last) ms until the window was
    drawn, the last one followed by QUIET_S without drawing; None when nothing
    was drawn within `timeout`."""
    x.events()
    x.damaged.clear()
    t0 = time.perf_counter()
    send()
    end = t0 + timeout
    while time.perf_counter() < end:
        x.events()
        drawn = [t for t, w in x.damaged if w == window]
        if drawn and time.perf_counter() - drawn[-1] >= QUIET_S:
            return (drawn[0] - t0) * 1000, (drawn[-1] - t0) * 1000
        time.sleep(0.0005)
    return None


def time_shown_window(x, studio, result):
    """Tab switches by their shortcuts and a search typed and deleted, in the studio."""
    result.update({"tab_ms": [], "search_ms": []})
    if not x.watch_damage(studio):
        result["failures"].append("no DAMAGE extension: tabs and search not timed")
        return
    x.give_focus(studio)
    time.sleep(0.5)
    for _ in range(TAB_ROUNDS):
        for digit in "234561":
            t = time_redraw(x, studio, lambda: x.key(["Control_L", digit]), 10)
            if t is None:
                result["failures"].append("tab %s: nothing drawn" % digit)
                continue
            result["tab_ms"].append({"tab": int(digit), "first": t[0], "last": t[1]})
    # The Today tab is shown; the field takes the keyboard on a click.
    left, top, width, _ = x.window_origin(studio)
    x.click(left + width + SEARCH_FROM_RIGHT[0], top + SEARCH_FROM_RIGHT[1])
    time.sleep(0.5)
    keys = [[ch] for ch in SEARCH_TEXT] + [["BackSpace"]] * len(SEARCH_TEXT)
    for k in keys:
        t = time_redraw(x, studio, lambda: x.key(k), 5)
        if t is None:
            result["failures"].append("search key %s: nothing drawn" % k[0])
            continue
        result["search_ms"].append({"key": k[0], "first": t[0], "last": t[1]})


def title_for(run_index):
    # Letters only: the capture line's parser reads digits as times and counts.
    a = "abcdefghijklmnopqrstuvwxyz"
    return "benchcap %s%s%s" % (a[run_index // 676 % 26], a[run_index // 26 % 26], a[run_index % 26])


def drive(out, pid):
    data = os.environ.get("XDG_DATA_HOME") or os.environ["HOME"] + "/.local/share"
    workspace = glob.glob(data + "/*/SharedProductivity/workspace.json")
    log = glob.glob(data + "/*/PelkTask/logs/pelktask.log")
    result = {"captures": 0, "hotkey_ms": [], "return_ms": [], "failures": []}
    if not workspace or not log:
        result["failures"].append("no workspace or log under the home")
        json.dump(result, open(out + "/captures.json", "w"))
        return
    workspace = workspace[0]
    try:
        studio = int(open(out + "/map.txt").read().split()[2], 16)
    except (OSError, IndexError, ValueError):
        result["failures"].append("no studio window: no captures")
        result["rss_after_kb"] = rss_kb(pid)
        json.dump(result, open(out + "/captures.json", "w"))
        return
    if not wait_until(lambda: b"launched" in open(log[0], "rb").read(), 120, 0.05):
        result["failures"].append("never launched")
    time.sleep(1.0)  # the hot key's grab follows the start-up entry
    x = Display()
    x.events()
    started = time.perf_counter()
    for i in range(CAPTURES):
        if time.perf_counter() - started > BUDGET_S:
            result["failures"].append("budget of %.0f s spent after %d captures" % (BUDGET_S, i))
            break
        x.events()
        t0 = time.perf_counter()
        x.key(["Alt_L", "Super_L", "t"])
        shown = x.wait_event(lambda e: e[0] == MAP_NOTIFY and not e[2] and e[1] != studio
                             and x.window_pid(e[1]) == pid, 120)
        if shown is None:
            result["failures"].append("capture %d: no panel within 120 s" % i)
            break
        result["hotkey_ms"].append((time.perf_counter() - t0) * 1000)
        panel = shown[1]
        if not wait_until(lambda: x.focus() == panel, 30):
            result["failures"].append("capture %d: the panel never took the keyboard" % i)
            break
        # Keys sent before the field holds the app's own focus are lost.
        time.sleep(SETTLE_S)
        title = title_for(i)
        for ch in title:
            x.key(["space" if ch == " " else ch], 0.003)
        time.sleep(0.05)  # the last key reaches the field before Return
        before = file_state(workspace)
        needle = title[1:].encode()  # the title's first letter may be capitalised
        t1 = time.perf_counter()
        x.key(["Return"])
        saved = wait_until(lambda: file_state(workspace) != before and contains(workspace, needle), 120)
        if not saved:
            result["failures"].append("capture %d: not in the file within 120 s" % i)
            break
        result["return_ms"].append((time.perf_counter() - t1) * 1000)
        x.wait_event(lambda e: e[0] == UNMAP_NOTIFY and e[1] == panel, 30)
        result["captures"] = i + 1
        time.sleep(0.1)
    time.sleep(1.0)
    result["rss_after_kb"] = rss_kb(pid)
    if os.environ.get("SHOWN_WINDOW", "1") != "0":
        time_shown_window(x, studio, result)
    json.dump(result, open(out + "/captures.json", "w"))


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(value, unit="", digits=0):
    return "–" if value is None else ("%.*f%s" % (digits, value, unit))


def verdict(value, target):
    if target is None:
        return ""
    if value is None:
        return " ✗"
    return " ✓" if value <= target else " ✗"


def table(directory, counts):
    rows = []
    for n in counts:
        runs = sorted(glob.glob("%s/results/pelktask-%d-r*" % (directory, n)))
        start, rss_window, rss_after, hot_first, hot_later, ret, done, notes = [], [], [], [], [], [], [], []
        for run in runs:
            try:
                ms = open(run + "/start_ms").read().strip()
                start.append(float(ms))
            except (OSError, ValueError):
                # Memory read at the watcher's time-out is not memory at a window.
                start.append(None)
                notes.append(os.path.basename(run) + ": no window")
                continue
            try:
                rss_window.append(int(open(run + "/app_rss").read().split()[1]) / 1024)
            except (OSError, IndexError, ValueError):
                rss_window.append(None)
            try:
                c = json.load(open(run + "/captures.json"))
            except (OSError, ValueError):
                continue
            done.append(c["captures"])
            rss_after.append(c["rss_after_kb"] / 1024 if c.get("rss_after_kb") else None)
            if c["hotkey_ms"]:
                hot_first.append(c["hotkey_ms"][0])
                hot_later.append(median(c["hotkey_ms"][1:]) if len(c["hotkey_ms"]) > 1 else None)
            ret.append(median(c["return_ms"]))
            notes += [os.path.basename(run) + ": " + f for f in c["failures"]]
        t = TARGETS.get(n, (None,) * 5)
        growth = [a / w if a and w else None for a, w in zip(rss_after, rss_window)]
        s, w, a, g = median(start), median(rss_window), median(rss_after), median(growth)
        hf, hl, r = median(hot_first), median(hot_later), median(ret)
        rows.append((n, len(runs), done, s, w, a, g, hf, hl, r, t, notes))
    print("| open tasks | runs | start → window | RSS at window | RSS after captures (n) | growth | hot key → panel "
          "(first / later) | Return → file |")
    print("|---|---|---|---|---|---|---|---|")
    for n, runs, done, s, w, a, g, hf, hl, r, t, _ in rows:
        print("| {:,} | {} | {}{} (≤ {}) | {}{} (≤ {} MB) | {} ({}) | {}{} (≤ {}×) | {} / {}{} (≤ {} ms) | {}{} (≤ {} ms) |".format(
            n, runs, fmt(s, " ms"), verdict(s, t[0]), fmt(t[0], " ms") if t[0] else "–",
            fmt(w, " MB"), verdict(w, t[1]), t[1], fmt(a, " MB"), "/".join(str(d) for d in done) or "–",
            fmt(g, "×", 2), verdict(g, t[2]), t[2], fmt(hf, " ms"), fmt(hl, " ms"), verdict(hl, t[3]), t[3],
            fmt(r, " ms"), verdict(r, t[4]), t[4]))
    shown_table(directory, counts)
    for row in rows:
        for note in row[11]:
            print("note: pelktask-%d %s" % (row[0], note))


def shown_table(directory, counts):
    """Tab switches and search keystrokes: medians of every run's timings."""
    lines = []
    for n in counts:
        tabs, keys = [], []
        for run in sorted(glob.glob("%s/results/pelktask-%d-r*" % (directory, n))):
            try:
                c = json.load(open(run + "/captures.json"))
            except (OSError, ValueError):
                continue
            tabs += c.get("tab_ms", [])
            keys += c.get("search_ms", [])
        if not tabs and not keys:
            continue
        worst_tab = max(tabs, key=lambda t: t["last"]) if tabs else None
        lines.append("| {:,} | {} / {} | {} | {} / {} | {} |".format(
            n, fmt(median(t["first"] for t in tabs), " ms"), fmt(median(t["last"] for t in tabs), " ms"),
            "–" if worst_tab is None else "%s (tab %d)" % (fmt(worst_tab["last"], " ms"), worst_tab["tab"]),
            fmt(median(k["first"] for k in keys), " ms"), fmt(median(k["last"] for k in keys), " ms"),
            fmt(max((k["last"] for k in keys), default=None), " ms")))
    if lines:
        print()
        print("| open tasks | tab switch, key → first / last drawing (median) | slowest tab | "
              "search keystroke, key → first / last drawing (median) | slowest keystroke |")
        print("|---|---|---|---|---|")
        print("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "drive":
        drive(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) >= 3 and sys.argv[1] == "table":
        table(sys.argv[2], [int(n) for n in sys.argv[3:]])
    else:
        sys.exit(__doc__)
