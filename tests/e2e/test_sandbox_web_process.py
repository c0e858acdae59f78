"""The web process sandbox in the real program. Where bubblewrap works, page
content runs inside it: the web process has namespaces of its own, under
bubblewrap, and the shell says nothing. Where bubblewrap cannot run (here a
failing program, a file that cannot be executed, or one that hangs, bound over it in the
test's private mount namespace) the shell still starts, shows the page, and
says so in exactly one line on standard error. So it does where the engine's
own switch in the environment turns the sandbox off."""

import os
import subprocess

from harness import TOOL_TIMEOUT, run

BWRAP = "/usr/bin/bwrap"
PROXY = "/usr/bin/xdg-dbus-proxy"
PANEL_PAGE = """<!doctype html><title>panel</title><script>
fetch('/report', {method: 'POST', body: JSON.stringify({shown: true})});
</script>"""


def namespace(pid, kind):
    return os.readlink(f"/proc/{pid}/ns/{kind}")


def exe(pid):
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return ""


def sandbox_lines(app):
    return [line for line in app.stderr_text().splitlines() if "sandbox" in line]


def start_and_show(e2e, env=None):
    before = len(e2e.reports)
    app = e2e.start(env=env)
    app.main_window()
    e2e.wait(lambda: len(e2e.reports) > before, 30, "the page to show")
    found = e2e.wait(app.web_process, 30, "the web process")
    return app, found


def test(e2e):
    e2e.serve("/app/pexa-web", PANEL_PAGE)
    usable = subprocess.run([BWRAP, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/",
                             "--proc", "/proc", "--dev", "/dev", "true"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=TOOL_TIMEOUT).returncode == 0

    app, (pid, ancestors) = start_and_show(e2e)
    if usable:
        assert any(exe(p) == BWRAP for p in ancestors), [exe(p) for p in ancestors]
        for kind in ("pid", "net", "mnt"):
            assert namespace(pid, kind) != namespace(app.pid, kind), kind
        assert sandbox_lines(app) == [], app.stderr_text()
    else:
        assert len(sandbox_lines(app)) == 1, app.stderr_text()
    app.close(app.main_window())
    app.wait_exit(20)

    # The engine's switch for developers is honoured, and never silently; as
    # for the engine, "0" leaves the sandbox on.
    switch = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"
    app, (pid, ancestors) = start_and_show(e2e, {switch: "1"})
    lines = sandbox_lines(app)
    assert len(lines) == 1 and switch in lines[0], app.stderr_text()
    assert ancestors == [], [exe(p) for p in ancestors]
    assert namespace(pid, "pid") == namespace(app.pid, "pid")
    app.close(app.main_window())
    assert app.wait_exit(20) == 0, app.stderr_text()
    if usable:
        app, (pid, ancestors) = start_and_show(e2e, {switch: "0"})
        assert any(exe(p) == BWRAP for p in ancestors), app.stderr_text()
        assert sandbox_lines(app) == [], app.stderr_text()
        app.close(app.main_window())
        assert app.wait_exit(20) == 0, app.stderr_text()

    failing = e2e.root / "bwrap-failing"
    failing.write_text("#!/bin/sh\necho 'bwrap: Creating new namespace failed' >&2\nexit 1\n")
    failing.chmod(0o755)
    not_executable = e2e.root / "bwrap-not-executable"
    not_executable.write_bytes(b"")
    # One that never answers holds start-up only as long as the probe's limit.
    hanging = e2e.root / "bwrap-hanging"
    hanging.write_text("#!/bin/sh\nexec sleep 600\n")
    hanging.chmod(0o755)
    for stand_in in (failing, not_executable, hanging):
        subprocess.run(["mount", "--bind", str(stand_in), BWRAP], check=True,
                       timeout=TOOL_TIMEOUT)
        try:
            app, (pid, ancestors) = start_and_show(e2e)
            lines = sandbox_lines(app)
            assert len(lines) == 1 and BWRAP in lines[0], (stand_in.name, app.stderr_text())
            assert ancestors == [], (stand_in.name, [exe(p) for p in ancestors])
            assert namespace(pid, "pid") == namespace(app.pid, "pid"), stand_in.name
            assert app.alive()
            app.close(app.main_window())
            assert app.wait_exit(20) == 0, app.stderr_text()
        finally:
            subprocess.run(["umount", BWRAP], check=True, timeout=TOOL_TIMEOUT)

    if not usable:
        return
    # The engine starts its bus proxy inside bubblewrap only where a bus is
    # named; a proxy that cannot run then turns the sandbox off, and only then.
    bus = {"DBUS_SESSION_BUS_ADDRESS": e2e.session_bus()}
    for stand_in in (failing, not_executable):
        subprocess.run(["mount", "--bind", str(stand_in), PROXY], check=True,
                       timeout=TOOL_TIMEOUT)
        try:
            app, (pid, ancestors) = start_and_show(e2e, bus)
            lines = sandbox_lines(app)
            assert len(lines) == 1 and PROXY in lines[0], (stand_in.name, app.stderr_text())
            assert ancestors == [], (stand_in.name, [exe(p) for p in ancestors])
            app.close(app.main_window())
            assert app.wait_exit(20) == 0, app.stderr_text()

            app, (pid, ancestors) = start_and_show(e2e)
            assert any(exe(p) == BWRAP for p in ancestors), (stand_in.name, app.stderr_text())
            assert sandbox_lines(app) == [], app.stderr_text()
            app.close(app.main_window())
            assert app.wait_exit(20) == 0, app.stderr_text()
        finally:
            subprocess.run(["umount", PROXY], check=True, timeout=TOOL_TIMEOUT)


run(test)
