"""Handing a finished installer to the system in the real program: a setup
.exe without the execute bit is refused with the system's error and the shell
keeps running (the next begin clears it away); an AppImage is made executable, started without arguments, its
path answered, and the program ends with status 0 about 0.9 s later; a .deb is
opened with the xdg-open found on PATH, again followed by the exit."""

import os
import time
from pathlib import Path

from harness import log, run

PANEL_PAGE = """<!doctype html><title>panel</title><script>
(async () => {
  const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));
  const download = async (source, filename) => {
    const bytes = new Uint8Array(await (await fetch(source)).arrayBuffer());
    const begin = await settle(__SHELL__.invoke('orvik_update_begin',
        {filename, total: bytes.length}));
    await __SHELL__.invoke('orvik_update_chunk', {data: btoa(String.fromCharCode(...bytes))});
    return begin;
  };
  const report = (r) => fetch('/report', {method: 'POST', body: JSON.stringify(r)});
  const r = {};
  r.noDownload = await settle(__SHELL__.invoke('orvik_update_install'));
  for (const [source, filename, key] of INSTALLERS) {
    r[key + 'Begin'] = await download(source, filename);
    r[key] = await settle(__SHELL__.invoke('orvik_update_install', {slot: 'ignored'}));
  }
  await report(r);
})();
</script>"""


def page(installers):
    entries = ", ".join(f"['{source}', '{name}', '{key}']" for source, name, key in installers)
    return PANEL_PAGE.replace("INSTALLERS", f"[{entries}]")


def recording_script(marker):
    # Records when it started and with which arguments.
    return ("#!/bin/sh\n"
            f"{{ date +%s.%N; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }} > '{marker}.part'\n"
            f"mv '{marker}.part' '{marker}'\n")


def wait_for_exit_time(e2e, app):
    e2e.wait(lambda: not app.alive(), 20, "the program to end", interval=0.01)
    return time.time()


def test_app_image(e2e):
    marker = e2e.root / "appimage-started"
    e2e.serve("/setup.exe", recording_script(e2e.root / "exe-started"),
              content_type="application/octet-stream")
    e2e.serve("/setup.AppImage", recording_script(marker),
              content_type="application/octet-stream")
    e2e.serve("/app/pexa-web", page([("/setup.exe", "Setup.EXE", "exe"),
                                     ("/setup.AppImage", "Setup.AppImage", "appImage")]))
    app = e2e.start()
    r = e2e.wait_for_report(lambda r: "appImage" in r, 60)
    exited_at = wait_for_exit_time(e2e, app)

    assert r["noDownload"] == {"err": "no download in progress"}, r
    assert r["exe"] == {"err": "Permission denied (os error 13)"}, r
    # The AppImage's begin cleared the refused setup away as an earlier
    # installer; that a refused setup keeps its mode the unit tests show.
    exe = Path(r["exeBegin"]["ok"])
    assert not exe.exists(), oct(exe.stat().st_mode)
    assert not (e2e.root / "exe-started").exists()

    path = Path(r["appImageBegin"]["ok"])
    assert r["appImage"] == {"ok": str(path)}, r
    assert (path.stat().st_mode & 0o7777) == 0o755, oct(path.stat().st_mode)
    started = e2e.wait(lambda: marker.exists() and marker.read_text(), 10, "the AppImage")
    started_at, *arguments = started.splitlines()
    assert arguments == [], arguments

    assert app.wait_exit(5) == 0, app.stderr_text()
    delay = exited_at - float(started_at)
    log(f"the program ended {delay:.3f}s after the AppImage started")
    assert 0.7 <= delay <= 4.0, f"ended {delay:.2f}s after the installer started"


def test_debian_package(e2e):
    marker = e2e.root / "xdg-open-called"
    bin_dir = e2e.root / "bin"
    bin_dir.mkdir()
    (bin_dir / "xdg-open").write_text(recording_script(marker))
    os.chmod(bin_dir / "xdg-open", 0o755)
    e2e.serve("/app-2.0.deb", b"!<arch>\ndebian-binary\n",
              content_type="application/octet-stream")
    e2e.serve("/app/pexa-web", page([("/app-2.0.deb", "app-2.0.deb", "deb")]))
    app = e2e.start(env={"PATH": f"{bin_dir}:/usr/bin:/bin"})
    r = e2e.wait_for_report(lambda r: "deb" in r, 60)

    path = r["debBegin"]["ok"]
    assert r["deb"] == {"ok": path}, r
    started = e2e.wait(lambda: marker.exists() and marker.read_text(), 10, "xdg-open")
    assert started.splitlines()[1:] == [path], started
    assert app.wait_exit(10) == 0, app.stderr_text()


def test(e2e):
    test_app_image(e2e)
    e2e.reports.clear()
    test_debian_package(e2e)


run(test)
