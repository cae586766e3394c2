#!/usr/bin/env python3
"""The real app with its workspace folder on a slow file system: every call
on it answered after DELAY seconds (bench/slow_fs.py, a FUSE passthrough),
as a network home on a bad day. The window must answer all the same.

    app_slow_disk.py --app PATH --probe PATH [--delay S] [--seconds S] [--out FILE] [--focus-slow] [--export]
                     [--portal] [--reader] [--quit-key] [--logout S] [--next-start S] [--no-edit] [--keep-home]

Goes inside an X server and session bus of its own (app_slow_disk.sh gives
it both). Makes a private home over the 30-task demo workspace, kept in a
folder seen through the slow file system (the workspace folder a link into
it, so every look-up of it goes through the slow calls; the log and the
live files stay on the local disk), starts the app with the GUI-thread
stall probe preloaded and, once it has launched and its studio shows: a
quick capture through the hot key, another program renaming a task in the
file in place (through the slow file system, so the app's watch hears it;
left out with --no-edit), and a second capture; with --keep-home the home
(the app's log, its standard error, the stalls) is left for a look;
with --export, the Markdown report exported (Ctrl+Shift+E, a name typed into
the dialog, the replacement confirmed) to a link in the home that leads to
an earlier report in a folder on the slow file system (a report kept in a
synced folder); with --portal instead, the report exported through a
stand-in file-chooser portal on the app's bus (bench/portal_stand_in.py:
the chooser out of the app's process, answering CHOOSING seconds after it
is asked with a new file in a folder on the slow file system; an app
without a portal client shows the toolkit's dialog, and the same path is
typed into it); then it waits until SECONDS after the launch and ends the
app with SIGTERM (with --logout, S seconds after the captures, and SIGKILL
20 s after that when it has not ended, as a session manager does).
With --reader the app is on an accessibility bus of the session's own and
what a screen reader reads of it (tests/support/tools/atspi_walk.py) is
looked at over and over from the spawn (the first capture waits for the
first look that answers): when the Today view first said it
was reading ("Reading your tasks…"), whether it ever said the queue was
clear while the file was still being read, when the first of the demo's
titles showed, how many at most, and when the capture made right after the
launch showed. With --quit-key the app is ended by Ctrl+Q in the studio
instead of SIGTERM.
With --next-start the folder then answers again (the slow file system gone)
and the app is started once more: how many captures are back in the file
by themselves, how many tasks it holds, whether the other program's edit
stayed and how many kept copies are left.
Prints, as JSON: how long the start took and its longest GUI-thread stall,
the longest GUI-thread stall after the launch (with the
thread's time on a CPU and waiting for one in it, and the system call it
was found blocked in), the stalls over 100 ms, the longest stall while each
capture was typed and saved, whether both captures and the other program's
edit reached the file, and how long the app took to quit; with --export,
the stall the window's thread was in when the report landed (0: none, it
was answering while the file was written) and the longest from the
confirmation until then; with --portal, the longest stall while the
chooser was open (from Ctrl+Shift+E to the portal's answer) and while the
file was written (from the answer until it landed); and whether it was killed, the captures found in
the file or any recovery copy, the copies kept, and the failed saves said
while the file held both captures (false ones).
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import real_app
from real_app import Capture, PrivateHome, wait_for, xdotool

SLOW_FS = os.path.join(real_app.ROOT, "bench/slow_fs.py")
EDIT = os.path.join(real_app.ROOT, "tests/support/tools/edit_workspace.py")
PORTAL = os.path.join(real_app.ROOT, "bench/portal_stand_in.py")
WALK = os.path.join(real_app.ROOT, "tests/support/tools/atspi_walk.py")
ATSPI_BUS = "/usr/libexec/at-spi-bus-launcher"
READING = "Reading your tasks…"
QUEUE_CLEAR = "Your Today queue is clear!"
FIRST_CAPTURE = "Typed on a slow disk"


def capture(text):
    """Types `text` into the capture panel and saves it; the span from the
    hot key to the panel gone, or None."""
    typed = Capture(text, 20)
    return typed.span() if typed.ok else None


EXPORTED = "exports/report.md"
EXPORT_LINK = "report-link.md"


def waits_for_events(pid, seconds=1.0):
    """Whether the window's thread was only in its event loop's poll or
    running (the stall probe's ticks) for `seconds` on end, never in another
    system call: nothing of the typing is left for it to do."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            with open("/proc/%d/task/%d/syscall" % (pid, pid)) as f:
                call = f.read().split()[0]
        except (OSError, IndexError):
            return False
        if call not in ("7", "271", "running"):  # poll, ppoll
            return False
        time.sleep(0.01)
    return True


def export_report(pid, home, mount, backing):
    """The Markdown report exported through a link into a folder on the slow
    file system: (replacement confirmed, report in place) on the monotonic
    clock, or None."""
    os.makedirs(os.path.join(backing, os.path.dirname(EXPORTED)), exist_ok=True)
    with open(os.path.join(backing, EXPORTED), "w") as f:
        f.write("an earlier report\n")
    os.symlink(os.path.join(mount, EXPORTED), os.path.join(home, EXPORT_LINK))
    studio = xdotool("search", "--onlyvisible", "--name", "^PelkTask — ").stdout.split()
    if not studio:
        return None
    xdotool("windowfocus", "--sync", studio[0])
    xdotool("key", "ctrl+shift+e")
    if not wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "^Export$").returncode == 0, 120):
        return None
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "20", EXPORT_LINK)
    # The dialog looks the typed name up (the toolkit's, on the window's
    # thread): Return once that thread waits for events again.
    if not wait_for(lambda: waits_for_events(pid), 300, step=0.1):
        return None
    xdotool("key", "Return")
    # The dialog asks before the file there is replaced.
    if not wait_for(lambda: len(xdotool("search", "--onlyvisible", "--name", "^Export$").stdout.split()) > 1, 300):
        return None
    if not wait_for(lambda: waits_for_events(pid), 300, step=0.1):
        return None
    pressed = time.monotonic()
    xdotool("key", "alt+y")

    def landed():
        with open(os.path.join(backing, EXPORTED), "rb") as f:
            return f.read(1) == b"#"
    if not wait_for(landed, 300, step=0.005):
        return None
    return pressed, time.monotonic()


class Reader(threading.Thread):
    """What a screen reader reads of the app, walked over and over from the
    spawn until the first read and the capture both showed (or `seconds`):
    the monotonic times each was first seen."""

    def __init__(self, pid, titles, seconds):
        super().__init__(daemon=True)
        self.pid = pid
        self.titles = set(titles)
        self.seconds = seconds
        self.reading = self.first_read = self.capture = None
        self.queue_clear_seen = 0
        self.most_titles = 0
        self.walks = 0
        self.first_walk = None
        # Whether "Reading your tasks…" showed beside the capture before the
        # read arrived.
        self.reading_beside_capture = None
        self.stopping = False

    def run(self):
        end = time.monotonic() + self.seconds
        while not self.stopping and time.monotonic() < end:
            walk = subprocess.run(["/usr/bin/python3", WALK, str(self.pid)], capture_output=True, text=True)
            seen = time.monotonic()
            if walk.returncode != 0:
                time.sleep(0.1)
                continue
            self.walks += 1
            names = set()
            for line in walk.stdout.splitlines():
                try:
                    names.add(json.loads(line).get("name") or "")
                except ValueError:
                    continue
            said = "\n".join(names)
            if self.first_walk is None:
                self.first_walk = seen
            if self.reading is None and READING in said:
                self.reading = seen
            if QUEUE_CLEAR in said and self.first_read is None:
                self.queue_clear_seen += 1
            shown = len(self.titles & names)
            self.most_titles = max(self.most_titles, shown)
            if shown and self.first_read is None:
                self.first_read = seen
            if self.capture is None and any(FIRST_CAPTURE in n for n in names):
                self.capture = seen
                if not shown:
                    self.reading_beside_capture = READING in said
            if self.first_read is not None and self.capture is not None:
                return


def export_through_portal(pid, home, mount, backing, log):
    """The Markdown report exported through the stand-in portal (or, for an
    app without a portal client, the toolkit's dialog given the same path):
    (Ctrl+Shift+E pressed, portal answered or None, report landed) on the
    monotonic clock, or None."""
    os.makedirs(os.path.join(backing, os.path.dirname(EXPORTED)), exist_ok=True)
    studio = xdotool("search", "--onlyvisible", "--name", "^PelkTask — ").stdout.split()
    if not studio:
        return None
    xdotool("windowfocus", "--sync", studio[0])
    pressed = time.monotonic()
    xdotool("key", "ctrl+shift+e")

    def portal_said(word):
        try:
            with open(log) as f:
                return next((float(l.split()[1]) for l in f if l.startswith(word + " ")), None)
        except OSError:
            return None

    def dialog():
        return xdotool("search", "--onlyvisible", "--name", "^Export$").returncode == 0
    if not wait_for(lambda: portal_said("asked") is not None or dialog(), 300):
        return None
    answered = None
    if portal_said("asked") is None:
        # No portal client: the toolkit's dialog, the path typed into it.
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "20", os.path.join(mount, EXPORTED))
        if not wait_for(lambda: waits_for_events(pid), 300, step=0.1):
            return None
        xdotool("key", "Return")
    elif not wait_for(lambda: portal_said("answered") is not None, 300):
        return None
    else:
        answered = portal_said("answered")

    def landed():
        try:
            with open(os.path.join(backing, EXPORTED), "rb") as f:
                return f.read(1) == b"#"
        except OSError:
            return False
    if not wait_for(landed, 300, step=0.005):
        return None
    return pressed, answered, time.monotonic()


def kept_titles(copy):
    """The titles a kept copy holds: a whole workspace's, or those of what
    the session held when it kept its changes."""
    try:
        with open(copy, "rb") as f:
            d = json.load(f)
        return [t["title"] for t in d.get("mine", d)["tasks"]]
    except (OSError, ValueError, KeyError, TypeError):
        return []


def next_start(args, place, fs, mount, backed, copies, result):
    """The next morning: the workspace folder answers again (the slow file
    system gone, the folder a link straight to the files), the app starts
    and is given NEXT_START seconds to put back by itself what the quit
    kept. Counts the captures in the file, the tasks and the other
    program's edit, and the copies left."""
    subprocess.run(["fusermount", "-u", "-z", mount])
    fs.kill()
    fs.wait(30)
    os.remove(place.folder)
    os.symlink(os.path.dirname(backed), place.folder)
    app = place.start_app(args.app, args.probe)
    try:
        wait_for(lambda: all(t in (real_app.titles(backed) or []) for t in ("Typed on a slow disk", "Typed after the edit"))
                 and not any(os.path.exists(c) for c in copies), args.next_start)
        final = real_app.titles(backed) or []
        result.update({
            "next_start_captures_back": sum(1 for t in ("Typed on a slow disk", "Typed after the edit") if t in final),
            "next_start_tasks": len(final),
            "next_start_edit_kept": "Renamed on a slow disk" in final,
            "next_start_copies_left": sum(1 for c in copies if os.path.exists(c)),
        })
        app.send_signal(signal.SIGTERM)
        app.wait(30)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()


def run(args):
    home = tempfile.mkdtemp(prefix="pelk-slow-disk-")
    backing = os.path.join(home, "backing")
    mount = os.path.join(home, "slow")
    os.makedirs(mount)
    place = PrivateHome(home, workspace_folder=os.path.join(backing, "SharedProductivity"))
    backed = os.path.join(backing, "SharedProductivity/workspace.json")
    os.symlink(os.path.join(mount, "SharedProductivity"), place.folder)
    if args.focus_slow:
        # The sibling's folder (the demo's history, settings and days) on the
        # slow file system too, as in a network home.
        shutil.copytree(os.path.join(real_app.ROOT, "tests/fixtures/app/PelkFocus"), os.path.join(backing, "PelkFocus"))
        os.symlink(os.path.join(mount, "PelkFocus"), os.path.join(place.data, "PelkFocus"))
    workspace = place.workspace
    fs = subprocess.Popen(["/usr/bin/python3", SLOW_FS, backing, mount, "--delay", str(args.delay)])
    if not wait_for(lambda: os.path.ismount(mount), 30):
        raise SystemExit("the slow file system did not mount")
    result = {"app": args.app, "delay_s": args.delay, "focus_slow": args.focus_slow}
    helpers = []
    portal_log = os.path.join(home, "portal.log")
    if args.portal:
        helpers.append(subprocess.Popen(["/usr/bin/python3", PORTAL, "--answer", "file://" + os.path.join(mount, EXPORTED),
                                         "--choosing", str(args.choosing), "--log", portal_log]))
        if not wait_for(lambda: os.path.exists(portal_log), 30):
            raise SystemExit("the stand-in portal did not start")
    extra = {}
    if args.reader:
        helpers.append(subprocess.Popen([ATSPI_BUS, "--launch-immediately"], env=dict(os.environ, GSETTINGS_BACKEND="memory"),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        if not wait_for(lambda: subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                               capture_output=True).returncode == 0, 30):
            raise SystemExit("the accessibility bus did not come up")
        extra["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    spawned = time.monotonic()
    app = place.start_app(args.app, args.probe, extra_env=extra)
    reader = None
    if args.reader:
        reader = Reader(app.pid, [t["title"] for t in real_app.demo_workspace()["tasks"]], 300)
        reader.start()
    try:
        if not wait_for(place.launched, args.launch_wait):
            raise SystemExit("the app did not launch")
        launched = time.monotonic()
        # The log says launched before the hot key is grabbed and the studio
        # shown: a press before that goes to no one. The first capture right
        # after the studio shows.
        if not wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "^PelkTask — ").returncode == 0,
                        args.launch_wait):
            raise SystemExit("the studio did not show")
        result["studio_shown_after_s"] = round(time.monotonic() - spawned, 1)
        if reader is not None:
            # What the views said before the capture came into them.
            wait_for(lambda: reader.first_walk is not None, 60)
        spans = [capture(FIRST_CAPTURE)]
        edit = subprocess.run([sys.executable, EDIT, workspace, "in-place", "--rename",
                               "D0000003-0000-4000-8000-000000000003=Renamed on a slow disk"],
                              capture_output=True, text=True) if not args.no_edit else None
        spans.append(capture("Typed after the edit"))
        exported = export_report(app.pid, home, mount, backing) if args.export else None
        through_portal = export_through_portal(app.pid, home, mount, backing, portal_log) if args.portal else None
        if reader is not None:
            reader.join(max(0.0, spawned + 300 - time.monotonic()))
            reader.stopping = True

            def after(t):
                return None if t is None else round(t - spawned, 1)
            result.update({
                "reading_said_after_s": after(reader.reading),
                "queue_clear_said_while_reading": reader.queue_clear_seen,
                "first_read_shown_after_s": after(reader.first_read),
                "demo_titles_shown_most": reader.most_titles,
                "capture_shown_after_s": after(reader.capture),
                "reader_walks": reader.walks,
                "first_walk_after_s": after(reader.first_walk),
                "reading_said_beside_capture_before_read": reader.reading_beside_capture,
            })
        if args.logout:
            # A session manager's logout: SIGTERM a while after the last
            # capture, SIGKILL 20 s after that.
            time.sleep(args.logout)
        else:
            remaining = launched + args.seconds - time.monotonic()
            if remaining > 0:
                time.sleep(remaining)
        quit_begun = time.monotonic()
        if args.quit_key and not args.logout:
            studio = xdotool("search", "--onlyvisible", "--name", "^PelkTask — ").stdout.split()
            if studio:
                xdotool("windowfocus", "--sync", studio[0])
            quit_begun = time.monotonic()
            xdotool("key", "ctrl+q")
        else:
            app.send_signal(signal.SIGTERM)
        killed = False
        try:
            app.wait(20 if args.logout else 120)
            quit_s = round(time.monotonic() - quit_begun, 1)
        except subprocess.TimeoutExpired:
            quit_s = None  # still quitting: killed here
            if args.logout:
                app.kill()
                app.wait()
                killed = True
        final = real_app.titles(backed) or []
        # Every copy the quit kept, wherever it went (beside the file, the
        # home's stand-in for /var/tmp).
        copies = []
        for folder, _, names in os.walk(home):
            if os.path.realpath(folder).startswith(os.path.realpath(mount)):
                continue
            copies += [os.path.join(folder, n) for n in names
                       if ".recovered-" in n and n.startswith(("workspace.json", "workspace-changes.json"))]
        kept = set(final)
        for copy in copies:
            kept.update(kept_titles(copy))
        with open(place.stderr, "rb") as f:
            said = f.read().decode("utf-8", "replace")
        result["killed"] = killed
        result["captures_kept_anywhere"] = sum(1 for t in ("Typed on a slow disk", "Typed after the edit") if t in kept)
        result["copies_kept"] = len(copies)
        # A failure said while the file holds both captures is a false one.
        result["false_failure_messages"] = said.count("could not be saved") if all(
            t in final for t in ("Typed on a slow disk", "Typed after the edit")) else 0
        if args.next_start:
            next_start(args, place, fs, mount, backed, copies, result)
            fs = None
        stalls = []
        start_stalls = []
        for end_ms, gap, running, waiting, call in place.stalls():
            if end_ms - gap >= launched * 1000 and end_ms <= quit_begun * 1000:
                stalls.append((gap, end_ms, running, waiting, call))
            elif end_ms <= launched * 1000:
                start_stalls.append((gap, call))

        def within(span):
            if span is None:
                return None
            return max((g for g, end_ms, *_ in stalls if end_ms >= span[0] * 1000 and end_ms - g <= span[1] * 1000), default=0)

        if args.export:
            result["export_landed"] = exported is not None
            if exported is not None:
                pressed, landed = exported
                # Every stall, those that ended only after the quit began
                # too: a thread held by the write may be held that long.
                every = [(gap, end_ms) for end_ms, gap, *_ in place.stalls()]
                result["export_longest_stall_ms"] = max(
                    (g for g, end_ms in every if end_ms >= pressed * 1000 and end_ms - g <= landed * 1000 + 500),
                    default=0)
                result["export_stall_at_landing_ms"] = max(
                    (g for g, end_ms in every if end_ms - g <= landed * 1000 <= end_ms + 25), default=0)
        if args.portal:
            result["portal_export_landed"] = through_portal is not None
            if through_portal is not None:
                pressed, answered, landed = through_portal
                def longest_between(name, begin, end):
                    # The longest stall, and its time on a CPU and waiting
                    # for one.
                    gap, running, waiting, _ = real_app.longest(real_app.overlapping(place.stalls(), begin, end))
                    result[name + "_longest_stall_ms"] = gap
                    result[name + "_longest_stall_running_waiting_ms"] = [running, waiting]
                result["portal_answered"] = answered is not None
                if answered is not None:
                    longest_between("portal_choosing", pressed, answered)
                    longest_between("portal_writing", answered, landed + 0.5)
                    # The stall the thread was in when the report landed (0:
                    # none), and how far into the writing the longest ended.
                    result["portal_stall_at_landing_ms"] = real_app.longest(
                        real_app.overlapping(place.stalls(), landed - 0.025, landed + 0.025))[0]
                    writing = real_app.overlapping(place.stalls(), answered, landed + 0.5)
                    if writing:
                        result["portal_writing_longest_stall_ended_after_answer_s"] = round(
                            max(writing, key=lambda st: st[1])[0] / 1000 - answered, 1)
                else:
                    # The toolkit's dialog: choosing and writing are one span.
                    longest_between("portal_choosing", pressed, landed + 0.5)
                result["portal_export_s"] = round(landed - pressed, 1)
        longest = max(stalls, default=(0, 0, 0, 0, -2))
        result.update({
            "launched_after_s": round(launched - spawned, 1),
            # Before the launch: the start's own work, the first windows made.
            "start_longest_stall_ms": max(start_stalls, default=(0, -2))[0],
            "start_longest_stall_syscall": max(start_stalls, default=(0, -2))[1],
            "longest_stall_ms": longest[0],
            "longest_stall_running_waiting_ms": [longest[2], longest[3]],
            "longest_stall_syscall": longest[4],
            "stalls_over_100ms": sum(1 for s in stalls if s[0] > 100),
            "first_capture_longest_stall_ms": within(spans[0]),
            "second_capture_longest_stall_ms": within(spans[1]),
            "captures_kept": sum(1 for t in ("Typed on a slow disk", "Typed after the edit") if t in final),
            "edit_kept": "Renamed on a slow disk" in final if edit else None,
            "edit_exit": edit.returncode if edit else None,
            "quit_s": quit_s,
            "app_exit": app.returncode,
        })
    finally:
        if reader is not None:
            reader.stopping = True
        if app.poll() is None:
            app.kill()
            app.wait()
        for helper in helpers:
            helper.terminate()
            helper.wait(30)
        if fs is not None:
            subprocess.run(["fusermount", "-u", "-z", mount])
            fs.kill()
            fs.wait(30)
        if args.keep_home:
            print("home kept:", home, flush=True)
        else:
            shutil.rmtree(home, ignore_errors=True)
    if args.out:
        with open(args.out, "w") as f:
            json.dump(result, f, indent=1)
    print(json.dumps(result), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--delay", type=float, default=2.0)
    parser.add_argument("--seconds", type=float, default=40)
    parser.add_argument("--out")
    parser.add_argument("--export", action="store_true",
                        help="the Markdown report exported through a link onto the slow file system")
    parser.add_argument("--portal", action="store_true",
                        help="the report exported through a stand-in file-chooser portal into a folder on the slow disk")
    parser.add_argument("--choosing", type=float, default=3.0, help="seconds the stand-in portal's user takes to choose")
    parser.add_argument("--reader", action="store_true",
                        help="what the views say from the spawn until the first read and the capture show, over AT-SPI")
    parser.add_argument("--no-edit", action="store_true", help="no other program's edit between the captures")
    parser.add_argument("--keep-home", action="store_true", help="the private home (log, stalls, stderr) left in place")
    parser.add_argument("--launch-wait", type=float, default=120, help="seconds the launch is waited for")
    parser.add_argument("--quit-key", action="store_true", help="Ctrl+Q in the studio instead of SIGTERM")
    parser.add_argument("--logout", type=float, default=0,
                        help="SIGTERM this many seconds after the captures, SIGKILL 20 s later (a session manager's logout)")
    parser.add_argument("--next-start", type=float, default=0,
                        help="after the quit, start again on the folder answering and wait this many seconds for what "
                             "the quit kept to be back in the file")
    parser.add_argument("--focus-slow", action="store_true",
                        help="the PelkFocus folder on the slow file system as well")
    run(parser.parse_args())


main()
