"""While a command body waits, the main thread does not. With `spd-say -C`
taking 5 s, app.name and a window query are answered within a second and
the window repaints, while the speak is still waiting for its cancel; the
speak then answers null. While a 64 MiB update streams in 1 MiB chunks,
__SHELL__ calls made beside it keep answering, each within a second. Closed
while a cancel hangs, with more speech queued behind it, the program still
ends at once with status 0."""

import time

from fake_speech import FakeSpeech
from harness import run

MIB = 1024 * 1024
CHUNKS = 64
BLUE = (0, 128, 255)

PANEL = """<!doctype html><title>panel</title>
<style>html, body { margin: 0; height: 100%; background: #fff; }</style>
<script>
const report = (r) => fetch('/report', {method: 'POST', body: JSON.stringify(r)});
const until = async (path) => {
  while (!(await fetch(path)).ok) await new Promise((ok) => setTimeout(ok, 50));
};
const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
(async () => {
  let spoken = null;
  const speak = __SHELL__.invoke('tts_speak', {text: 'hello'})
      .then((v) => { spoken = {ok: v}; }, (e) => { spoken = {err: e}; });
  await until('/cancel-running');
  const started = performance.now();
  const name = await __SHELL__.invoke('app.name');
  const maximized = await __SHELL__.invoke('window.is_maximized');
  const queryMs = performance.now() - started;
  document.body.style.background = 'rgb(0, 128, 255)';
  await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  await report({phase: 'answered', name, maximized, queryMs, spokenYet: spoken});
  await speak;
  await report({phase: 'spoken', spoken});

  const bytes = new Uint8Array(MIB);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31) & 0xff;
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  const chunk = btoa(text);
  await __SHELL__.invoke('orvik_update_begin', {filename: 'big.deb', total: CHUNKS * MIB});
  let streaming = true;
  let probes = 0;
  let slowestMs = 0;
  const probing = (async () => {
    while (streaming) {
      const t = performance.now();
      await __SHELL__.invoke('window.title');
      slowestMs = Math.max(slowestMs, performance.now() - t);
      probes++;
      await pause(10);
    }
  })();
  let received = 0;
  let probesDuringStream = 0;
  for (let i = 0; i < CHUNKS; i++) {
    received = await __SHELL__.invoke('orvik_update_chunk', {data: chunk});
    if (i === CHUNKS - 1) probesDuringStream = probes;
  }
  streaming = false;
  await probing;
  await report({phase: 'streamed', received, probesDuringStream, slowestMs});

  __SHELL__.invoke('tts_speak', {text: 'again'});
  __SHELL__.invoke('tts_stop');
  await report({phase: 'queued'});
})().catch((e) => report({phase: 'error', e: String(e)}));
</script>""".replace("CHUNKS", str(CHUNKS)).replace("MIB", str(MIB))


def top_left_is(app, win, color):
    rows = app.e2e.x.pixels(win, 32, 32)
    return all(pixel == color for row in rows for pixel in row)


def test(e2e):
    fake = FakeSpeech(e2e.root, cancel_seconds=5)
    e2e.serve("/app/pexa-web", PANEL)
    app = e2e.start(env=fake.env())
    win = app.main_window()

    e2e.wait(lambda: ["spd-say", "-C"] in fake.runs(), 30, "the speak's cancel to start")
    e2e.serve("/cancel-running", "go")
    answered = e2e.wait_for_report(lambda r: r.get("phase") in ("answered", "error"), 30)
    assert answered.get("phase") == "answered", answered
    assert answered["name"] and answered["maximized"] is True, answered
    assert answered["queryMs"] < 1000, answered
    # Painted while the speech still waits for its cancel: no utterance yet.
    e2e.wait(lambda: top_left_is(app, win, BLUE), 1, "the window to repaint blue")
    assert answered["spokenYet"] is None, answered
    assert ["spd-say", "-r", "0", "--", "hello"] not in fake.runs(), fake.runs()

    spoken = e2e.wait_for_report(lambda r: r.get("phase") in ("spoken", "error"), 30)
    assert spoken == {"phase": "spoken", "spoken": {"ok": None}}, spoken

    streamed = e2e.wait_for_report(lambda r: r.get("phase") in ("streamed", "error"), 120)
    assert streamed.get("phase") == "streamed", streamed
    assert streamed["received"] == CHUNKS * MIB, streamed
    assert streamed["probesDuringStream"] >= 10, streamed
    assert streamed["slowestMs"] < 1000, streamed

    # The speech lane is held by a 5 s cancel, a stop waits behind it: the
    # end waits for neither.
    e2e.wait_for_report(lambda r: r.get("phase") == "queued", 30)
    cancels = fake.runs().count(["spd-say", "-C"])
    e2e.wait(lambda: fake.runs().count(["spd-say", "-C"]) > cancels, 30,
             "the second speak's cancel to start")
    closed = time.monotonic()
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()
    assert time.monotonic() - closed < 3.5, time.monotonic() - closed


run(test)
