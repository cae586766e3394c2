#!/usr/bin/env python3
"""A screen reader's ears on one running application, over AT-SPI.

    atspi_listen.py PID [--every]
                           listens for the focus, selection and state
                           changes a reader follows and, as a reader does,
                           asks each event's source at once for its role,
                           name, description, states, extents and place in
                           its parent; one JSON object a line for each event
                           of the application PID: event, role, name,
                           description, states, extents, index, parent role,
                           and "t", the monotonic clock's seconds as the
                           reader took the event up (a reader behind on its
                           queue hears late).
                           A first line {"listening": true} once registered.
                           With --every it listens to every object:,
                           window: and focus: event, as a screen reader
                           registers, and asks each source its text and
                           actions too; a line {"left": true} when an
                           application leaves the bus, after all it told.
    A line "components" on the standard input asks, with this same client
    (whose cache a reader keeps), which focusable showing nodes of the app
    offer no place on the screen: one line {"placeless": [names]}.

It runs until ended. An event whose source no longer answers (gone meanwhile)
is written with "gone": true, as a reader shrugs it off. Output is flushed
line by line, so the caller can wait on it.
"""

import json
import sys
import time

import pyatspi
from gi.repository import GLib

EVENTS = (
    "focus:",
    "object:state-changed:focused",
    "object:state-changed:selected",
    "object:state-changed:checked",
    "object:state-changed:expanded",
    "object:selection-changed",
    "object:active-descendant-changed",
    "window:activate",
)
EVERY = ("object:", "window:", "focus:")


def told(event, every):
    source = event.source
    box = source.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    parent = source.parent
    said = {"role": source.getRoleName(), "name": source.name, "description": source.description,
            "states": [pyatspi.stateToString(s) for s in source.getState().getStates()],
            "extents": [box.x, box.y, box.width, box.height],
            "index": source.getIndexInParent(),
            "parent": parent.getRoleName() if parent is not None else ""}
    if every:
        try:
            text = source.queryText()
            said["text"] = text.getText(0, min(text.characterCount, 200))
        except NotImplementedError:
            pass
        try:
            action = source.queryAction()
            said["actions"] = [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            pass
    return said


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def placeless(pid):
    """The names of the app's showing, focusable nodes that offer this
    client no Component interface."""
    names = []
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for node in walk(app):
            try:
                states = node.getState()
                if not (states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_FOCUSABLE)):
                    continue
                if "Component" not in node.get_interfaces():
                    names.append(node.getRoleName() + " " + node.name)
            except Exception:
                continue
    return names


def main():
    pid = int(sys.argv[1])
    every = "--every" in sys.argv[2:]

    def heard(event):
        taken = time.monotonic()
        if every and event.type.startswith("object:children-changed:remove"):
            try:
                left = event.source.getRole() == pyatspi.ROLE_DESKTOP_FRAME
            except Exception:
                left = False
            if left:
                # An application left the bus: the registry says so only
                # after all it sent, so whatever it told has been heard.
                print(json.dumps({"left": True, "t": round(taken, 4)}), flush=True)
                return
        try:
            if event.host_application is None or event.host_application.get_process_id() != pid:
                return
        except Exception:
            return
        line = {"event": event.type, "detail": event.detail1, "t": round(taken, 4)}
        try:
            line.update(told(event, every))
        except Exception:  # the source went away meanwhile, or the app did
            line["gone"] = True
        print(json.dumps(line, ensure_ascii=False), flush=True)

    def asked(channel, condition):
        request = sys.stdin.readline()
        if not request:
            return False
        if request.strip() == "components":
            print(json.dumps({"placeless": placeless(pid)}, ensure_ascii=False), flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, asked)
    pyatspi.Registry.registerEventListener(heard, *(EVERY if every else EVENTS))
    print(json.dumps({"listening": True}), flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
