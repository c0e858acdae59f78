"""End-to-end harness: the real program in a real WebKitGTK window, talking to
real https servers, with nothing shared with the machine or with other tests.

Each test file is one ctest test. It calls `harness.run(test)`; `test` gets an
`E2E` object and fails by raising (assert). The harness re-executes the file
inside `unshare -m -n -p` (a private mount, network and PID namespace, with
its own /proc: when the test ends, every process it started ends with it, and
processes() sees only the test's), where it

- brings up loopback and adds 127.0.0.2/8 (with 127.0.0.1 as the only IPv4
  address, glibc's AI_ADDRCONFIG hides IPv4 answers and names stop resolving),
- mounts a private tmpfs on /tmp (the display sockets, TMPDIR and the update
  directory of the program are the test's own); source and build trees that
  lie under /tmp are bound back into it,
- bind-mounts a hosts file over /etc/hosts mapping HOSTS to 127.0.0.1,
- makes a throw-away CA and a server certificate for HOSTS with openssl and
  bind-mounts the system CA bundle plus that CA over
  /etc/ssl/certs/ca-certificates.crt,
- serves https on 127.0.0.1:443 and :8443 and http on :80, all three with the
  same routes,
- starts the desktop that ORVIK_E2E_COMPOSITOR names: "x11" (the default),
  Xvfb (display chosen by -displayfd) and openbox; "weston", weston's headless
  backend; "mutter", GNOME's compositor headless on a 1920x1080 virtual
  monitor. A Wayland compositor gets a private runtime folder and a private
  session bus, and each program started talks to it through its own
  wayland_proxy.WaylandProxy, which tells its windows apart from any other's.

API (all waits raise TimeoutError; none may be longer than the test's ctest
time-out, which ORVIK_E2E_TIMEOUT carries, and each ends early enough for the
test to fail with its own traceback before ctest kills it):

    e2e.serve(path, body, content_type="text/html; charset=utf-8", status=200,
              headers=None, host=None, cut_after=None, stall=False)
                                         route for every host, or only `host`;
                                         cut_after=N: the full length announced,
                                         N bytes sent, then the connection drops
                                         (stall=True: it stays open, silent,
                                         until the test ends); stall=True alone:
                                         the request is taken and nothing at all
                                         is sent back until the test ends
    e2e.unserve(path, host=None)         the route answers 404 again
    e2e.requests                         list of Request(scheme, port, host, method,
                                         path, headers, body) received so far
    e2e.wait_for_request(pred, timeout=30)
    e2e.reports                          JSON values POSTed to /report (any host,
                                         CORS open, so any page can report)
    e2e.wait_for_report(pred, timeout=30) the first report with pred(report) true
    e2e.report_script(expr)              <script> text that POSTs JSON of `expr`
    e2e.root                             a scratch directory in the private /tmp
    e2e.home / e2e.data_home             HOME and XDG_DATA_HOME given to programs
                                         (TMPDIR is /tmp, private to the test)
    e2e.program(variant="")              path of a program build: "" is the
                                         configured build, others are the
                                         variants that tests/e2e/CMakeLists.txt makes
                                         (programs/orvik-pexa-web-<variant>: embedded,
                                         ftp, capitals, http, https-colon,
                                         http-no-path, default, and signed: the
                                         default address with a release key;
                                         probe: the default address with a script
                                         that reports what the shell's own pages
                                         show, shell_page_probe.js; probe-short-wait:
                                         the probe, its loads held to a 4 s limit
                                         for an answer in place of 30 s)
    e2e.start(variant="", args=(), env=None, unset=(), display=True) -> App
    e2e.x                                xlib.Display on the test's display (x11 only)
    e2e.session_bus(env=None) -> address  a private session bus (dbus-daemon
                                         --session) listening in e2e.root, with
                                         PATH, HOME and DISPLAY (and `env`) for
                                         the services it starts; stopped at teardown
    e2e.compositor                       "x11", "weston" or "mutter"
    e2e.bus_address                      under Wayland: the session's bus, which the
                                         compositor and the programs share
    e2e.control_script()                 <script> text with which a page runs the
                                         test's e2e.call()s through __SHELL__.invoke
    e2e.call(name, args=None, timeout=30) -> {"ok": value} or {"err": reason}
    e2e.desktop_handler(name, mime_types) -> Handler  a fake default application
                                         for those types/schemes; .calls() lists
                                         the argument lists it was started with
    e2e.wait(cond, timeout=30, what="")  polls cond() until truthy, returns it
    e2e.remote_input()                   under mutter: the test's pointer and keyboard
                                         (remote_input.py), which App.click and App.key use

  The network as the program sees it:
    e2e.stop_server(port) / e2e.start_server(port)   443, 8443 (https), 80 (http):
                                         stopped, connections are refused
    e2e.set_network_available(bool)      adds or removes a default route, which
                                         GLib's network monitor takes for the
                                         network coming or going (none at set-up)
    e2e.set_resolvable(name, bool)       takes a name out of the hosts file, or back
    e2e.bad_certificate(name, problem)   https for that server name presents an
                                         "untrusted" or "expired" certificate
                                         (None: the good one again)
    e2e.handshakes                       {server name: TLS handshakes begun}

    App.pid, App.stderr_text(), App.alive()
    App.wait_exit(timeout=30) -> return code (negative: killed by that signal)
    App.main_window(timeout=30) -> the window with a title: an X window id, or
                                         under Wayland a wayland_proxy.Toplevel
    App.windows()                        the process's windows that the desktop manages
    App.title_bytes(win)                 the title the desktop got, as raw bytes
    App.app_id(win)                      WM_CLASS's class under X11, the app id under Wayland
    App.is_maximized(win)                as the desktop last said
    App.resize(win, width, height)       as a user's resize; the hints still apply
    App.close(win)                       like the close button
    App.geometry(win) -> (x, y, width, height) of the client area
    App.normal_hints(win) -> xprop's WM_NORMAL_HINTS text
    App.set_maximized(win, bool)         (EWMH request to openbox; x11 only)
    App.pixels(win)                      rows of (r, g, b) of the client area (x11 only)
    App.click(win, x, y, button=1)       a real click (xdotool) in the client area; under
                                         Wayland the proxy's, at (x, y) of the surface
    App.page_offset(win, x=1000, y=400) -> (dx, dy)  page (0, 0) in click()
                                         coordinates, from a click at (x, y) that
                                         POINTER_REPORT_SCRIPT reports
    App.key(win, *keys)                  focuses the window, types xdotool keys (under
                                         Wayland the proxy types the few it knows)
    App.minimize(win) / App.restore(win) iconify, and map and raise again (x11 only)
    App.is_minimized(win)                iconified, as the window manager says (x11 only)
    App.kill()
    App.web_process() -> (pid, [ancestors below the program]) of its web
                                         process, or None (bubblewrap's processes
                                         are those ancestors when sandboxed)

Process helpers: processes() -> {pid: (ppid, state)}, children(pid) ->
{pid: state}, descendants(pid) -> [pid, ...].

Environment from ctest: ORVIK_E2E_PROGRAMS (directory of the variant builds),
ORVIK_E2E_PROGRAM (the configured build), ORVIK_E2E_SOURCE_DIR,
ORVIK_E2E_BUILD_DIR, ORVIK_PANEL_HOST, ORVIK_PRODUCT_DOMAIN, ORVIK_E2E_TIMEOUT
(the test's ctest time-out in seconds; unset, as for the benchmarks, nothing
bounds the run as a whole), ORVIK_E2E_RELEASE_KEY
(the minisign secret key of the signed variant).
Exit code 77 means skipped (no unshare / not allowed / a tool missing); with
ORVIK_NO_SKIP=1 (the set-up script's test run) those cases fail instead.
"""

import json
import os
import select
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import traceback
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import xlib  # noqa: E402
from wayland_proxy import WaylandProxy  # noqa: E402

SKIP = 77
INSIDE_MARK = "ORVIK_E2E_INSIDE"
PANEL_HOST = os.environ.get("ORVIK_PANEL_HOST", "panel.orvik.test")
PRODUCT_DOMAIN = os.environ.get("ORVIK_PRODUCT_DOMAIN", "orvik.test")
HOSTS = sorted({PANEL_HOST, PRODUCT_DOMAIN, "panel.orvik.test", "a.orvik.test",
                "x.y.orvik.test", "orvik.test", "other.example.test"})
SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"
COMPOSITOR = os.environ.get("ORVIK_E2E_COMPOSITOR", "x11")
COMPOSITOR_TOOLS = {"x11": ["Xvfb", "openbox", "xprop", "xwininfo", "xdotool"],
                    "weston": ["weston", "dbus-daemon"],
                    "mutter": ["mutter", "dbus-daemon"]}
REQUIRED_TOOLS = ["unshare", "ip", "mount", "openssl", *COMPOSITOR_TOOLS.get(COMPOSITOR, [])]
WAYLAND_SOCKET = "wayland-e2e"
# The test's ctest time-out (None: unbounded), and the monotonic time by
# which its body must have failed (set by the outer process, so the
# re-execution counts too), leaving time for the tear-down.
TEST_TIMEOUT = float(os.environ["ORVIK_E2E_TIMEOUT"]) if os.environ.get("ORVIK_E2E_TIMEOUT") \
    else None
DEADLINE_MARK = "ORVIK_E2E_DEADLINE"
TEARDOWN_SECONDS = 15
# A bound for one call of a short-lived tool (xprop, ip, mount, openssl).
TOOL_TIMEOUT = 30

# Page script text (inside a <script>) that reports where each link of the
# page is, as {rects: {id: [x, y]}}: a point inside it for a real click.
LINK_POSITIONS_SCRIPT = (
    "const rects = {};"
    "for (const a of document.querySelectorAll('a')) {"
    "  const r = a.getBoundingClientRect();"
    "  rects[a.id] = [Math.round(r.left + 20), Math.round(r.top + r.height / 2)]; }"
    "fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},"
    "  body: JSON.stringify({rects})});")

# Page script text (inside a <script>) that reports each press of the primary
# button as {down: [x, y]} in the page's coordinates, for App.page_offset.
POINTER_REPORT_SCRIPT = (
    "addEventListener('mousedown', (e) => fetch('/report', {method: 'POST', headers:"
    "  {'Content-Type': 'application/json'}, body: JSON.stringify({down: [e.clientX, e.clientY]})}));")


def log(*parts):
    print("[e2e]", *parts, file=sys.stderr, flush=True)


def _deadline(timeout, what):
    """The monotonic time a wait of `timeout` seconds ends: never later than
    the test's own deadline. A wait longer than the whole time-out is a fault
    of the test, reported at once rather than by ctest's kill."""
    if TEST_TIMEOUT is not None and timeout > TEST_TIMEOUT:
        raise ValueError(f"waiting {timeout}s for {what} exceeds the test's time-out "
                         f"of {TEST_TIMEOUT:g}s")
    ends = time.monotonic() + timeout
    test_deadline = os.environ.get(DEADLINE_MARK)
    return min(ends, float(test_deadline)) if test_deadline else ends


def wait(cond, timeout=30.0, what="condition", interval=0.1):
    deadline = _deadline(timeout, what)
    while True:
        value = cond()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout}s (or the test's time-out) "
                               f"waiting for {what}")
        time.sleep(interval)


def processes():
    """{pid: (parent pid, state letter)} of every process in /proc now."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue  # ended meanwhile
        # The command name may hold blanks and parentheses: split after the last ')'.
        fields = stat.rsplit(")", 1)[1].split()
        table[int(entry)] = (int(fields[1]), fields[0])
    return table


def children(pid):
    """{child pid: state letter} of the direct children of `pid`."""
    return {child: state for child, (parent, state) in processes().items() if parent == pid}


def descendants(pid):
    """Every process below `pid`, children before grandchildren."""
    by_parent = {}
    for child, (parent, _) in processes().items():
        by_parent.setdefault(parent, []).append(child)
    found, todo = [], [pid]
    while todo:
        for child in by_parent.get(todo.pop(0), []):
            found.append(child)
            todo.append(child)
    return found


def _run(*cmd, **kw):
    kw.setdefault("timeout", TOOL_TIMEOUT)
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, **kw)


# ---------------------------------------------------------------------------
# Servers

@dataclass
class Request:
    scheme: str
    port: int
    host: str
    method: str
    path: str
    headers: dict
    body: bytes = b""


@dataclass
class Route:
    body: bytes
    content_type: str
    status: int = 200
    headers: dict = field(default_factory=dict)
    cut_after: int = None  # bytes of the body sent before the connection drops
    stall: bool = False    # the connection stays open, silent (after cut_after bytes)


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # quiet; the request list is the log
        pass

    def _record(self, body):
        e2e = self.server.e2e
        host = (self.headers.get("Host") or "").rsplit(":", 1)[0] if not (
            self.headers.get("Host") or "").startswith("[") else self.headers.get("Host")
        request = Request(self.server.scheme, self.server.server_port, host, self.command,
                          self.path, dict(self.headers.items()), body)
        with e2e._lock:
            e2e.requests.append(request)
            e2e._changed.notify_all()
        return request

    def _send(self, status, body=b"", content_type="text/plain", headers=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    _CORS = {"Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*",
             "Access-Control-Allow-Methods": "GET, POST, OPTIONS"}

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def do_OPTIONS(self):
        self._record(b"")
        self._send(204, headers=self._CORS)

    def do_POST(self):
        body = self._body()
        request = self._record(body)
        path = self.path.split("?", 1)[0]
        if path == "/report":
            try:
                value = json.loads(body.decode("utf-8"))
            except ValueError:
                self._send(400, b"bad json", headers=self._CORS)
                return
            e2e = self.server.e2e
            with e2e._lock:
                e2e.reports.append(value)
                e2e._changed.notify_all()
            self._send(204, headers=self._CORS)
            return
        self._route(request)

    def do_GET(self):
        request = self._record(b"")
        if request.path.split("?", 1)[0] == "/e2e/next":
            call = self.server.e2e._next_call(20)
            if call is None:
                self._send(204, headers=self._CORS)
            else:
                self._send(200, json.dumps(call).encode("utf-8"), "application/json", self._CORS)
            return
        self._route(request)

    do_HEAD = do_GET

    def _route(self, request):
        path = request.path.split("?", 1)[0]
        route = self.server.e2e._find_route(request.host, path)
        if route is None:
            self._send(404, b"not found")
            return
        if route.cut_after is None and route.stall:
            # A server that takes the request and never answers it.
            self.server.e2e._ending.wait(TOOL_TIMEOUT * 4)
            self.close_connection = True
            return
        if route.cut_after is None:
            self._send(route.status, route.body, route.content_type, route.headers)
            return
        # The whole length announced, part of the body sent, then the
        # connection dropped: a download whose connection breaks.
        self.send_response(route.status)
        self.send_header("Content-Type", route.content_type)
        self.send_header("Content-Length", str(len(route.body)))
        for name, value in route.headers.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(route.body[:route.cut_after])
        self.wfile.flush()
        if route.stall:
            self.server.e2e._ending.wait(TOOL_TIMEOUT * 4)
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, e2e, port, tls_context):
        self.e2e = e2e
        self.tls_context = tls_context
        self.scheme = "https" if tls_context else "http"
        self._connections = set()
        self._connections_lock = threading.Lock()
        super().__init__(("127.0.0.1", port), _Handler)

    def finish_request(self, request, client_address):
        with self._connections_lock:
            self._connections.add(request)
        try:
            # The TLS handshake runs in the connection's own thread, so a
            # client that stalls cannot hold up the others.
            if self.tls_context:
                try:
                    wrapped = self.tls_context.wrap_socket(request, server_side=True)
                except (ssl.SSLError, OSError):
                    return
                with self._connections_lock:
                    self._connections.discard(request)
                    self._connections.add(wrapped)
                request = wrapped
            super().finish_request(request, client_address)
        finally:
            with self._connections_lock:
                self._connections.discard(request)

    def stop(self):
        """Stops listening and cuts the connections that are kept alive, so a
        client cannot go on reaching a stopped server over an old one."""
        self.shutdown()
        self.server_close()
        with self._connections_lock:
            connections = list(self._connections)
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def handle_error(self, request, client_address):
        pass


# ---------------------------------------------------------------------------
# The running program

class App:
    def __init__(self, e2e, process, stderr_path, proxy=None):
        self.e2e = e2e
        self.process = process
        self.pid = process.pid
        self._stderr_path = stderr_path
        self.proxy = proxy  # under Wayland: the program's own way to the compositor

    def _toplevel(self, win):
        """The present state of a Wayland window that an earlier call answered."""
        for toplevel in self.proxy.toplevels():
            if toplevel.object_id == win.object_id:
                return toplevel
        raise AssertionError(f"the window {win.object_id} is gone")

    def _x11_only(self, what):
        if self.proxy:
            raise NotImplementedError(f"{what} is read from X11, and this desktop is "
                                      f"{self.e2e.compositor}")

    def stderr_text(self):
        return Path(self._stderr_path).read_text(errors="replace")

    def alive(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(max(0, _deadline(timeout, "the program's exit")
                                         - time.monotonic()))
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"program {self.pid} still running after {timeout}s") from None

    def kill(self):
        if self.alive():
            self.process.kill()
            self.process.wait()

    def _xprop(self, win, *args):
        return subprocess.run(["xprop", "-id", str(win), *args], env=self.e2e.x_env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, timeout=TOOL_TIMEOUT).stdout

    def windows(self):
        """The process's windows that the window manager manages (EWMH client
        list), or under Wayland the top-level windows it made."""
        if self.proxy:
            return self.proxy.toplevels()
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], env=self.e2e.x_env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                             timeout=TOOL_TIMEOUT).stdout
        if "#" not in out:
            return []
        ids = [int(v.strip(), 16) for v in out.split("#", 1)[1].split(",") if v.strip()]
        mine = []
        for win in ids:
            pid = self._xprop(win, "-notype", "_NET_WM_PID")
            if "=" in pid and pid.split("=", 1)[1].strip() == str(self.pid):
                mine.append(win)
        return mine

    def main_window(self, timeout=30):
        def find():
            for win in self.windows():
                if self.title_bytes(win):
                    return win
            if not self.alive():
                raise AssertionError("program ended before its window appeared:\n"
                                     + self.stderr_text())
            return None
        return wait(find, timeout, "the program's main window")

    def title_bytes(self, win):
        if self.proxy:
            return self._toplevel(win).title.encode("utf-8")
        out = self._xprop(win, "-notype", "-f", "_NET_WM_NAME", "8x", "_NET_WM_NAME")
        if "=" not in out:
            return b""
        values = out.split("=", 1)[1].strip()
        if not values.startswith("0x"):
            return b""
        return bytes(int(v.strip(), 16) for v in values.split(","))

    def app_id(self, win):
        """What a dock matches against desktop entries: the app id under
        Wayland, WM_CLASS's class part under X11."""
        if self.proxy:
            return self._toplevel(win).app_id
        out = self._xprop(win, "WM_CLASS")  # WM_CLASS(STRING) = "instance", "Class"
        return out.split("=", 1)[1].split(",")[1].strip().strip('"') if "=" in out else ""

    def geometry(self, win):
        self._x11_only("geometry")
        out = subprocess.run(["xwininfo", "-id", str(win)], env=self.e2e.x_env,
                             stdout=subprocess.PIPE, text=True, check=True,
                             timeout=TOOL_TIMEOUT).stdout
        info = {}
        for line in out.splitlines():
            if ":" in line:
                key, value = line.split(":", 1)
                info[key.strip()] = value.strip()
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def normal_hints(self, win):
        self._x11_only("normal_hints")
        return self._xprop(win, "WM_NORMAL_HINTS")

    def is_maximized(self, win):
        if self.proxy:
            return "maximized" in self._toplevel(win).states
        state = self._xprop(win, "_NET_WM_STATE")
        return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state

    def set_maximized(self, win, maximized):
        self._x11_only("set_maximized")
        self.e2e.x.set_maximized(win, maximized)

    def resize(self, win, width, height):
        if self.proxy:
            self.proxy.configure(self._toplevel(win), width, height)
            return
        subprocess.run(["xdotool", "windowsize", str(win), str(width), str(height)],
                       env=self.e2e.x_env, check=True, timeout=TOOL_TIMEOUT)

    def close(self, win):
        if self.proxy:
            self.proxy.close(self._toplevel(win))
            return
        self.e2e.x.request_close(win)

    def minimize(self, win):
        """Iconifies the window, as its title bar's button does (x11 only)."""
        self._x11_only("minimize")
        subprocess.run(["xdotool", "windowminimize", "--sync", str(win)], env=self.e2e.x_env,
                       check=True, timeout=TOOL_TIMEOUT)

    def is_minimized(self, win):
        self._x11_only("is_minimized")
        return "_NET_WM_STATE_HIDDEN" in self._xprop(win, "_NET_WM_STATE")

    def restore(self, win):
        """Maps an iconified window again and raises it (x11 only)."""
        self._x11_only("restore")
        subprocess.run(["xdotool", "windowmap", "--sync", str(win), "windowactivate", str(win)],
                       env=self.e2e.x_env, check=True, timeout=TOOL_TIMEOUT)

    def pixels(self, win):
        self._x11_only("pixels")
        _, _, width, height = self.geometry(win)
        return self.e2e.x.pixels(win, width, height)

    def click(self, win, x, y, button=1):
        """A real pointer click (XTEST) at (x, y) of the client area; under
        mutter, a click of its remote-desktop pointer at (x, y) of the screen
        (remote_input.py)."""
        if self.proxy:
            self.e2e.remote_input().send(f"click {x} {y} {button}")
            return
        left, top, _, _ = self.geometry(win)
        # No --sync: when the pointer is there already, xdotool waits for a
        # move that never comes (about 15 s) before it clicks.
        subprocess.run(["xdotool", "mousemove", str(left + x), str(top + y),
                        "click", str(button)], env=self.e2e.x_env, check=True,
                       timeout=TOOL_TIMEOUT)

    def page_offset(self, win, x=1000, y=400):
        """Where the page's (0, 0) lies in click() coordinates: clicks at (x, y),
        which must be no link of the page, and reads where the page saw it
        (the page runs POINTER_REPORT_SCRIPT)."""
        seen = len(self.e2e.reports)
        self.click(win, x, y)
        report = wait(lambda: next((r for r in self.e2e.reports[seen:] if "down" in r), None),
                      20, "the page to see the click")
        return x - report["down"][0], y - report["down"][1]

    def key(self, win, *keys):
        """Focuses the window and types xdotool key names ("F5", "ctrl+r");
        under mutter its remote-desktop keyboard types them into the focused
        window (the few keys remote_input.KEYS names)."""
        if self.proxy:
            for key in keys:
                self.e2e.remote_input().send(f"key {key}")
            return
        subprocess.run(["xdotool", "windowactivate", "--sync", str(win)], env=self.e2e.x_env,
                       check=True, timeout=TOOL_TIMEOUT)
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=self.e2e.x_env,
                       check=True, timeout=TOOL_TIMEOUT)


    def type(self, win, text):
        """Focuses the window and types `text` as keys, any script."""
        self._x11_only("type")
        subprocess.run(["xdotool", "windowactivate", "--sync", str(win)], env=self.e2e.x_env,
                       check=True, timeout=TOOL_TIMEOUT)
        # xdotool reads the text in the locale's character set. A character
        # the keymap lacks is typed through a key it binds for the moment:
        # the longer pause gives the program time to see that binding under
        # load before the next one replaces it.
        delay = "50" if text.isascii() else "150"
        subprocess.run(["xdotool", "type", "--clearmodifiers", "--delay", delay, text],
                       env={**self.e2e.x_env, "LC_ALL": "C.UTF-8"}, check=True,
                       timeout=TOOL_TIMEOUT)

    def web_process(self):
        table = {pid: parent for pid, (parent, _) in processes().items()}
        for pid in table:
            try:
                if not os.readlink(f"/proc/{pid}/exe").endswith("/WebKitWebProcess"):
                    continue
            except OSError:
                continue
            chain, at = [], pid
            while at in table and at != self.pid:
                at = table[at]
                chain.append(at)
            if at == self.pid:
                return pid, chain[:-1]
        return None


class RemoteInput:
    """The running remote_input.py of a test under mutter."""

    def __init__(self, e2e):
        script = Path(__file__).resolve().parent / "remote_input.py"
        self._process = subprocess.Popen(
            ["/usr/bin/python3", str(script)],  # Debian's, with python3-gi
            env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                 "DBUS_SESSION_BUS_ADDRESS": e2e.bus_address},
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        e2e._processes.append(self._process)
        self._answer("ready")

    def _answer(self, expected):
        ready, _, _ = select.select([self._process.stdout], [], [], TOOL_TIMEOUT)
        line = self._process.stdout.readline().strip() if ready else ""
        if line != expected:
            raise RuntimeError(f"remote input answered {line!r}, not {expected!r}")

    def send(self, command):
        self._process.stdin.write(command + "\n")
        self._process.stdin.flush()
        self._answer("ok")


@dataclass
class Handler:
    """A fake desktop application that records each start (desktop_handler)."""
    record: Path

    def calls(self):
        if not self.record.exists():
            return []
        return [json.loads(line) for line in self.record.read_text().splitlines() if line]


# ---------------------------------------------------------------------------
# The sandbox

class E2E:
    def __init__(self):
        self.requests = []
        self.reports = []
        self._routes = {}
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)
        self._processes = []
        self._servers = []
        self._tls = None
        self._bad_certificates = {}  # server name -> the SSLContext that serves its bad certificate
        self.handshakes = {}  # server name -> TLS handshakes begun for it
        self._apps = []
        self._proxies = []
        self._calls = []
        self._calls_sent = 0
        self._default_handlers = {}
        self._remote_input = None
        self._ending = threading.Event()
        self.x = None
        self.compositor = COMPOSITOR
        self.runtime_dir = None
        self.bus_address = None
        self.wayland_socket = None

    # -- set-up -------------------------------------------------------------

    def _network(self):
        _run("ip", "link", "set", "lo", "up")
        addresses = _run("ip", "-4", "addr", "show", "dev", "lo").stdout
        if "127.0.0.2/" not in addresses:
            _run("ip", "addr", "add", "127.0.0.2/8", "dev", "lo")

    @staticmethod
    def _kept_under_tmp():
        """The trees under /tmp that the test still needs once /tmp is private:
        the source and build trees (the build may lie in /tmp), the programs."""
        paths = [os.environ.get("ORVIK_E2E_SOURCE_DIR"), os.environ.get("ORVIK_E2E_BUILD_DIR"),
                 os.environ.get("ORVIK_E2E_PROGRAMS"), os.path.dirname(os.path.abspath(__file__)),
                 os.path.dirname(os.environ.get("ORVIK_E2E_PROGRAM", "")), os.getcwd(),
                 os.path.dirname(sys.executable)]
        under = sorted({os.path.realpath(p) for p in paths if p} - {"/tmp"})
        under = [p for p in under if p.startswith("/tmp/")]
        kept = []
        for path in under:
            if not any(path.startswith(k + "/") for k in kept):
                kept.append(path)
        return kept

    def _private_tmp(self):
        kept = self._kept_under_tmp()
        # The old /tmp stays reachable through this descriptor after the
        # tmpfs covers it, so the trees still needed can be bound back.
        old_tmp = os.open("/tmp", os.O_PATH | os.O_DIRECTORY)
        try:
            _run("mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp")
            for path in kept:
                relative = os.path.relpath(path, "/tmp")
                os.makedirs(path, exist_ok=True)
                _run("mount", "--no-canonicalize", "--rbind", f"/proc/{os.getpid()}/fd/{old_tmp}/{relative}", path)
        finally:
            os.close(old_tmp)
        tempfile.tempdir = None
        self.root = Path(tempfile.mkdtemp(prefix="orvik-e2e-", dir="/tmp"))
        self.home = self.root / "home"
        self.data_home = self.home / ".data"
        self.home.mkdir()

    def _hosts(self):
        hosts = self.root / "hosts"
        hosts.write_text("127.0.0.1 localhost\n::1 localhost\n"
                         + "".join(f"127.0.0.1 {name}\n" for name in HOSTS))
        _run("mount", "--bind", str(hosts), "/etc/hosts")

    def _certificates(self):
        d = self.root / "tls"
        d.mkdir()
        ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        _run("openssl", "req", "-x509", *ec, "-days", "2", "-subj", "/CN=Orvik e2e test CA",
             "-keyout", str(d / "ca.key"), "-out", str(d / "ca.crt"),
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        _run("openssl", "req", *ec, "-subj", f"/CN={PANEL_HOST}",
             "-keyout", str(d / "server.key"), "-out", str(d / "server.csr"))
        (d / "server.ext").write_text(
            "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
            "extendedKeyUsage=serverAuth\nsubjectAltName="
            + ",".join(f"DNS:{name}" for name in HOSTS) + ",IP:127.0.0.1\n")
        _run("openssl", "x509", "-req", "-in", str(d / "server.csr"), "-CA", str(d / "ca.crt"),
             "-CAkey", str(d / "ca.key"), "-CAcreateserial", "-days", "2",
             "-extfile", str(d / "server.ext"), "-out", str(d / "server.crt"))
        bundle = d / "ca-certificates.crt"
        system = Path(SYSTEM_BUNDLE).read_bytes() if Path(SYSTEM_BUNDLE).exists() else b""
        bundle.write_bytes(system + b"\n" + (d / "ca.crt").read_bytes())
        if not Path(SYSTEM_BUNDLE).exists():
            Path(SYSTEM_BUNDLE).parent.mkdir(parents=True, exist_ok=True)
            Path(SYSTEM_BUNDLE).touch()
        _run("mount", "--bind", str(bundle), SYSTEM_BUNDLE)
        self.ca_file = d / "ca.crt"
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(d / "server.crt", d / "server.key")
        context.sni_callback = self._server_name
        return context

    def _server_name(self, connection, name, _context):
        # Called at every handshake that names a server: counts it, and hands
        # out the bad certificate where a test asked for one.
        with self._lock:
            self.handshakes[name] = self.handshakes.get(name, 0) + 1
            bad = self._bad_certificates.get(name)
        if bad is not None:
            connection.context = bad

    def _serve(self, tls):
        self._tls = tls
        for port in (443, 8443, 80):
            self.start_server(port)

    # -- the network as the program sees it ---------------------------------

    def start_server(self, port):
        """Serves on `port` (443 and 8443 https, 80 http) with the common
        routes; at set-up all three run. Raises if one already runs there."""
        if any(server.server_port == port for server in self._servers):
            raise RuntimeError(f"a server already runs on port {port}")
        server = _Server(self, port, self._tls if port != 80 else None)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self._servers.append(server)

    def stop_server(self, port):
        """Stops the server on `port`: connections to it are refused from now."""
        for server in [s for s in self._servers if s.server_port == port]:
            server.stop()
            self._servers.remove(server)

    def set_network_available(self, available):
        """Adds (or removes) a default route, through lo. The desktop's network
        monitor, GLib's netlink one in this namespace, calls the network
        available exactly while there is a default route and reports each
        change; at set-up there is none, so the network counts as down."""
        routes = _run("ip", "route", "show", "default").stdout.strip()
        if available and not routes:
            _run("ip", "route", "add", "default", "dev", "lo")
        elif not available and routes:
            _run("ip", "route", "del", "default")

    def set_resolvable(self, name, resolvable):
        """Takes `name` out of the hosts file (or puts it back): with no name
        server in the namespace, looking it up then fails."""
        hosts = self.root / "hosts"
        lines = [line for line in hosts.read_text().splitlines()
                 if line.split()[1:] != [name]]
        if resolvable:
            lines.append(f"127.0.0.1 {name}")
        # Written in place: the bind mount over /etc/hosts follows the file.
        with open(hosts, "r+") as f:
            f.write("\n".join(lines) + "\n")
            f.truncate()

    def bad_certificate(self, name, problem):
        """From the next handshake on, https for server name `name` presents a
        certificate that fails: "untrusted", signed by a CA that no one
        trusts, or "expired", signed by the test CA but a year past its end.
        None: the good certificate again."""
        context = None
        if problem is not None:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*self._problem_certificate(name, problem))
        with self._lock:
            if context is None:
                self._bad_certificates.pop(name, None)
            else:
                self._bad_certificates[name] = context

    def _problem_certificate(self, name, problem):
        d = self.root / "tls" / f"{problem}-{name}"
        d.mkdir(parents=True, exist_ok=True)
        ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        _run("openssl", "req", *ec, "-subj", f"/CN={name}", "-keyout", str(d / "server.key"),
             "-out", str(d / "server.csr"))
        (d / "server.ext").write_text(
            "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
            f"extendedKeyUsage=serverAuth\nsubjectAltName=DNS:{name}\n")
        tls = self.root / "tls"
        if problem == "untrusted":
            _run("openssl", "req", "-x509", *ec, "-days", "2", "-subj", "/CN=Nobody's CA",
                 "-keyout", str(d / "ca.key"), "-out", str(d / "ca.crt"),
                 "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign")
            _run("openssl", "x509", "-req", "-in", str(d / "server.csr"), "-CA", str(d / "ca.crt"),
                 "-CAkey", str(d / "ca.key"), "-CAcreateserial", "-days", "2",
                 "-extfile", str(d / "server.ext"), "-out", str(d / "server.crt"))
        elif problem == "expired":
            # openssl x509 cannot date a certificate in the past; openssl ca can.
            (d / "index.txt").write_text("")
            (d / "serial").write_text("01\n")
            (d / "new").mkdir(exist_ok=True)
            (d / "ca.cnf").write_text(
                f"[ca]\ndefault_ca = test\n[test]\ndatabase = {d}/index.txt\n"
                f"new_certs_dir = {d}/new\nserial = {d}/serial\ndefault_md = sha256\n"
                "policy = any\nunique_subject = no\n[any]\ncommonName = supplied\n")
            _run("openssl", "ca", "-batch", "-notext", "-config", str(d / "ca.cnf"),
                 "-cert", str(tls / "ca.crt"), "-keyfile", str(tls / "ca.key"),
                 "-in", str(d / "server.csr"), "-out", str(d / "server.crt"),
                 "-startdate", "20240101000000Z", "-enddate", "20250101000000Z",
                 "-extfile", str(d / "server.ext"))
        else:
            raise ValueError(f"no such certificate problem: {problem!r}")
        return d / "server.crt", d / "server.key"

    def _start_xvfb(self, attempt):
        """Starts Xvfb on a display it chooses; answers the number, or None."""
        read_fd, write_fd = os.pipe()
        log = open(self.root / f"xvfb-{attempt}.log", "wb")
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                 "1600x1000x24", "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=log)
        log.close()
        os.close(write_fd)
        self._processes.append(xvfb)
        with os.fdopen(read_fd) as pipe:
            # An Xvfb that neither answers nor dies counts as one that died.
            ready, _, _ = select.select([pipe], [], [], TOOL_TIMEOUT)
            number = pipe.readline().strip() if ready else ""
        return number or None

    def _display(self):
        # Under a heavily loaded machine Xvfb now and then dies while starting;
        # a second try is cheap, and a third failure is reported with its log.
        number = None
        for attempt in range(3):
            number = self._start_xvfb(attempt)
            if number:
                break
            log(f"Xvfb did not start (try {attempt + 1}):",
                (self.root / f"xvfb-{attempt}.log").read_text(errors="replace")[-2000:])
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        self.x_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display,
                      "HOME": str(self.home)}
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.x_env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._processes.append(wm)

        def wm_ready():
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.x_env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 text=True, timeout=TOOL_TIMEOUT).stdout
            return "window id" in out
        wait(wm_ready, 20, "the window manager")
        self.x = xlib.Display(self.display)

    def _runtime(self):
        if self.runtime_dir is None:
            self.runtime_dir = self.root / "runtime"
            self.runtime_dir.mkdir(mode=0o700)
        return self.runtime_dir

    def _session_env(self):
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.home),
                "XDG_RUNTIME_DIR": str(self._runtime()), "LANG": "C.UTF-8"}

    def _wayland(self):
        command = {
            "weston": ["weston", "--backend=headless-backend.so", f"--socket={WAYLAND_SOCKET}",
                       "--width=1920", "--height=1080", "--idle-time=0"],
            "mutter": ["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                       "1920x1080", f"--wayland-display={WAYLAND_SOCKET}"],
        }.get(self.compositor)
        if command is None:
            raise ValueError(f"no such compositor: {self.compositor!r}")
        self.bus_address = self.session_bus(env={"XDG_RUNTIME_DIR": str(self._runtime())})
        env = dict(self._session_env(), DBUS_SESSION_BUS_ADDRESS=self.bus_address)
        compositor_log = self.root / f"{self.compositor}.log"
        with open(compositor_log, "wb") as out:
            process = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT,
                                       cwd=str(self.home))
        self._processes.append(process)
        socket_path = self._runtime() / WAYLAND_SOCKET

        def ready():
            if process.poll() is not None:
                raise RuntimeError(f"{self.compositor} ended with {process.returncode}:\n"
                                   + compositor_log.read_text(errors="replace")[-3000:])
            probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                probe.connect(str(socket_path))
                return True
            except OSError:
                return False
            finally:
                probe.close()
        wait(ready, 30, f"{self.compositor}'s Wayland socket")
        self.wayland_socket = WAYLAND_SOCKET

    def setup(self):
        self._network()
        self._private_tmp()
        self._hosts()
        self._serve(self._certificates())
        if self.compositor == "x11":
            self._display()
        else:
            self._wayland()

    def teardown(self):
        self._ending.set()  # stalled responses end
        for app in self._apps:
            app.kill()
        for proxy in self._proxies:
            proxy.stop()
        if self.x:
            self.x.close()
        for server in self._servers:
            server.shutdown()
            server.server_close()
        for process in reversed(self._processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    # -- routes, requests, reports ------------------------------------------

    def serve(self, path, body, content_type="text/html; charset=utf-8", status=200,
              headers=None, host=None, cut_after=None, stall=False):
        if isinstance(body, str):
            body = body.encode("utf-8")
        with self._lock:
            self._routes[(host, path)] = Route(body, content_type, status, dict(headers or {}),
                                               cut_after, stall)

    def unserve(self, path, host=None):
        """Takes a route away again: its path answers 404 from now on."""
        with self._lock:
            self._routes.pop((host, path), None)

    def _find_route(self, host, path):
        with self._lock:
            return self._routes.get((host, path)) or self._routes.get((None, path))

    def _wait_for(self, items, pred, timeout, what):
        deadline = _deadline(timeout, what)
        with self._changed:
            seen = 0
            while True:
                for item in items[seen:]:
                    if pred(item):
                        return item
                seen = len(items)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"timed out after {timeout}s (or the test's time-out) "
                                       f"waiting for {what}; got {items!r}")
                self._changed.wait(left)

    def wait_for_request(self, pred=lambda r: True, timeout=30):
        return self._wait_for(self.requests, pred, timeout, "a request")

    def wait_for_report(self, pred=lambda r: True, timeout=30):
        return self._wait_for(self.reports, pred, timeout, "a report")

    def _next_call(self, timeout):
        deadline = _deadline(timeout, "a call to send")
        with self._changed:
            while self._calls_sent >= len(self._calls):
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._changed.wait(left)
            call = self._calls[self._calls_sent]
            self._calls_sent += 1
            return call

    def call(self, name, args=None, timeout=30):
        """Has the page of control_script() invoke `name` through __SHELL__;
        answers {"ok": result} or {"err": rejection}."""
        with self._changed:
            call = {"id": len(self._calls), "name": name, "args": args}
            self._calls.append(call)
            self._changed.notify_all()
        report = self._wait_for(self.reports, lambda r: r.get("call") == call["id"], timeout,
                                f"the page to answer {name}")
        return {key: value for key, value in report.items() if key != "call"}

    @staticmethod
    def control_script():
        return """<script>
(async () => {
  for (;;) {
    let call;
    try {
      const response = await fetch('/e2e/next', {cache: 'no-store'});
      if (response.status !== 200) continue;
      call = await response.json();
    } catch (e) {
      await new Promise((ok) => setTimeout(ok, 100));
      continue;
    }
    const answer = {call: call.id};
    try {
      answer.ok = await __SHELL__.invoke(call.name, call.args === null ? undefined : call.args);
    } catch (e) {
      answer.err = e;
    }
    await fetch('/report', {method: 'POST', body: JSON.stringify(answer)});
  }
})();
</script>"""

    @staticmethod
    def report_script(expression):
        return ("<script>fetch('/report', {method: 'POST', headers: {'Content-Type': "
                f"'application/json'}}, body: JSON.stringify({expression})}});</script>")

    # -- desktop services -----------------------------------------------------

    def session_bus(self, env=None):
        """Starts a private session bus and answers its address. Services it
        activates (the accessibility bus, for one) inherit its environment."""
        if shutil.which("dbus-daemon") is None:
            skip("missing dbus-daemon")
        directory = Path(tempfile.mkdtemp(prefix="session-bus-", dir=self.root))
        bus_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.home)}
        if self.x:
            bus_env["DISPLAY"] = self.display
        bus_env.update(env or {})
        read_fd, write_fd = os.pipe()
        log = open(directory / "dbus-daemon.log", "wb")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nosyslog",
                                f"--address=unix:path={directory}/bus",
                                f"--print-address={write_fd}"],
                               pass_fds=(write_fd,), env=bus_env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=log)
        log.close()
        os.close(write_fd)
        self._processes.append(bus)
        with os.fdopen(read_fd) as pipe:
            ready, _, _ = select.select([pipe], [], [], TOOL_TIMEOUT)
            address = pipe.readline().strip() if ready else ""
        if not address:
            raise RuntimeError("dbus-daemon did not start: "
                               + (directory / "dbus-daemon.log").read_text(errors="replace"))
        return address

    def remote_input(self):
        """Under mutter: the test's remote-desktop input (remote_input.py),
        started on first use."""
        if self._remote_input is None:
            if self.compositor != "mutter":
                raise NotImplementedError(f"no way to click or type under {self.compositor}")
            self._remote_input = RemoteInput(self)
        return self._remote_input

    def desktop_handler(self, name, mime_types):
        """Installs a fake desktop application `name` (a desktop file in the
        programs' XDG_DATA_HOME) as the default for `mime_types`
        ("x-scheme-handler/https", "text/csv", ...) in their mimeapps.list.
        Answers a Handler: calls() lists the argument lists it was started with."""
        handler = Handler(self.root / f"handler-{name}.calls")
        script = self.root / f"handler-{name}"
        script.write_text(f"#!{sys.executable}\nimport json, sys\n"
                          f"with open({str(handler.record)!r}, 'a') as f:\n"
                          "    f.write(json.dumps(sys.argv[1:]) + '\\n')\n")
        script.chmod(0o755)
        applications = self.data_home / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / f"{name}.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=" + name + "\nNoDisplay=true\n"
            f"Exec={script} %u\nMimeType={';'.join(mime_types)};\n")
        self._default_handlers.update({mime: f"{name}.desktop" for mime in mime_types})
        config = self.home / ".config"
        config.mkdir(exist_ok=True)
        (config / "mimeapps.list").write_text(
            "[Default Applications]\n"
            + "".join(f"{mime}={desktop}\n" for mime, desktop in self._default_handlers.items()))
        return handler

    # -- programs -------------------------------------------------------------

    def program(self, variant=""):
        if not variant:
            return os.environ["ORVIK_E2E_PROGRAM"]
        path = Path(os.environ["ORVIK_E2E_PROGRAMS"]) / f"orvik-pexa-web-{variant}"
        if not path.exists():
            raise FileNotFoundError(f"no program build for variant {variant!r} at {path}")
        return str(path)

    def program_env(self, env=None, unset=(), display=True):
        base = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_DATA_HOME": str(self.data_home),
            "TMPDIR": "/tmp",
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "1",  # no accessibility bus in the sandbox
        }
        if display and self.compositor == "x11":
            base["DISPLAY"] = self.display
        elif display:
            base.update(WAYLAND_DISPLAY=self.wayland_socket, GDK_BACKEND="wayland",
                        XDG_RUNTIME_DIR=str(self._runtime()),
                        DBUS_SESSION_BUS_ADDRESS=self.bus_address)
        base.update(env or {})
        for name in unset:
            base.pop(name, None)
        return base

    def start(self, variant="", args=(), env=None, unset=(), display=True):
        stderr_path = tempfile.mktemp(prefix="stderr-", dir=self.root)
        program_env = self.program_env(env, unset, display)
        proxy = None
        if display and self.compositor != "x11":
            proxy = WaylandProxy(str(self._runtime()), f"wayland-proxy-{len(self._proxies)}",
                                 self.wayland_socket)
            self._proxies.append(proxy)
            program_env["WAYLAND_DISPLAY"] = proxy.name
        with open(stderr_path, "wb") as stderr:
            process = subprocess.Popen([self.program(variant), *args], stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=stderr,
                                       env=program_env, cwd=str(self.home))
        app = App(self, process, stderr_path, proxy)
        self._apps.append(app)
        return app

    wait = staticmethod(wait)


# ---------------------------------------------------------------------------
# Entry

def skip(reason):
    """Ends the test as skipped (77), or as failed where ORVIK_NO_SKIP=1 says
    that everything a test needs was installed, so a skip would hide a fault."""
    if os.environ.get("ORVIK_NO_SKIP") == "1":
        print(f"cannot run, and ORVIK_NO_SKIP=1 allows no skip: {reason}", file=sys.stderr)
        sys.exit(1)
    print(f"skipped: {reason}", file=sys.stderr)
    sys.exit(SKIP)


# A private mount, network and PID namespace. --fork makes the re-executed
# test the namespace's first process: once it ends, the kernel kills whatever
# the test left running. --kill-child ends it too when unshare is killed (a
# ctest time-out), and --mount-proc gives it a /proc of its own namespace.
_NAMESPACES = ["--mount", "--net", "--pid", "--fork", "--kill-child", "--mount-proc"]


def _unshare(*args):
    return ["unshare", *([] if os.geteuid() == 0 else ["--map-root-user"]), *_NAMESPACES, *args]


def _reexec_inside(started):
    missing = [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
    if missing:
        skip("missing " + ", ".join(missing))
    env = dict(os.environ, **{INSIDE_MARK: "1"})
    budget = None
    if TEST_TIMEOUT is not None:
        env[DEADLINE_MARK] = repr(started + TEST_TIMEOUT - TEARDOWN_SECONDS)
        budget = max(1, started + TEST_TIMEOUT - 2 - time.monotonic())
    try:
        result = subprocess.run([*_unshare("--propagation", "private"), sys.executable,
                                 *sys.argv], env=env, timeout=budget)
    except subprocess.TimeoutExpired:
        print(f"the test ran past its time-out of {TEST_TIMEOUT:g}s and was killed",
              file=sys.stderr)
        sys.exit(1)
    sys.exit(result.returncode)


def _reap_as_init():
    """As the namespace's first process, runs the test in a child and reaps
    every process that ends orphaned (the first process inherits them), so
    none stays a zombie in the test's process table. Returns in the child."""
    test_pid = os.fork()
    if test_pid == 0:
        return
    # Passed on, so that the test's own handler tears it down.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda sig, _: os.kill(test_pid, sig))
    while True:
        try:
            pid, status = os.waitpid(-1, 0)
        except ChildProcessError:
            os._exit(1)
        except InterruptedError:
            continue
        if pid == test_pid:
            code = os.waitstatus_to_exitcode(status)
            os._exit(code if code >= 0 else 128 - code)


def run(test):
    """Runs `test(e2e)` inside its own sandbox; exits 0 on success."""
    if os.environ.get(INSIDE_MARK) != "1":
        started = time.monotonic()
        try:
            probe = subprocess.run(_unshare("true"), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=TOOL_TIMEOUT) \
                if shutil.which("unshare") else None
        except subprocess.TimeoutExpired:
            probe = None
        if probe is None or probe.returncode != 0:
            skip("cannot create mount, network and PID namespaces")
        _reexec_inside(started)
    if os.getpid() == 1:
        _reap_as_init()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    e2e = E2E()
    status = 1
    try:
        e2e.setup()
        test(e2e)
        status = 0
    except Exception:  # report every failure the same way: a traceback
        traceback.print_exc()
        for app in e2e._apps:
            text = app.stderr_text().strip()
            if text:
                log(f"stderr of program {app.pid}:\n{text}")
    finally:
        e2e.teardown()
    sys.exit(status)
