#!/usr/bin/env python3
"""What a screen reader reads of one running application, over AT-SPI.

    atspi_walk.py PID                 one JSON object a line for every showing
                                      node: window, role, name, states, depth
    atspi_walk.py PID --do NAME ACT   runs the action ACT of the showing node
                                      named NAME; exit 1 when none has it

Exit 2 while the application is not on the accessibility bus yet, so the
caller waits for it and asks again.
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


def main():
    pid = int(sys.argv[1])
    app = application(pid)
    if app is None:
        return 2
    if len(sys.argv) > 2 and sys.argv[2] == "--do":
        name, action = sys.argv[3], sys.argv[4]
        for node, _, _ in nodes(app):
            if node.name != name:
                continue
            actions = node.queryAction()
            for index in range(actions.nActions):
                if actions.getName(index) == action:
                    return 0 if actions.doAction(index) else 1
        return 1
    for node, window, depth in nodes(app):
        states = [pyatspi.stateToString(s) for s in node.getState().getStates()]
        print(json.dumps({"window": window, "role": node.getRoleName(), "name": node.name,
                          "states": states, "depth": depth}, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
