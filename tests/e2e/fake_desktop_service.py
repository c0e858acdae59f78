"""A desktop service for a test's private session bus. It owns the service's
name, records every method call as one JSON line ({"method", "args"}) in the
file given, answers as the real service would, and prints "ready" once it
owns the name. Run with Debian's python3 (python3-gi), with
DBUS_SESSION_BUS_ADDRESS naming the bus.

    fake_desktop_service.py notifications|file-manager RECORD_FILE

notifications: org.freedesktop.Notifications (Notify and its companions);
file-manager: org.freedesktop.FileManager1 (ShowItems, ShowFolders).
"""

import json
import sys

from gi.repository import Gio, GLib

SERVICES = {
    "notifications": ("org.freedesktop.Notifications", "/org/freedesktop/Notifications", """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>"""),
    "file-manager": ("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" direction="in"/><arg type="s" direction="in"/>
    </method>
    <method name="ShowFolders">
      <arg type="as" direction="in"/><arg type="s" direction="in"/>
    </method>
  </interface>
</node>"""),
}
REPLIES = {
    "Notify": lambda calls: GLib.Variant("(u)", (calls,)),
    "GetCapabilities": lambda calls: GLib.Variant("(as)", (["body", "actions"],)),
    "GetServerInformation": lambda calls: GLib.Variant("(ssss)", ("fake", "orvik", "1", "1.2")),
}

kind, record = sys.argv[1], sys.argv[2]
name, path, xml = SERVICES[kind]
loop = GLib.MainLoop()
calls = 0


def on_call(connection, sender, object_path, interface, method, parameters, invocation):
    global calls
    calls += 1
    with open(record, "a") as f:
        f.write(json.dumps({"method": method, "args": parameters.unpack()}) + "\n")
    reply = REPLIES.get(method)
    invocation.return_value(reply(calls) if reply else None)


def on_bus(connection, _name):
    info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
    connection.register_object(path, info, on_call, None, None)


Gio.bus_own_name(Gio.BusType.SESSION, name, Gio.BusNameOwnerFlags.NONE, on_bus,
                 lambda *_: print("ready", flush=True), lambda *_: loop.quit())
loop.run()
