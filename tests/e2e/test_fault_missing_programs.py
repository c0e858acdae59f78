"""Outside programs missing from PATH in the real program. Without `which`,
or with `which` but no `spd-say`, native speech is unavailable: the probe
answers false, speaking answers "no tts backend", stopping answers null, and
nothing is started. Without `xdg-open`, handing off a Debian package answers
that the program that opens it is not installed. The shell keeps running and
answers every later request."""

import os
import shutil

from harness import run

PANEL_PAGE = """<!doctype html><title>panel</title><script>
(async () => {
  const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));
  const invoke = (name, args) => settle(__SHELL__.invoke(name, args));
  const r = {};
  r.available = await invoke('tts_available');
  r.speak = await invoke('tts_speak', {text: 'salaam', lang: 'fa-IR'});
  r.stop = await invoke('tts_stop');
  r.begin = await invoke('orvik_update_begin', {filename: 'setup.deb', total: 3});
  r.chunk = await invoke('orvik_update_chunk', {data: 'QUJD'});
  r.install = await invoke('orvik_update_install');
  await fetch('/report', {method: 'POST', body: JSON.stringify(r)});
  await new Promise((ok) => setTimeout(ok, 1500));  // past the exit a hand-off would bring
  const name = await invoke('app.name');
  await fetch('/report', {method: 'POST', body: JSON.stringify({name})});
})();
</script>"""

RECORDING = "#!/bin/sh\necho \"$0 $*\" >> {log}\n{tail}"


def tool_dir(e2e, name, tools):
    """A PATH folder holding only `tools`: real ones linked in, fakes that log."""
    folder = e2e.root / name
    folder.mkdir()
    for tool, kind in tools.items():
        if kind == "real":
            os.symlink(shutil.which(tool), folder / tool)
        else:
            (folder / tool).write_text(RECORDING.format(log=folder / "runs.log", tail=kind))
            (folder / tool).chmod(0o755)
    return folder


def test(e2e):
    e2e.serve("/app/pexa-web", PANEL_PAGE)
    cases = {
        # name: the only programs on PATH
        "nothing": {},
        "which-only": {"which": "real", "xdg-open": "exit 0\n"},
        "spd-say-only": {"spd-say": "exit 0\n"},
    }
    for name, tools in cases.items():
        folder = tool_dir(e2e, name, tools)
        before = len(e2e.reports)
        app = e2e.start(env={"PATH": str(folder)})
        mine = lambda key: e2e.wait_for_report(  # noqa: E731
            lambda r: key in r and any(r is new for new in e2e.reports[before:]), 60)
        r = mine("install")

        assert r["available"] == {"ok": False}, (name, r)
        assert r["speak"] == {"err": "no tts backend"}, (name, r)
        assert r["stop"] == {"ok": None}, (name, r)
        assert r["chunk"] == {"ok": 3}, (name, r)
        if "xdg-open" in tools:
            assert r["install"]["ok"].endswith("/orvik-update/setup.deb"), (name, r)
            assert app.wait_exit(20) == 0, app.stderr_text()
            assert (folder / "runs.log").read_text().split()[1:] == [r["install"]["ok"]], name
        else:
            assert r["install"] == {"err": "cannot open the package: the program xdg-open is not "
                                           "installed (package xdg-utils)"}, (name, r)
            assert mine("name")["name"] == {"ok": "Orvik-pexa-web"}, name
            assert app.alive(), app.stderr_text()
            app.close(app.main_window())
            assert app.wait_exit(20) == 0, app.stderr_text()
        # A spd-say that `which` cannot find is never run.
        runs = (folder / "runs.log").read_text() if (folder / "runs.log").exists() else ""
        assert "spd-say" not in runs, (name, runs)


run(test)
