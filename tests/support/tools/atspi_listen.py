#!/usr/bin/env python3
"""A screen reader's ears on one running application, over AT-SPI.

    atspi_listen.py PID    listens for the focus, selection and state
                           changes a reader follows and, as a reader does,
                           asks each event's source at once for its role,
                           name, description, states, extents and place in
                           its parent; one JSON object a line for each event
                           of the application PID: event, role, name,
                           description, states, extents, index, parent role.
                           A first line {"listening": true} once registered.

It runs until ended. An event whose source no longer answers (gone meanwhile)
is written with "gone": true, as a reader shrugs it off. Output is flushed
line by line, so the caller can wait on it.
"""

import json
import sys

import pyatspi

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


def told(event):
    source = event.source
    box = source.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    parent = source.parent
    return {"role": source.getRoleName(), "name": source.name, "description": source.description,
            "states": [pyatspi.stateToString(s) for s in source.getState().getStates()],
            "extents": [box.x, box.y, box.width, box.height],
            "index": source.getIndexInParent(),
            "parent": parent.getRoleName() if parent is not None else ""}


def main():
    pid = int(sys.argv[1])

    def heard(event):
        try:
            if event.host_application is None or event.host_application.get_process_id() != pid:
                return
        except Exception:
            return
        line = {"event": event.type, "detail": event.detail1}
        try:
            line.update(told(event))
        except Exception:  # the source went away meanwhile, or the app did
            line["gone"] = True
        print(json.dumps(line, ensure_ascii=False), flush=True)

    pyatspi.Registry.registerEventListener(heard, *EVENTS)
    print(json.dumps({"listening": True}), flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
