"""A user's pointer and keyboard under mutter, through its remote-desktop
service on the session bus (org.gnome.Mutter.RemoteDesktop): mutter makes
virtual devices for the session, so the program gets the clicks and keys
from the compositor as from real hardware. The session lives as long as the
bus connection that made it, so this runs as one process a test, under
Debian's python3 (python3-gi), with DBUS_SESSION_BUS_ADDRESS naming the bus.
It reads one command a line on standard input and answers "ok" (or "error:
..." ) for each:

    click X Y BUTTON   a press and release at (X, Y) of the screen; BUTTON as
                       the toolkit numbers them (1 left, 3 right, 8, 9 side)
    key KEYS           keys as xdotool writes them: "alt+Left", "XF86Back"
"""

import sys
import time

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
# Linux input event codes (linux/input-event-codes.h).
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111, 8: 0x113, 9: 0x114}
KEYS = {"Escape": 1, "BackSpace": 14, "Return": 28, "Left": 105, "Right": 106, "Up": 103,
        "Down": 108, "F5": 63, "XF86Back": 158, "XF86Forward": 159, "r": 19, "p": 25}
MODIFIERS = {"shift": 42, "ctrl": 29, "alt": 56}
FAR = 100000  # farther than any screen: the pointer stops at its corner


class Session:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        (self.path,) = self._call("/org/gnome/Mutter/RemoteDesktop", "", "CreateSession", None)
        self._call(self.path, ".Session", "Start", None)
        self._motion(-FAR, -FAR)
        self.at = (0, 0)

    def _call(self, path, interface, method, args):
        reply = self.bus.call_sync(SERVICE, path, SERVICE + interface, method, args, None,
                                   Gio.DBusCallFlags.NONE, 10000, None)
        return reply.unpack() if reply is not None else ()

    def _motion(self, dx, dy):
        self._call(self.path, ".Session", "NotifyPointerMotionRelative",
                   GLib.Variant("(dd)", (float(dx), float(dy))))

    def _button(self, code, pressed):
        self._call(self.path, ".Session", "NotifyPointerButton",
                   GLib.Variant("(ib)", (code, pressed)))

    def _key(self, code, pressed):
        self._call(self.path, ".Session", "NotifyKeyboardKeycode",
                   GLib.Variant("(ub)", (code, pressed)))

    def click(self, x, y, button):
        # From the corner each time, so no rounding adds up.
        self._motion(-FAR, -FAR)
        self._motion(x, y)
        time.sleep(0.05)
        self._button(BUTTONS[button], True)
        time.sleep(0.05)
        self._button(BUTTONS[button], False)

    def key(self, keys):
        *held, name = keys.split("+")
        codes = [MODIFIERS[m.lower()] for m in held] + [KEYS[name]]
        for code in codes:
            self._key(code, True)
            time.sleep(0.02)
        for code in reversed(codes):
            self._key(code, False)
            time.sleep(0.02)


def main():
    session = Session()
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "click":
                session.click(int(words[1]), int(words[2]), int(words[3]))
            elif words[0] == "key":
                session.key(words[1])
            else:
                raise ValueError(f"no such command: {words[0]}")
            print("ok", flush=True)
        except (GLib.Error, KeyError, ValueError, IndexError) as error:
            print(f"error: {error}", flush=True)


main()
