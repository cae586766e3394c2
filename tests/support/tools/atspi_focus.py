#!/usr/bin/env python3
"""The keyboard focus of one running application, over AT-SPI.

    atspi_focus.py PID               the focused node: one JSON object with its
                                     window, role and name; exit 3 when no
                                     showing node has the focus
    atspi_focus.py PID --grab NAME   gives the focus to the showing node named
                                     NAME, as a reader's "focus" does; exit 1
                                     when none has it or it refused

Exit 2 while the application is not on the accessibility bus yet.
"""

import json
import sys

import pyatspi

from atspi_walk import application, nodes


def main():
    pid = int(sys.argv[1])
    app = application(pid)
    if app is None:
        return 2
    if len(sys.argv) > 2 and sys.argv[2] == "--grab":
        name = sys.argv[3]
        for node, _, _ in nodes(app):
            if node.name == name:
                return 0 if node.queryComponent().grabFocus() else 1
        return 1
    for node, window, _ in nodes(app):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            print(json.dumps({"window": window, "role": node.getRoleName(), "name": node.name}, ensure_ascii=False))
            return 0
    return 3


if __name__ == "__main__":
    sys.exit(main())
