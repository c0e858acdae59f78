"""A Wayland socket that stands between one program and the compositor and
forwards every byte and descriptor unchanged, so that a test can see what the
program told the compositor about its top-level windows (title, app id) and
the states that the compositor configured, and speak for the compositor where
no headless compositor offers a command-line way to: the close request that a
title-bar button or Alt+F4 sends, and a user's resize.

Only the few messages that define top-level windows are decoded; the opcodes
come from the protocol descriptions that libwayland and wayland-protocols
install, so nothing here hard-codes them."""

import array
import os
import selectors
import socket
import struct
import threading
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass, field

PROTOCOL_FILES = ["/usr/share/wayland/wayland.xml",
                  "/usr/share/wayland-protocols/stable/xdg-shell/xdg-shell.xml"]
MAX_FDS = 28  # libwayland's limit a message
# Serials of the configures that the proxy makes up lie far above the
# compositor's, so their acknowledgements can be told apart and dropped.
OWN_SERIAL_BASE = 0xF0000000


def _opcodes():
    table = {}
    for path in PROTOCOL_FILES:
        for interface in ElementTree.parse(path).getroot().iter("interface"):
            for kind in ("request", "event"):
                for index, message in enumerate(interface.iter(kind)):
                    table[(interface.get("name"), kind, message.get("name"))] = index
    return table


OPCODES = _opcodes()


def _op(interface, kind, name):
    return OPCODES[(interface, kind, name)]


XDG_STATES = {1: "maximized", 2: "fullscreen", 3: "resizing", 4: "activated"}


def _string(payload, offset):
    (length,) = struct.unpack_from("=I", payload, offset)
    text = payload[offset + 4:offset + 4 + length - 1] if length else b""
    return text.decode("utf-8", "replace"), offset + 4 + ((length + 3) & ~3)


def _message(object_id, opcode, payload=b""):
    return struct.pack("=II", object_id, ((8 + len(payload)) << 16) | opcode) + payload


@dataclass
class Toplevel:
    """What the program said about one xdg_toplevel, and what it was told."""
    object_id: int
    surface_id: int
    title: str = ""
    app_id: str = ""
    states: tuple = ()  # as the compositor's last configure gave them


@dataclass
class _Connection:
    client: socket.socket
    server: socket.socket
    # object id -> interface name, only for the objects that matter here
    objects: dict = field(default_factory=dict)
    buffers: dict = field(default_factory=dict)
    pending_fds: dict = field(default_factory=dict)
    toplevels: dict = field(default_factory=dict)
    own_serials: set = field(default_factory=set)


class WaylandProxy:
    """Listens on `runtime_dir/name`; each client that connects is joined to a
    new connection to the compositor socket `runtime_dir/upstream`."""

    def __init__(self, runtime_dir, name, upstream):
        self.path = os.path.join(runtime_dir, name)
        self.name = name
        self._upstream = os.path.join(runtime_dir, upstream)
        self._lock = threading.Lock()
        self._connections = []
        self._selector = selectors.DefaultSelector()
        self._listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._listener.bind(self.path)
        self._listener.listen(16)
        self._selector.register(self._listener, selectors.EVENT_READ, None)
        self._wake_read, self._wake_write = socket.socketpair()
        self._selector.register(self._wake_read, selectors.EVENT_READ, "wake")
        self._injections = []
        self._stopped = False
        self._thread = threading.Thread(target=self._loop, daemon=True)
        self._thread.start()

    # -- what tests use -------------------------------------------------------

    def toplevels(self):
        """Every live top-level window of every connection, oldest first."""
        with self._lock:
            return [Toplevel(**vars(t)) for c in self._connections for t in c.toplevels.values()]

    def close(self, toplevel):
        """Sends xdg_toplevel.close, as the compositor does for a close button."""
        self._inject(toplevel.object_id, lambda c: [
            _message(toplevel.object_id, _op("xdg_toplevel", "event", "close"))])

    def configure(self, toplevel, width, height, states=()):
        """Sends a configure of the given size and states (a user's resize);
        the program's acknowledgement of it is not passed on."""
        def messages(connection):
            serial = OWN_SERIAL_BASE + len(connection.own_serials)
            connection.own_serials.add(serial)
            state_bytes = b"".join(struct.pack("=I", s) for s in states)
            return [_message(toplevel.object_id, _op("xdg_toplevel", "event", "configure"),
                             struct.pack("=iiI", width, height, len(state_bytes)) + state_bytes),
                    _message(toplevel.surface_id, _op("xdg_surface", "event", "configure"),
                             struct.pack("=I", serial))]
        self._inject(toplevel.object_id, messages)

    def stop(self):
        self._stopped = True
        self._wake_write.send(b"x")
        self._thread.join(5)
        for connection in self._connections:
            connection.client.close()
            connection.server.close()
        self._listener.close()

    # -- forwarding -----------------------------------------------------------

    def _inject(self, toplevel_id, make_messages):
        with self._lock:
            self._injections.append((toplevel_id, make_messages))
        self._wake_write.send(b"x")

    def _loop(self):
        while not self._stopped:
            for key, _ in self._selector.select():
                if key.data is None:
                    self._accept()
                elif key.data == "wake":
                    self._wake_read.recv(4096)
                    self._run_injections()
                else:
                    connection, from_client = key.data
                    if not self._pump(connection, from_client):
                        self._drop(connection)

    def _accept(self):
        client, _ = self._listener.accept()
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            server.connect(self._upstream)
        except OSError:
            client.close()
            server.close()
            return
        connection = _Connection(client, server, objects={1: "wl_display"})
        connection.buffers = {True: b"", False: b""}
        connection.pending_fds = {True: [], False: []}
        with self._lock:
            self._connections.append(connection)
        self._selector.register(client, selectors.EVENT_READ, (connection, True))
        self._selector.register(server, selectors.EVENT_READ, (connection, False))

    def _drop(self, connection):
        for sock in (connection.client, connection.server):
            try:
                self._selector.unregister(sock)
            except (KeyError, ValueError):
                pass
            sock.close()
        with self._lock:
            self._connections.remove(connection)

    def _run_injections(self):
        with self._lock:
            injections, self._injections = self._injections, []
            targets = {}
            for toplevel_id, make in injections:
                for connection in self._connections:
                    if toplevel_id in connection.toplevels:
                        targets.setdefault(id(connection), (connection, []))[1].append(make)
        for connection, makers in targets.values():
            data = b"".join(m for make in makers for m in make(connection))
            # Only whole messages are ever forwarded, so this lands between two.
            self._send(connection.client, data, [])

    @staticmethod
    def _send(sock, data, fds):
        while data or fds:
            sent = socket.send_fds(sock, [data], fds) if fds else sock.send(data)
            data, fds = data[sent:], []

    def _pump(self, connection, from_client):
        source = connection.client if from_client else connection.server
        target = connection.server if from_client else connection.client
        try:
            data, fds, _, _ = socket.recv_fds(source, 65536, MAX_FDS * 8)
        except OSError:
            return False
        if not data:
            for fd in fds:
                os.close(fd)
            return False
        buffer = connection.buffers[from_client] + data
        connection.pending_fds[from_client].extend(fds)
        out, offset = [], 0
        while len(buffer) - offset >= 8:
            object_id, word = struct.unpack_from("=II", buffer, offset)
            size = word >> 16
            if size < 8 or len(buffer) - offset < size:
                break
            message = buffer[offset:offset + size]
            with self._lock:
                keep = self._observe(connection, from_client, object_id, word & 0xFFFF,
                                     message[8:])
            if keep:
                out.append(message)
            offset += size
        connection.buffers[from_client] = buffer[offset:]
        # A descriptor may go out before the bytes of its message, never after.
        fds, connection.pending_fds[from_client] = connection.pending_fds[from_client], []
        try:
            self._send(target, b"".join(out), fds)
        except OSError:
            return False
        finally:
            for fd in fds:
                os.close(fd)
        return True

    # -- decoding -------------------------------------------------------------

    def _observe(self, c, request, object_id, opcode, payload):
        """Notes what matters of one message; answers whether to pass it on."""
        interface = c.objects.get(object_id)
        if interface is None:
            return True
        if interface == "wl_display":
            if request and opcode == _op("wl_display", "request", "get_registry"):
                c.objects[struct.unpack_from("=I", payload)[0]] = "wl_registry"
            elif not request and opcode == _op("wl_display", "event", "delete_id"):
                (gone,) = struct.unpack_from("=I", payload)
                c.objects.pop(gone, None)
                c.toplevels.pop(gone, None)
        elif interface == "wl_registry" and request and opcode == _op("wl_registry", "request", "bind"):
            bound, offset = _string(payload, 4)  # after the global's name
            _version, new_id = struct.unpack_from("=II", payload, offset)
            if bound == "xdg_wm_base":
                c.objects[new_id] = "xdg_wm_base"
        elif interface == "xdg_wm_base" and request and opcode == _op(
                "xdg_wm_base", "request", "get_xdg_surface"):
            c.objects[struct.unpack_from("=I", payload)[0]] = "xdg_surface"
        elif interface == "xdg_surface" and request:
            if opcode == _op("xdg_surface", "request", "get_toplevel"):
                (new_id,) = struct.unpack_from("=I", payload)
                c.objects[new_id] = "xdg_toplevel"
                c.toplevels[new_id] = Toplevel(new_id, object_id)
            elif opcode == _op("xdg_surface", "request", "ack_configure"):
                (serial,) = struct.unpack_from("=I", payload)
                if serial in c.own_serials:
                    return False  # the compositor never sent it
        elif interface == "xdg_toplevel" and object_id in c.toplevels:
            toplevel = c.toplevels[object_id]
            if request and opcode == _op("xdg_toplevel", "request", "set_title"):
                toplevel.title = _string(payload, 0)[0]
            elif request and opcode == _op("xdg_toplevel", "request", "set_app_id"):
                toplevel.app_id = _string(payload, 0)[0]
            elif not request and opcode == _op("xdg_toplevel", "event", "configure"):
                (length,) = struct.unpack_from("=I", payload, 8)  # after width and height
                states = array.array("I", payload[12:12 + length])
                toplevel.states = tuple(XDG_STATES.get(s, str(s)) for s in states)
            elif request and opcode == _op("xdg_toplevel", "request", "destroy"):
                c.toplevels.pop(object_id, None)
        return True
