"""An installer streamed by the panel in the real program: a 64 MiB file in
base64 chunks arrives byte-exact under the cleaned name, every chunk answers
the running count and is followed by one progress event that a
__SHELL__.listen handler receives with its members in order; refused chunks
and names reach the page as their error strings."""

import hashlib
import math
import random
from pathlib import Path

from harness import run

SIZE = 64 * 1024 * 1024
CHUNK = 1024 * 1024

PANEL_PAGE = """<!doctype html><title>panel</title><script>
(async () => {
  const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));
  const toBase64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };
  const r = {};
  const events = [];
  await __SHELL__.listen('orvik://update-progress', (e) => events.push(e));

  r.early = await settle(__SHELL__.invoke('orvik_update_chunk', {data: 'QUJD'}));
  r.badName = await settle(__SHELL__.invoke('orvik_update_begin', {filename: 'downloads/'}));
  r.badKind = await settle(__SHELL__.invoke('orvik_update_begin', {filename: 'app.rpm'}));

  const installer = new Uint8Array(await (await fetch('/installer.bin')).arrayBuffer());
  r.begin = await settle(__SHELL__.invoke('orvik_update_begin',
      {filename: '../../x/Setup 1.2.AppImage', total: installer.length}));
  r.answers = [];
  for (let at = 0; at < installer.length; at += CHUNK) {
    let data = toBase64(installer.subarray(at, at + CHUNK));
    // The second chunk comes in MIME-style lines, as some encoders write it.
    if (at === CHUNK) data = data.replace(/(.{76})/g, '$1\\r\\n');
    const answer = await settle(__SHELL__.invoke('orvik_update_chunk', {data}));
    r.answers.push(answer.ok !== undefined ? answer.ok : answer);
  }
  r.badChunk = await settle(__SHELL__.invoke('orvik_update_chunk', {data: 'QQ-_'}));

  const until = Date.now() + 20000;
  while (events.length < r.answers.length && Date.now() < until) {
    await new Promise((ok) => setTimeout(ok, 50));
  }
  r.eventNames = [...new Set(events.map((e) => e.event))];
  r.keyOrders = [...new Set(events.map((e) => Object.keys(e.payload).join(',')))];
  r.payloads = events.map((e) => e.payload);
  await fetch('/report', {method: 'POST', body: JSON.stringify(r)});
})();
</script>""".replace("CHUNK", str(CHUNK))


def test(e2e):
    installer = random.Random(64).randbytes(SIZE)
    e2e.serve("/installer.bin", installer, content_type="application/octet-stream")
    e2e.serve("/app/pexa-web", PANEL_PAGE)
    app = e2e.start()
    r = e2e.wait_for_report(lambda r: "payloads" in r, 180)

    assert r["early"] == {"err": "no download in progress"}, r["early"]
    assert r["badName"] == {"err": "bad installer name"}, r["badName"]
    assert r["badKind"] == {"err": "unsupported installer kind"}, r["badKind"]

    path = Path(r["begin"]["ok"])
    assert path.name == "Setup1.2.AppImage" and path.parent.name == "orvik-update", path
    assert (path.parent.stat().st_mode & 0o777) == 0o700, oct(path.parent.stat().st_mode)

    chunks = SIZE // CHUNK
    expected_counts = [CHUNK * (i + 1) for i in range(chunks)]
    assert r["answers"] == expected_counts, r["answers"][:4]
    assert r["badChunk"] == {"err": "bad base64"}, r["badChunk"]

    assert r["eventNames"] == ["orvik://update-progress"], r["eventNames"]
    assert r["keyOrders"] == ["received,total,percent"], r["keyOrders"]
    expected_events = [{"received": n, "total": SIZE, "percent": math.floor(n * 100 / SIZE + 0.5)}
                       for n in expected_counts]
    assert r["payloads"] == expected_events, (r["payloads"][:3], expected_events[:3])

    assert path.stat().st_size == SIZE
    assert hashlib.sha256(path.read_bytes()).digest() == hashlib.sha256(installer).digest()
    assert app.alive(), app.stderr_text()


run(test)
