"""A desktop service for a test's private session bus. It owns the service's
name, records every method call as one JSON line ({"method", "args"}) in the
file given, answers as the real service would, and prints "ready" once it
owns the name. Each line on its standard input, {"signal": NAME, "args":
[...]}, has it emit that signal of its interface, as the real service does
when the user acts on what it shows. Run with Debian's python3
(python3-gi), with DBUS_SESSION_BUS_ADDRESS naming the bus.

    fake_desktop_service.py notifications|file-manager RECORD_FILE

notifications: org.freedesktop.Notifications (Notify and its companions;
Notify answers 1, 2, ... for the notifications in the order they came, and
its record line carries that id as "answer");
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
    "Notify": lambda count: GLib.Variant("(u)", (count,)),
    "GetCapabilities": lambda calls: GLib.Variant("(as)", (["body", "body-markup", "actions"],)),
    "GetServerInformation": lambda calls: GLib.Variant("(ssss)", ("fake", "orvik", "1", "1.2")),
}

kind, record = sys.argv[1], sys.argv[2]
name, path, xml = SERVICES[kind]
loop = GLib.MainLoop()
counts = {}
interface = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
bus = None


def on_call(connection, sender, object_path, interface_name, method, parameters, invocation):
    counts[method] = counts.get(method, 0) + 1
    reply = REPLIES.get(method)
    answer = reply(counts[method]) if reply else None
    line = {"method": method, "args": parameters.unpack()}
    if answer is not None:
        line["answer"] = answer.unpack()[0]
    with open(record, "a") as f:
        f.write(json.dumps(line) + "\n")
    invocation.return_value(answer)


def on_bus(connection, _name):
    global bus
    bus = connection
    connection.register_object(path, interface, on_call, None, None)


def on_command(channel, _condition):
    line = channel.readline()
    if not line:
        return False  # the test has ended
    command = json.loads(line)
    signal = interface.lookup_signal(command["signal"])
    signature = "(" + "".join(arg.signature for arg in signal.args) + ")"
    bus.emit_signal(None, path, interface.name, signal.name,
                    GLib.Variant(signature, tuple(command["args"])))
    bus.flush_sync(None)
    return True


stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                  on_command)


Gio.bus_own_name(Gio.BusType.SESSION, name, Gio.BusNameOwnerFlags.NONE, on_bus,
                 lambda *_: print("ready", flush=True), lambda *_: loop.quit())
loop.run()
