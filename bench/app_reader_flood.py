#!/usr/bin/env python3
"""What a listening screen reader goes through while the user switches the
studio's tabs: one run, then the table of a series.

    app_reader_flood.py run --app PATH --out FILE [--switches N] [--language en|tr]
    app_reader_flood.py table FILE...

`run` goes inside an X server and session bus of its own (see
bench/app_reader_flood.sh). It starts the accessibility bus as a desktop
session does (at-spi2-core's bus launcher), openbox, the app over a fresh
home with the demo workspace (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) and a
reader (tests/support/tools/atspi_listen.py --every) registered for every
object:, window: and focus: event, asking each source its role, name,
states, extents, place, text and actions as a screen reader does. Then:

- single switches: Ctrl+2…6 and Ctrl+1 in turn, N of them, each followed by
  quiet (a second without an event): the events each switch sent, and how
  many of them named an object already gone;
- a switch then Tab 150 ms later, N times: the reader's delay, from the Tab
  press to the last focus it heard;
- 24 quick switches (Ctrl+1…6, 40 ms apart) then Tab: the events, and the
  reader's delay from the Tab press to the last focus it heard;
- the quit by SIGTERM: the events heard after it, and how many of them
  named an object gone or told a "defunct" state.

The reader's delay is taken on the monotonic clock both processes read. A
reader that falls behind is counted, never waited out twice: no retry.
"""
import json
import os
import signal
import statistics
import subprocess
import tempfile
import threading
import time

import real_app
from real_app import STUDIO_NAME, active_window, wait_for, window, xdotool

ROOT = real_app.ROOT
LISTENER = os.path.join(ROOT, "tests/support/tools/atspi_listen.py")
SYSTEM_PYTHON = "/usr/bin/python3"
SWITCH_KEYS = ["ctrl+2", "ctrl+3", "ctrl+4", "ctrl+5", "ctrl+6", "ctrl+1"]
QUIET = 1.0


class Reader:
    """The listening reader's lines, gathered on a thread of their own."""

    def __init__(self, pid, env):
        self.process = subprocess.Popen([SYSTEM_PYTHON, LISTENER, str(pid), "--every"], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = []
        self.last = time.monotonic()
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.process.stdout:
            try:
                line = json.loads(raw)
            except ValueError:
                continue
            with self.lock:
                self.lines.append(line)
                self.last = time.monotonic()

    def events(self):
        with self.lock:
            return [line for line in self.lines if "event" in line]

    def quiet(self, limit=120):
        """Waits until the reader has heard nothing for QUIET seconds since
        this wait began or its last event."""
        begun = time.monotonic()
        end = begun + limit
        while time.monotonic() < end:
            with self.lock:
                idle = time.monotonic() - max(self.last, begun)
            if idle >= QUIET:
                return True
            time.sleep(0.05)
        return False

    def stop(self):
        self.process.terminate()
        self.process.wait()


def is_focus(line):
    return (line["event"].startswith("object:state-changed:focused") and line.get("detail") == 1) \
        or line["event"].startswith("focus:")


def press(keys):
    xdotool("key", "--clearmodifiers", keys)


def start_bus(env):
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           env=dict(env, GSETTINGS_BACKEND="memory"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    up = wait_for(lambda: subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                          "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0, 30)
    if not up:
        raise SystemExit("the accessibility bus did not come up")
    return bus


def since(events, begin, end=None):
    return [e for e in events if e["t"] >= begin and (end is None or e["t"] < end)]


def run(args):
    work = tempfile.mkdtemp(prefix="pelk-reader-flood-")
    home = real_app.PrivateHome(work, real_app.demo_workspace(today=True))
    env = dict(home.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANGUAGE=args.language)
    bus = start_bus(env)
    wm = real_app.start_window_manager(real_app.WINDOW_MANAGERS["openbox"], env)
    app = subprocess.Popen([args.app], env=env,
                           stdout=subprocess.DEVNULL, stderr=open(home.stderr, "wb"))
    result = {"app": args.app, "language": args.language}
    marks = []

    def mark(what):
        marks.append([what, round(time.monotonic(), 4)])
    reader = None
    try:
        if not wait_for(lambda: (w := window(STUDIO_NAME)) is not None and active_window() == w, 60):
            raise SystemExit("the studio did not come up active")
        reader = Reader(app.pid, env)
        if not wait_for(lambda: any(line.get("listening") for line in reader.lines), 30):
            raise SystemExit("the reader did not start listening")
        # The app follows the reader's registration on its own time: Tab
        # until the reader hears a focus.
        if not wait_for(lambda: any(is_focus(e) for e in reader.events()) or (press("Tab") or False), 60, step=0.5):
            raise SystemExit("the reader never heard a focus")
        mark("ready")
        reader.quiet()
        mark("quiet")

        # Single switches, each left to settle.
        per_switch, gone_per_switch = [], []
        for n in range(args.switches):
            begin = time.monotonic()
            mark("switch " + SWITCH_KEYS[n % len(SWITCH_KEYS)])
            press(SWITCH_KEYS[n % len(SWITCH_KEYS)])
            reader.quiet()
            heard = since(reader.events(), begin)
            per_switch.append(len(heard))
            gone_per_switch.append(sum(1 for e in heard if e.get("gone")))
        result["events per switch"] = per_switch
        result["gone per switch"] = gone_per_switch

        # A switch, then Tab as a quick user presses it.
        delays, missed = [], 0
        for n in range(args.switches):
            press(SWITCH_KEYS[n % len(SWITCH_KEYS)])
            time.sleep(0.15)
            tab = time.monotonic()
            mark("tab after " + SWITCH_KEYS[n % len(SWITCH_KEYS)])
            press("Tab")
            reader.quiet()
            focus = [e for e in since(reader.events(), tab) if is_focus(e)]
            if focus:
                delays.append(round((focus[-1]["t"] - tab) * 1000))
            else:
                missed += 1
        result["switch then Tab: delay ms"] = delays
        result["switch then Tab: no focus heard"] = missed

        # 24 quick switches, then Tab.
        begin = time.monotonic()
        for n in range(24):
            press(SWITCH_KEYS[n % len(SWITCH_KEYS)])
            time.sleep(0.04)
        tab = time.monotonic()
        mark("tab after 24 quick")
        press("Tab")
        # The app may be busy past a quiet second: the Tab's focus is waited
        # for (a miss is counted as no focus heard), then the quiet after it.
        wait_for(lambda: any(is_focus(e) for e in since(reader.events(), tab)), 300)
        reader.quiet(limit=300)
        mark("quiet after 24 quick")
        heard = since(reader.events(), begin)
        focus = [e for e in since(reader.events(), tab) if is_focus(e)]
        result["24 quick: events"] = len(heard)
        result["24 quick: gone"] = sum(1 for e in heard if e.get("gone"))
        result["24 quick: delay ms"] = round((focus[-1]["t"] - tab) * 1000) if focus else None

        # The quit.
        begin = time.monotonic()
        mark("quit")
        app.send_signal(signal.SIGTERM)
        app.wait(timeout=60)
        reader.quiet()
        heard = since(reader.events(), begin)
        result["quit: events"] = len(heard)
        result["quit: gone or defunct"] = sum(1 for e in heard if e.get("gone") or "defunct" in e.get("states", []))
        every = reader.events()
        result["all: events"] = len(every)
        result["all: gone"] = sum(1 for e in every if e.get("gone"))
        kinds = {}
        for e in every:
            kind = e["event"].split(":")[1] if ":" in e["event"] else e["event"]
            kinds[kind] = kinds.get(kind, 0) + 1
        result["kinds"] = kinds
        result["marks"] = marks
        result["heard"] = [[e["t"], e["event"], e.get("detail"), bool(e.get("gone")), e.get("role", ""), e.get("name", "")[:60]]
                           for e in every]
    finally:
        if reader:
            reader.stop()
        if app.poll() is None:
            app.kill()
        wm.terminate()
        bus.terminate()
    with open(args.out, "w") as f:
        json.dump(result, f, indent=1)
    print(json.dumps({k: v for k, v in result.items() if k not in ("kinds", "marks", "heard")}))


def table(files):
    for path in files:
        with open(path) as f:
            r = json.load(f)
        per = r["events per switch"]
        delays = r["switch then Tab: delay ms"]
        print(f"{os.path.basename(path)}: {r['app']} ({r['language']})")
        print(f"  events per switch: median {statistics.median(per):.0f}, highest {max(per)}; "
              f"naming a gone object: {sum(r['gone per switch'])} of {sum(per)}")
        if delays:
            print(f"  switch then Tab, reader's delay: median {statistics.median(delays):.0f} ms, highest {max(delays)} ms"
                  f" ({r['switch then Tab: no focus heard']} with no focus heard)")
        print(f"  24 quick switches: {r['24 quick: events']} events ({r['24 quick: gone']} gone), "
              f"reader's delay after Tab {r['24 quick: delay ms']} ms")
        print(f"  quit: {r['quit: events']} events, {r['quit: gone or defunct']} gone or defunct; "
              f"whole run {r['all: events']} events, {r['all: gone']} gone")
        print("  kinds: " + ", ".join(f"{k} {v}" for k, v in sorted(r["kinds"].items(), key=lambda kv: -kv[1])))


def run_options(parser):
    parser.add_argument("--out", required=True)
    parser.add_argument("--switches", type=int, default=12)
    parser.add_argument("--language", default="en")


if __name__ == "__main__":
    real_app._command_line(run, table, run_options)
