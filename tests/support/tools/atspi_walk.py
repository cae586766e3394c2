#!/usr/bin/env python3
"""What a screen reader reads of one running application, over AT-SPI.

    atspi_walk.py PID                 one JSON object a line for every showing
                                      node: window, role, name, description,
                                      states, depth
    atspi_walk.py PID --extents       the same, each with its extents on the
                                      screen: [x, y, width, height]
    atspi_walk.py PID --do NAME ACT   runs the action ACT of the showing node
                                      named NAME; exit 1 when none has it

Exit 2 while the application is not on the accessibility bus yet, so the
caller waits for it and asks again. Each walk is a process of its own: what
libatspi holds of an application is the tree the application handed it when
first asked, and a second walk in the same process would read that again.
"""

import json
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(node, window, depth, out):
    """The showing nodes below `node`; a hidden node hides its subtree."""
    for index in range(node.childCount):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        if child is None or not showing(child):
            continue
        out.append((child, window, depth))
        walk(child, window, depth + 1, out)


def nodes(app):
    out = []
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        if window is None or not showing(window):
            continue
        out.append((window, window.name, 0))
        walk(window, window.name, 1, out)
    return out


def states(node):
    return [pyatspi.stateToString(s) for s in node.getState().getStates()]


def window_of(node):
    """The name of the top-level window holding `node`."""
    try:
        while node is not None:
            parent = node.parent
            if parent is None or parent.getRole() == pyatspi.ROLE_APPLICATION:
                return node.name
            node = parent
    except Exception:
        pass
    return ""


def describe(node, window=None):
    return {"window": window if window is not None else window_of(node), "role": node.getRoleName(),
            "name": node.name, "description": node.description, "states": states(node)}


def find(app, name):
    for node, window, _ in nodes(app):
        if node.name == name:
            return node, window
    return None, None


def do_action(app, name, action):
    node, _ = find(app, name)
    if node is None:
        return False
    try:
        actions = node.queryAction()
    except NotImplementedError:
        return False
    for index in range(actions.nActions):
        if actions.getName(index) == action:
            return bool(actions.doAction(index))
    return False


def main():
    pid = int(sys.argv[1])
    app = application(pid)
    if app is None:
        return 2
    if len(sys.argv) > 2 and sys.argv[2] == "--do":
        return 0 if do_action(app, sys.argv[3], sys.argv[4]) else 1
    with_extents = len(sys.argv) > 2 and sys.argv[2] == "--extents"
    for node, window, depth in nodes(app):
        shown = dict(describe(node, window), depth=depth)
        if with_extents:
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            shown["extents"] = [box.x, box.y, box.width, box.height]
        print(json.dumps(shown, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
