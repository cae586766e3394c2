"""The real app as the bench/app_*.py probes start and drive it: a private
home over the 30-task demo workspace, the environment every probe gives it
(the time zone pinned), the GUI-thread stall probe preloaded
(gui_stall_probe.cpp), quick captures typed through XTEST, and the stall
log read back against the probe's own monotonic times.

The clock is not pinned with libfaketime as the windowed tests pin it:
preloaded, it holds the window's thread on a futex for 130-220 ms at every
capture, even at an offset of nothing, which is the very figure measured.
A probe that wants the demo's day as the app's Today moves the workspace's
dates to today instead (demo_workspace(today=True)).

Each probe runs inside an X server and session bus of its own; this module
only starts what runs in them.
"""
import argparse
import datetime
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import zoneinfo

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURE = os.path.join(ROOT, "tests/fixtures/app/SharedProductivity/workspace.json")
TIME_ZONE = "Europe/Istanbul"
# The demo workspace's day (tests/fixtures/app/generate.py).
DEMO_DAY = datetime.date(2025, 3, 12)
PANEL_NAME = "^PelkTask$"
CAPTURE_KEYS = "alt+super+t"


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True)


def wait_for(condition, seconds, step=0.02):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(step)
    return condition()


def panel_visible():
    return xdotool("search", "--onlyvisible", "--name", PANEL_NAME).returncode == 0


def panel_has_keyboard():
    panels = xdotool("search", "--onlyvisible", "--name", PANEL_NAME)
    focused = xdotool("getwindowfocus")
    return panels.returncode == 0 and focused.returncode == 0 and focused.stdout.strip() in panels.stdout.split()


def start_window_manager(command, env):
    """The window manager `command` (a list), holding the screen (the
    root's _NET_SUPPORTING_WM_CHECK set) before the app maps anything."""
    wm_env = dict(env, XDG_DATA_DIRS="/usr/local/share:/usr/share", XDG_CONFIG_DIRS="/etc/xdg")
    process = subprocess.Popen(command, env=wm_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def holds():
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
        return "window id" in out

    if not wait_for(holds, 30):
        raise SystemExit(command[0] + " did not take the screen")
    return process


STUDIO_NAME = "^PelkTask — by QuespoOn$"
OTHER_NAME = "^A terminal$"
WINDOW_MANAGERS = {
    "openbox": ["openbox"],
    "xfwm4": ["xfwm4", "--compositor=off"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
    "metacity": ["metacity", "--replace", "--sm-disable"],
    "kwin_x11": ["kwin_x11", "--replace"],
}


def window(name):
    """The first shown window whose title matches `name`."""
    found = xdotool("search", "--onlyvisible", "--name", name).stdout.split()
    return found[0] if found else None


def active_window():
    return xdotool("getactivewindow").stdout.strip()


def studio_window():
    """The studio's client window, shown or minimised."""
    found = xdotool("search", "--name", STUDIO_NAME).stdout.split()
    return found[0] if found else None


def net_wm_state(window_id):
    return subprocess.run(["xprop", "-id", window_id, "_NET_WM_STATE"], capture_output=True, text=True).stdout


def start_beside_other(app, wm_command, home):
    """The window manager `wm_command`, the app at path `app` in `home`,
    and another program beside it (xmessage, titled "A terminal"): the
    processes, to hand to stop() once done."""
    wm = start_window_manager(wm_command, home.env)
    started = subprocess.Popen([app], env=home.env, stdout=subprocess.DEVNULL, stderr=open(home.stderr, "wb"))
    other = subprocess.Popen(["xmessage", "-name", "other", "-title", "A terminal", "Another program"],
                             env=home.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return [other, started, wm]


def stop(processes, home_dir):
    """Ends the processes, the last started first, and removes the home."""
    for process in processes:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
    shutil.rmtree(home_dir, ignore_errors=True)


def run_beside_other(args, prefix, measure):
    """One run of a probe of the desktop: a fresh home (`prefix`), the
    window manager args.wm, the app args.app and another program beside it;
    `measure(home, studio, other)` gives the results per state, written with
    the window manager's name to args.out as JSON."""
    home_dir = tempfile.mkdtemp(prefix=prefix)
    home = PrivateHome(home_dir, demo_workspace(today=True))
    processes = start_beside_other(args.app, WINDOW_MANAGERS[args.wm], home)
    try:
        if not wait_for(lambda: home.launched() and studio_window() and window(OTHER_NAME), 60):
            raise SystemExit("the app or the other program did not come up")
        states = measure(home, studio_window(), window(OTHER_NAME))
    finally:
        stop(processes, home_dir)
    with open(args.out, "w") as f:
        json.dump({"wm": args.wm, "states": states}, f)


def desktop_main(run, table, run_options):
    """The command line of a probe of the desktop: `run` one run (--app,
    --wm, --out and the options `run_options` adds), or `table` of the
    runs' FILEs."""
    def options(parser):
        parser.add_argument("--wm", choices=sorted(WINDOW_MANAGERS), default="openbox")
        parser.add_argument("--out", required=True)
        run_options(parser)

    _command_line(run, table, options)


def desktop_runs(paths):
    """(window manager, state, counts) of every state of the runs written
    by run_beside_other to `paths`."""
    for path in paths:
        with open(path) as f:
            result = json.load(f)
        for state, counts in result["states"].items():
            yield result["wm"], state, counts


def titles(path):
    """The task titles in the workspace file at `path`; None while it cannot
    be read whole (missing, or another program half-way through it)."""
    try:
        with open(path, "rb") as f:
            return [t["title"] for t in json.load(f)["tasks"]]
    except (OSError, ValueError, KeyError):
        return None


class Capture:
    """One quick capture through the hot key (or `opener`), typed and saved
    with Return through XTEST, with the monotonic times of its steps:
    `begun` (the key), `shown` (the panel has the keyboard), `enter` (just
    before Return), `gone` (the panel unmapped). One press, as a person
    makes it: `ok` is False when the panel did not come with the keyboard
    within the patience given, and the press is never made again (a miss is
    counted, not hidden). A panel left shown without the keyboard is closed
    by the same key so that the next capture starts as this one did."""

    def __init__(self, text, patience, opener=None, closing_key="Return"):
        self.text = text
        # Return saves what is typed; Escape closes the panel with nothing typed.
        self._closing_key = closing_key
        self.ok = False
        # Why the panel did not come with the keyboard, for a miss.
        self.miss = None
        self.begun = self.shown = self.enter = self.gone = None
        self._open = opener or (lambda: xdotool("key", CAPTURE_KEYS))
        self._run(patience)

    def _run(self, patience):
        self.begun = time.monotonic()
        self._open()
        seen = []

        def has_keyboard():
            if panel_has_keyboard():
                return True
            if not seen and panel_visible():
                seen.append(True)
            return False

        if wait_for(has_keyboard, patience):
            self.shown = time.monotonic()
            if self._closing_key == "Return":
                xdotool("type", "--delay", "15", self.text)
            self.enter = time.monotonic()
            xdotool("key", self._closing_key)
            self.ok = wait_for(lambda: not panel_visible(), 10)
        elif panel_visible():
            self.miss = "shown without the keyboard"
            xdotool("key", CAPTURE_KEYS)
            wait_for(lambda: not panel_visible(), 5)
        else:
            self.miss = "shown, then closed" if seen else "never shown"
        self.gone = time.monotonic()

    def span(self):
        return (self.begun, self.gone)


class PrivateHome:
    """A fresh home with the demo workspace in it (or `doc`, the workspace
    as a dict), the paths the app uses there, and the environment the app
    gets: the time zone pinned, C.UTF-8, the X server through xcb and
    Qt Quick's software renderer."""

    def __init__(self, home, doc=None, tray_only=False, workspace_folder=None):
        self.home = home
        self.data = os.path.join(home, "data")
        self.folder = os.path.join(self.data, "QuespoOn/SharedProductivity")
        self.workspace = os.path.join(self.folder, "workspace.json")
        self.log = os.path.join(self.data, "QuespoOn/PelkTask/logs/pelktask.log")
        self.stall_log = os.path.join(home, "stalls")
        self.stderr = os.path.join(home, "stderr")
        if doc is None:
            doc = demo_workspace()
        if tray_only:
            doc["settings"]["startInMenuBarOnly"] = True
        target = self.workspace
        if workspace_folder is not None:
            # The workspace kept elsewhere, the app's folder a link to it.
            os.makedirs(os.path.dirname(self.folder), exist_ok=True)
            target = os.path.join(workspace_folder, "workspace.json")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as f:
            json.dump(doc, f, indent=2, sort_keys=True)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": home, "XDG_DATA_HOME": self.data, "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"), "XDG_DATA_DIRS": os.path.join(home, "sysdata"),
            "TZ": TIME_ZONE, "LC_ALL": "C.UTF-8", "QT_QPA_PLATFORM": "xcb", "QT_QUICK_BACKEND": "software",
            "XDG_SESSION_TYPE": "x11", "WAYLAND_DISPLAY": "", "PELKTASK_PERSISTENT_TMPDIR": home,
        })

    def launched(self):
        try:
            with open(self.log, "rb") as f:
                return b"launched" in f.read()
        except OSError:
            return False

    def start_app(self, app, probe, extra_env=None):
        """The app with the stall probe preloaded."""
        env = dict(self.env, PELK_GUI_STALL_LOG=self.stall_log, LD_PRELOAD=probe)
        env.update(extra_env or {})
        return subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=open(self.stderr, "wb"))

    def stalls(self):
        """The probe's stalls: (ended_ms, gap_ms, running_ms, waiting_ms,
        syscall) on the monotonic clock time.monotonic() reads."""
        found = []
        if os.path.exists(self.stall_log):
            with open(self.stall_log) as f:
                for line in f:
                    found.append(tuple(int(x) for x in line.split()))
        return found


def demo_workspace(today=False):
    """The demo workspace; with `today`, every date in it moved by whole days
    so that the demo's day is today in the pinned time zone."""
    with open(FIXTURE) as f:
        doc = json.load(f)
    if not today:
        return doc
    shift = datetime.datetime.now(zoneinfo.ZoneInfo(TIME_ZONE)).date() - DEMO_DAY
    stamp = re.compile(r"^(\d{4}-\d\d-\d\d)")

    def moved(value):
        if isinstance(value, dict):
            return {k: moved(v) for k, v in value.items()}
        if isinstance(value, list):
            return [moved(v) for v in value]
        if isinstance(value, str) and (m := stamp.match(value)):
            try:
                day = datetime.date.fromisoformat(m.group(1)) + shift
            except ValueError:
                return value
            return day.isoformat() + value[10:]
        return value

    return moved(doc)


def overlapping(stalls, begin, end):
    """The stalls that overlap the span from `begin` to `end` (seconds of the
    monotonic clock)."""
    return [s for s in stalls if s[0] >= begin * 1000 and s[0] - s[1] <= end * 1000]


def longest(stalls):
    """The longest stall as (gap, running, waiting, syscall); zeros and -2
    (not looked at) when there is none."""
    if not stalls:
        return (0, 0, 0, -2)
    gap = max(stalls, key=lambda s: s[1])
    return (gap[1], gap[2], gap[3], gap[4])


def _command_line(run, table, run_options):
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("run")
    r.add_argument("--app", required=True)
    run_options(r)
    sub.add_parser("table").add_argument("files", nargs="+")
    args = parser.parse_args()
    if args.command == "run":
        run(args)
    else:
        table(args.files)


def run_or_table(run, table, run_options):
    """The command line of a probe of series: `run` one run (its options, the
    app and the stall probe among them, added to the parser by
    `run_options`, then --out and --seed), or `table` of the runs' FILEs."""
    def options(parser):
        parser.add_argument("--probe", required=True)
        run_options(parser)
        parser.add_argument("--seed", type=int, default=1)
        parser.add_argument("--out", required=True)

    _command_line(run, table, options)
