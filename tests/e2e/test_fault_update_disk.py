"""The update directory failing under the real program. On a small tmpfs as
TMPDIR that fills up during a chunk, the chunk fails with the system error
text of a full disk, `received` stays at the bytes appended before, and once
space is freed the next chunks succeed. An installer deleted mid-download
makes the next chunk fail with the text of a missing file and the hand-off
answer "incomplete download". The shell keeps running throughout."""

import subprocess

from harness import TOOL_TIMEOUT, run

MIB = 1024 * 1024

# Steps run one at a time: the test serves /go<N> when the page may take step N.
PANEL_PAGE = """<!doctype html><title>panel</title><script>
(async () => {
  const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));
  const report = (r) => fetch('/report', {method: 'POST', body: JSON.stringify(r)});
  const until = async (step) => {
    for (;;) {
      const res = await fetch('/go' + step);
      if (res.ok) return;
      await new Promise((ok) => setTimeout(ok, 100));
    }
  };
  const chunk = btoa('x'.repeat(MIB));
  const events = [];
  await __SHELL__.listen('orvik://update-progress', (e) => events.push(e.payload.received));
  const invoke = (name, args) => settle(__SHELL__.invoke(name, args));

  const full = {};
  full.begin = await invoke('orvik_update_begin', {filename: 'full.deb', total: 3 * MIB});
  full.first = await invoke('orvik_update_chunk', {data: chunk});
  await report({full: 'first', r: full});
  await until(1);  // the disk is now nearly full
  full.second = await invoke('orvik_update_chunk', {data: chunk});
  full.name = await invoke('app.name');
  await report({full: 'second', r: full});
  await until(2);  // space was freed
  full.third = await invoke('orvik_update_chunk', {data: chunk});
  full.fourth = await invoke('orvik_update_chunk', {data: chunk});
  full.events = events.slice();
  await report({full: 'done', r: full});

  const gone = {};
  gone.begin = await invoke('orvik_update_begin', {filename: 'gone.AppImage'});
  gone.first = await invoke('orvik_update_chunk', {data: 'QUJD'});
  await report({gone: 'first', r: gone});
  await until(3);  // the installer was deleted
  gone.second = await invoke('orvik_update_chunk', {data: 'QUJD'});
  gone.install = await invoke('orvik_update_install');
  gone.again = await invoke('orvik_update_begin', {filename: 'gone.AppImage'});
  gone.after = await invoke('orvik_update_chunk', {data: 'QUJD'});
  await report({gone: 'done', r: gone});
})();
</script>""".replace("MIB", str(MIB))


def test(e2e):
    small = e2e.root / "small"
    small.mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m,mode=0777", "tmpfs", str(small)],
                   check=True, timeout=TOOL_TIMEOUT)
    try:
        e2e.serve("/app/pexa-web", PANEL_PAGE)
        app = e2e.start(env={"TMPDIR": str(small)})
        installer = small / "orvik-update" / "full.deb"
        r = e2e.wait_for_report(lambda r: r.get("full") == "first", 60)["r"]
        assert r["begin"] == {"ok": str(installer)} and r["first"] == {"ok": MIB}, r

        # Leave half a chunk of room: the next chunk runs out part way.
        filler = small / "filler"
        free = lambda: subprocess.run(["stat", "-f", "-c", "%a %S", str(small)],  # noqa: E731
                                      stdout=subprocess.PIPE, text=True, check=True,
                                      timeout=TOOL_TIMEOUT).stdout.split()
        blocks, size = map(int, free())
        filler.write_bytes(b"\0" * (blocks * size - MIB // 2))
        e2e.serve("/go1", "go")
        r = e2e.wait_for_report(lambda r: r.get("full") == "second", 60)["r"]
        assert r["second"] == {"err": "No space left on device (os error 28)"}, r
        assert r["name"] == {"ok": "Orvik-pexa-web"}, r
        # Bytes that reached the file stay there; `received` counts only whole chunks.
        assert MIB <= installer.stat().st_size < 2 * MIB, installer.stat().st_size

        filler.unlink()
        partial = installer.stat().st_size
        e2e.serve("/go2", "go")
        r = e2e.wait_for_report(lambda r: r.get("full") == "done", 60)["r"]
        assert r["third"] == {"ok": 2 * MIB} and r["fourth"] == {"ok": 3 * MIB}, r
        assert r["events"] == [MIB, 2 * MIB, 3 * MIB], r["events"]
        assert installer.stat().st_size == partial + 2 * MIB

        r = e2e.wait_for_report(lambda r: r.get("gone") == "first", 60)["r"]
        assert r["first"] == {"ok": 3}, r
        (small / "orvik-update" / "gone.AppImage").unlink()
        e2e.serve("/go3", "go")
        r = e2e.wait_for_report(lambda r: r.get("gone") == "done", 60)["r"]
        assert r["second"] == {"err": "No such file or directory (os error 2)"}, r
        assert r["install"] == {"err": "incomplete download"}, r
        assert r["after"] == {"ok": 3}, r
        assert app.alive(), app.stderr_text()
    finally:
        for leftover in e2e._apps:
            leftover.kill()
        subprocess.run(["umount", str(small)], check=False, timeout=TOOL_TIMEOUT)


run(test)
