#!/usr/bin/python3
"""A stand-in for the desktop's file-chooser portal on the session bus, for
probes that want the chooser out of the app's process: it owns
org.freedesktop.portal.Desktop, takes org.freedesktop.portal.FileChooser's
SaveFile and, CHOOSING seconds later (the user looking for a folder and
typing a name), answers on the call's Request object with ANSWER as the
chosen file's URI. Never run by CTest; needs Debian's python3-dbus and
python3-gi (/usr/bin/python3).

    portal_stand_in.py --answer URI [--choosing S] [--log FILE]

Appends to FILE, one line each, "ready", "asked <monotonic s> <title>" and
"answered <monotonic s>", on the clock time.monotonic() reads. Runs until
killed.
"""
import argparse
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

OBJECT = "/org/freedesktop/portal/desktop"
CHOOSER = "org.freedesktop.portal.FileChooser"
REQUEST = "org.freedesktop.portal.Request"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, code, results):
        pass


class Chooser(dbus.service.Object):
    def __init__(self, bus, answer, choosing, log):
        super().__init__(bus, OBJECT)
        self.bus = bus
        self.answer = answer
        self.choosing = choosing
        self.log = log
        self.requests = []

    def say(self, line):
        if self.log:
            with open(self.log, "a") as f:
                f.write(line + "\n")

    @dbus.service.method(CHOOSER, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender")
    def SaveFile(self, parent_window, title, options, sender=None):
        self.say("asked %.3f %s" % (time.monotonic(), title))
        # The path the caller listens on: its unique name and its token.
        token = str(options.get("handle_token", "t%d" % len(self.requests)))
        path = "%s/request/%s/%s" % (OBJECT, sender[1:].replace(".", "_"), token)
        request = Request(self.bus, path)
        self.requests.append(request)

        def respond():
            request.Response(dbus.UInt32(0), dbus.Dictionary({"uris": dbus.Array([self.answer], signature="s")},
                                                              signature="sv"))
            self.say("answered %.3f" % time.monotonic())
            return False

        GLib.timeout_add(int(self.choosing * 1000), respond)
        return dbus.ObjectPath(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer", required=True, help="the chosen file's URI")
    parser.add_argument("--choosing", type=float, default=3.0, help="seconds before the answer")
    parser.add_argument("--log")
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus, do_not_queue=True)
    chooser = Chooser(bus, args.answer, args.choosing, args.log)
    chooser.say("ready")
    GLib.MainLoop().run()
    del name


main()
