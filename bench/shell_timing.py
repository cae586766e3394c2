#!/usr/bin/env python3
"""Times the PelkTask shell as a real process on a private X server.

Run it under Xvfb and a session bus, from the build directory's parent:

    xvfb-run -a dbus-run-session -- python3 bench/shell_timing.py build

It measures, with a private home and a workspace of 1,000 tasks:
  * start to studio shown: from the process start until the live status
    names the studio's frame (written right after the window is shown);
  * hot key to the capture panel holding the keyboard, the first show (the
    panel and its view are made) and later shows (median of 15).
Keys are sent through XTEST; the focus is read with XGetInputFocus.
"""

import ctypes
import ctypes.util
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
APP = os.path.join(BUILD, "src/app/PelkTask")
CLI = os.path.join(BUILD, "src/cli/pelktask")
TASKS = 1000
RUNS = 5

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display: run under xvfb-run")


def keycode(name):
    return x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))


def chord(*names):
    codes = [keycode(n) for n in names]
    for c in codes:
        xtst.XTestFakeKeyEvent(display, c, 1, 0)
    for c in reversed(codes):
        xtst.XTestFakeKeyEvent(display, c, 0, 0)
    x11.XFlush(display)


def focused_name():
    window = ctypes.c_ulong()
    revert = ctypes.c_int()
    x11.XGetInputFocus(display, ctypes.byref(window), ctypes.byref(revert))
    if window.value <= 1:
        return ""
    name = ctypes.c_char_p()
    if x11.XFetchName(display, window.value, ctypes.byref(name)) and name.value is not None:
        text = name.value.decode("utf-8", "replace")
        x11.XFree(name)
        return text
    return ""


def wait_until(condition, timeout):
    end = time.perf_counter() + timeout
    while time.perf_counter() < end:
        if condition():
            return True
        time.sleep(0.001)
    return False


def environment(home):
    env = dict(os.environ)
    env.update({
        "HOME": home, "XDG_DATA_HOME": home + "/data", "XDG_CONFIG_HOME": home + "/config",
        "XDG_CACHE_HOME": home + "/cache", "XDG_DATA_DIRS": home + "/sysdata", "TZ": "Europe/Istanbul",
        "LC_ALL": "C.UTF-8", "QT_QPA_PLATFORM": "xcb", "QT_QUICK_BACKEND": "software",
    })
    return env


def make_workspace(home, menu_bar_only):
    env = environment(home)
    subprocess.run([CLI, "add", "Seed task today"], env=env, check=True, capture_output=True)
    path = home + "/data/QuespoOn/SharedProductivity/workspace.json"
    with open(path) as f:
        data = json.load(f)
    seed = data["tasks"][0]
    tasks = []
    for i in range(TASKS):
        task = dict(seed)
        task["id"] = str(uuid.uuid4()).upper()
        task["title"] = "Task %d #Work" % i if i % 3 else "Task %d" % i
        tasks.append(task)
    data["tasks"] = tasks
    data.setdefault("settings", {})["startInMenuBarOnly"] = menu_bar_only
    with open(path, "w") as f:
        json.dump(data, f)
    return env, home + "/data/QuespoOn/SuiteTelemetry/pelktask-live.json"


def studio_frame_written(status):
    try:
        with open(status) as f:
            return "studioWindowFrame" in json.load(f)
    except (OSError, ValueError):
        return False


def stop(process):
    process.terminate()
    process.wait(timeout=10)


def time_start():
    figures = []
    for _ in range(RUNS):
        with tempfile.TemporaryDirectory() as home:
            env, status = make_workspace(home, False)
            started = time.perf_counter()
            process = subprocess.Popen([APP], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not wait_until(lambda: studio_frame_written(status), 30):
                sys.exit("the studio never showed")
            figures.append(time.perf_counter() - started)
            stop(process)
    return figures


def time_hot_key():
    with tempfile.TemporaryDirectory() as home:
        env, status = make_workspace(home, True)
        process = subprocess.Popen([APP], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        log = home + "/data/QuespoOn/PelkTask/logs/pelktask.log"
        wait_until(lambda: os.path.exists(log) and b"launched" in open(log, "rb").read(), 30)
        time.sleep(1.0)  # the grab follows the start-up entry
        shows = []
        for _ in range(16):
            started = time.perf_counter()
            chord("Alt_L", "Super_L", "t")
            if not wait_until(lambda: focused_name() == "PelkTask", 10):
                sys.exit("the capture panel never took the keyboard")
            shows.append(time.perf_counter() - started)
            chord("Escape")
            wait_until(lambda: focused_name() != "PelkTask", 10)
            time.sleep(0.2)
        stop(process)
        return shows[0], shows[1:]


def main():
    starts = time_start()
    first, later = time_hot_key()
    print("start to studio shown, %d tasks: median %.0f ms (runs: %s); target < 1500 ms"
          % (TASKS, statistics.median(starts) * 1000, ", ".join("%.0f" % (s * 1000) for s in starts)))
    print("hot key to focused capture, first show: %.0f ms" % (first * 1000))
    print("hot key to focused capture, later shows: median %.0f ms, max %.0f ms; target < 100 ms"
          % (statistics.median(later) * 1000, max(later) * 1000))


if __name__ == "__main__":
    main()
