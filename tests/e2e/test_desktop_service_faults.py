"""Stale and broken desktop services in the environment the program starts
with: an accessibility or session bus whose socket is gone (by path and by
abstract name), a list whose first entry is stale, a runtime directory that is
missing or read-only, no session bus at all, a bus that refuses connections
one that takes them but never answers, one that authenticates the client
and then falls silent, and a runtime directory that others may write to or
that another user owns. In every case the window stands,
the panel loads and answers through __SHELL__, its web process stays inside
bubblewrap where bubblewrap works, and closing the window ends the program
normally. What cannot work is named in one warning; with nothing wrong there
is none."""

import os
import socket
import subprocess
import threading

from harness import TOOL_TIMEOUT, run

PANEL_PAGE = """<!doctype html><title>panel</title><h1>panel</h1><script>
__SHELL__.invoke('app.name').then((v) => ({ok: v}), (e) => ({err: String(e)}))
  .then((name) => fetch('/report', {method: 'POST', body: JSON.stringify({name})}));
</script>"""
WARNING = "desktop services that cannot work"
BWRAP = "/usr/bin/bwrap"


def stale_socket(path):
    """A socket file that nothing listens on any more, as a dead bus leaves."""
    s = socket.socket(socket.AF_UNIX)
    s.bind(str(path))
    s.close()
    return path


def silent_server(path):
    """Takes every connection and never says a word, as a hung bus does."""
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(str(path))
    listener.listen(64)
    held = []

    def serve():
        while True:
            try:
                held.append(listener.accept()[0])
            except OSError:
                return
    threading.Thread(target=serve, daemon=True).start()
    return path


def authenticating_server(path):
    """Answers the authentication as a bus does and then never says another
    word: a client waits for the reply to its Hello for ever."""
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(str(path))
    listener.listen(64)
    held = []

    def converse(connection):
        received = b""
        while b"\r\n" not in received:
            chunk = connection.recv(256)
            if not chunk:
                return
            received += chunk
        connection.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")

    def serve():
        while True:
            try:
                connection = listener.accept()[0]
            except OSError:
                return
            held.append(connection)
            threading.Thread(target=converse, args=(connection,), daemon=True).start()
    threading.Thread(target=serve, daemon=True).start()
    return path


def bubblewrap_usable():
    return subprocess.run([BWRAP, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/",
                           "--proc", "/proc", "--dev", "/dev", "true"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=TOOL_TIMEOUT).returncode == 0


def test(e2e):
    e2e.serve("/app/pexa-web", PANEL_PAGE)
    sandboxed = bubblewrap_usable()
    root = e2e.root
    bus = e2e.session_bus()
    refusing = stale_socket(root / "refusing-bus")
    silent_run = root / "silent-run"
    silent_run.mkdir()
    silent = silent_server(silent_run / "bus")
    good_run = root / "run"
    good_run.mkdir(mode=0o700)
    missing_run = root / "missing" / "run"
    read_only_run = root / "read-only-run"
    read_only_run.mkdir(mode=0o700)
    subprocess.run(["mount", "--bind", str(read_only_run), str(read_only_run)], check=True,
                   timeout=TOOL_TIMEOUT)
    subprocess.run(["mount", "-o", "remount,bind,ro", str(read_only_run)], check=True,
                   timeout=TOOL_TIMEOUT)
    gone = root / "gone"
    half = authenticating_server(root / "half-bus")
    shared_run = root / "shared-run"
    shared_run.mkdir()
    shared_run.chmod(0o777)
    foreign_run = root / "foreign-run"
    foreign_run.mkdir(mode=0o700)
    os.chown(foreign_run, 65534, 65534)

    # (what, environment, the variable named in the warning or None)
    cases = [
        ("no session bus at all", {}, None),
        ("a working session bus", {"DBUS_SESSION_BUS_ADDRESS": bus,
                                   "XDG_RUNTIME_DIR": str(good_run)}, None),
        ("stale accessibility bus",
         {"AT_SPI_BUS_ADDRESS": f"unix:path={gone}/at-spi/bus_0"}, "AT_SPI_BUS_ADDRESS"),
        ("stale session bus by path",
         {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={gone}/bus"}, "DBUS_SESSION_BUS_ADDRESS"),
        ("stale session bus by abstract name",
         {"DBUS_SESSION_BUS_ADDRESS": "unix:abstract=/tmp/dbus-gone-orvik"},
         "DBUS_SESSION_BUS_ADDRESS"),
        ("a list with a stale entry before the working bus",
         {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={gone}/bus;{bus}"}, "DBUS_SESSION_BUS_ADDRESS"),
        ("an address to listen on, not to connect to",
         {"DBUS_SESSION_BUS_ADDRESS": "unix:tmpdir=/tmp"}, "DBUS_SESSION_BUS_ADDRESS"),
        ("a session bus that refuses connections",
         {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={refusing}"}, "DBUS_SESSION_BUS_ADDRESS"),
        ("a bus that never answers",
         {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={silent}",
          "AT_SPI_BUS_ADDRESS": f"unix:path={silent}"}, "AT_SPI_BUS_ADDRESS"),
        ("a bus that authenticates and then falls silent",
         {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={half}",
          "AT_SPI_BUS_ADDRESS": f"unix:path={half}"}, "AT_SPI_BUS_ADDRESS"),
        ("a default session bus that never answers",
         {"XDG_RUNTIME_DIR": str(silent_run)}, "XDG_RUNTIME_DIR"),
        ("no runtime directory",
         {"XDG_RUNTIME_DIR": str(missing_run), "DBUS_SESSION_BUS_ADDRESS": bus},
         "XDG_RUNTIME_DIR"),
        ("a runtime directory that is not writable",
         {"XDG_RUNTIME_DIR": str(read_only_run), "DBUS_SESSION_BUS_ADDRESS": bus},
         "XDG_RUNTIME_DIR"),
        ("a runtime directory that others may write to",
         {"XDG_RUNTIME_DIR": str(shared_run), "DBUS_SESSION_BUS_ADDRESS": bus},
         "XDG_RUNTIME_DIR"),
        ("another user's runtime directory",
         {"XDG_RUNTIME_DIR": str(foreign_run), "DBUS_SESSION_BUS_ADDRESS": bus},
         "XDG_RUNTIME_DIR"),
    ]
    for what, env, named in cases:
        seen = len(e2e.reports)
        # As on a desktop: the toolkit's accessibility bridge is on.
        app = e2e.start(env=env, unset=("NO_AT_BRIDGE",))
        window = app.main_window(40)
        report = e2e.wait_for_report(lambda r: len(e2e.reports) > seen, 40)
        assert "ok" in report["name"], (what, report)
        found = e2e.wait(app.web_process, 30, f"the web process ({what})")
        if sandboxed:
            assert any(_exe(p) == BWRAP for p in found[1]), (what, app.stderr_text())
        text = app.stderr_text()
        warnings = [line for line in text.splitlines() if WARNING in line]
        if named:
            assert len(warnings) == 1 and named in warnings[0], (what, text)
        else:
            assert warnings == [], (what, text)
        assert "sandbox" not in text and "ERROR" not in text, (what, text)
        assert app.alive(), (what, text)
        app.close(window)
        assert app.wait_exit(20) == 0, (what, app.stderr_text())
    # Nothing was made where the missing runtime directory was named, nor in
    # the ones that others control.
    assert not missing_run.parent.exists()
    assert list(shared_run.iterdir()) == [] and list(foreign_run.iterdir()) == []


def _exe(pid):
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return ""


run(test)
