"""Load on the real program in one run: 20,000 awaited invokes of built-in
and native commands, then a 1 GiB update in 1 MiB chunks. The UI process's
resident memory grows by less than 64 MiB, it holds no file descriptor
beyond those it had (the engine's memory monitor and the update directory
aside) and of the installers only the one in progress, and its child
processes are the same, none of them a zombie."""

import os
import time
from pathlib import Path

from harness import children, run

MIB = 1024 * 1024
INVOKES = 20000
CHUNKS = 1024
RSS_BOUND = 64 * MIB

PANEL_PAGE = """<!doctype html><title>panel</title><script>
(async () => {
  const report = (r) => fetch('/report', {method: 'POST', body: JSON.stringify(r)});
  const until = async (path) => {
    while (!(await fetch(path)).ok) await new Promise((ok) => setTimeout(ok, 100));
  };
  let seen = 0;
  await __SHELL__.listen('load-ping', () => { seen++; });
  await __SHELL__.listen('orvik://update-progress', () => {});
  const bytes = new Uint8Array(MIB);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7919) & 0xff;
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  const chunk = btoa(text);
  const calls = [
    () => __SHELL__.invoke('app.name'),
    () => __SHELL__.invoke('tts_available'),
    () => __SHELL__.invoke('event.emit', {event: 'load-ping', payload: {n: 1}}),
    () => __SHELL__.invoke('orvik_update_chunk', {data: ''}),
    () => __SHELL__.invoke('no_such_command').catch((e) => e),
  ];
  const round = async (n) => { for (let i = 0; i < n; i++) await calls[i % calls.length](); };

  // Warm-up: every path once in a while, so the baseline holds its caches.
  await __SHELL__.invoke('orvik_update_begin', {filename: 'warm.deb'});
  await round(500);
  for (let i = 0; i < 8; i++) await __SHELL__.invoke('orvik_update_chunk', {data: chunk});
  seen = 0;
  await report({phase: 'warm'});
  await until('/go');

  const started = performance.now();
  await round(INVOKES);
  const invokesMs = performance.now() - started;
  await __SHELL__.invoke('orvik_update_begin', {filename: 'load.deb', total: CHUNKS * MIB});
  let received = 0;
  for (let i = 0; i < CHUNKS; i++) {
    received = await __SHELL__.invoke('orvik_update_chunk', {data: chunk});
  }
  await report({phase: 'done', received, seen, invokesMs, updateMs: performance.now() - started - invokesMs});
})().catch((e) => fetch('/report', {method: 'POST', body: JSON.stringify({phase: 'error', e: String(e)})}));
</script>""".replace("INVOKES", str(INVOKES)).replace("CHUNKS", str(CHUNKS)).replace("MIB", str(MIB))


def snapshot(pid):
    status = Path(f"/proc/{pid}/status").read_text()
    rss = int(next(line for line in status.splitlines() if line.startswith("VmRSS:")).split()[1])
    fds = {}
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            fds[int(fd)] = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            pass
    return rss * 1024, fds, children(pid)


def test(e2e):
    e2e.serve("/app/pexa-web", PANEL_PAGE)
    app = e2e.start()
    app.main_window()
    assert e2e.wait_for_report(lambda r: r.get("phase") in ("warm", "error"), 60) \
        == {"phase": "warm"}, e2e.reports
    time.sleep(1)  # the warm-up's last answers and events settle
    rss_before, fds_before, children_before = snapshot(app.pid)

    e2e.serve("/go", "go")
    r = e2e.wait_for_report(lambda r: r.get("phase") in ("done", "error"), 150)
    assert r["phase"] == "done", r
    time.sleep(1)
    rss_after, fds_after, children_after = snapshot(app.pid)
    print(f"[load] {INVOKES} invokes in {r['invokesMs'] / 1000:.1f} s, {CHUNKS} MiB in "
          f"{r['updateMs'] / 1000:.1f} s; RSS {rss_before // MIB} -> {rss_after // MIB} MiB, "
          f"fds {len(fds_before)} -> {len(fds_after)}, children {sorted(children_after.items())}")

    assert r["received"] == CHUNKS * MIB and r["seen"] == INVOKES // 5, r
    installer = Path("/tmp/orvik-update/load.deb")
    assert installer.stat().st_size == CHUNKS * MIB
    installer.unlink()
    assert rss_after - rss_before < RSS_BOUND, (rss_before, rss_after)
    # WebKit's memory-pressure monitor opens its /proc and cgroup files once,
    # some seconds in; anything else new would be a descriptor left behind.
    # The update directory itself stays open between begins (the download
    # goes on through the handle that begin checked), once, and so does the
    # installer in progress (its claim against another copy's clean-up).
    update_dir = "/tmp/orvik-update"
    grown = {fd: target for fd, target in fds_after.items() if fds_before.get(fd) != target}
    left = {fd: t for fd, t in grown.items()
            if not t.startswith(("/proc/", "/sys/fs/cgroup/")) and t != update_dir
            and t != str(installer)}
    assert left == {}, (fds_before, fds_after)
    assert list(fds_after.values()).count(update_dir) == 1, fds_after
    assert [t for t in fds_after.values() if t.startswith(update_dir + "/")] \
        == [str(installer)], fds_after
    assert children_after.keys() == children_before.keys(), (children_before, children_after)
    assert "Z" not in children_after.values(), children_after
    assert app.alive(), app.stderr_text()


run(test)
