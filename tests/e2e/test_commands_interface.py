"""__SHELL__ as the panel sees it in the real program: identity queries,
window queries and the closed window changes, argument rejections including
the raw-bytes reason, a page-sent event and a native progress event reaching
a listener, and a global that page code cannot replace."""

import json

import harness
from harness import run

PANEL_PAGE = """<!doctype html><title>panel</title><script>
(async () => {
  const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));
  const r = {};
  for (const name of ['app.name', 'app.version', 'app.identifier', 'window.title',
                      'window.is_maximized', 'window.inner_size', 'path.temp_dir']) {
    r[name] = await settle(__SHELL__.invoke(name));
  }
  r.setTitle = await settle(__SHELL__.invoke('window.set_title', {title: 'x'}));
  r.setSize = await settle(__SHELL__.invoke('window.set_size', {width: 10, height: 10}));
  r.unknown = await settle(__SHELL__.invoke('tts_speak2', {}));
  r.caseDiffers = await settle(__SHELL__.invoke('TTS_SPEAK', {text: 'x'}));
  r.bytes = await settle(__SHELL__.invoke('tts_speak', new Uint8Array([104, 105])));
  r.negativeTotal = await settle(__SHELL__.invoke('orvik_update_begin', {filename: 'a.deb', total: -1}));

  // listen() settles once the shell has the listener: only then are events sent.
  const seen = [];
  let pingedNow, progressNow;
  const pinged = new Promise((resolve) => { pingedNow = resolve; });
  const progress = new Promise((resolve) => { progressNow = resolve; });
  r.unlisten = typeof await __SHELL__.listen('panel-ping', (e) => { seen.push(e); pingedNow(); });
  await __SHELL__.listen('orvik://update-progress', (e) => progressNow(e));
  r.emit = await settle(__SHELL__.invoke('event.emit', {event: 'panel-ping', payload: [1, 'two']}));
  await pinged;
  r.ping = seen[0];
  r.begin = await settle(__SHELL__.invoke('orvik_update_begin', {filename: 'setup.AppImage', total: 3}));
  r.chunk = await settle(__SHELL__.invoke('orvik_update_chunk', {data: 'AAEC'}));
  r.progress = await progress;

  window.__SHELL__ = {invoke: () => 'forged'};
  r.replaced = window.__SHELL__.invoke === undefined ? 'gone' : String(window.__SHELL__.invoke('app.name') === 'forged');
  await fetch('/report', {method: 'POST', body: JSON.stringify(r)});
})();
</script>"""

TITLE = ("\u0645\u0631\u0648\u0631\u06af\u0631 \u0648 \u062c\u0633\u062a\u200c"
         "\u0648\u062c\u0648\u06cc \u0648\u0628")


def test(e2e):
    e2e.serve("/app/pexa-web", PANEL_PAGE)
    app = e2e.start()
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the window to be maximised")
    r = e2e.wait_for_report(lambda r: "progress" in r, 60)

    assert r["app.name"] == {"ok": "Orvik-pexa-web"}, r
    assert r["app.version"] == {"ok": "1.0.0"}, r
    assert r["app.identifier"] == {"ok": "io.orvik.desktop.pexa-web"}, r
    assert r["window.title"] == {"ok": TITLE}, r
    assert r["window.is_maximized"] == {"ok": True}, r
    size = r["window.inner_size"]["ok"]
    assert size["width"] > 1280 and size["height"] > 0, size
    assert r["path.temp_dir"] == {"ok": "/tmp"}, r

    assert r["setTitle"] == {"err": "Command window.set_title not allowed by ACL"}, r
    assert r["setSize"] == {"err": "Command window.set_size not allowed by ACL"}, r
    assert r["unknown"] == {"err": "Command tts_speak2 not allowed by ACL"}, r
    assert r["caseDiffers"] == {"err": "Command TTS_SPEAK not allowed by ACL"}, r
    assert r["bytes"] == {"err": "invalid args `text` for command `tts_speak`: command tts_speak "
                                 "expected a value for key text but the IPC call used a bytes "
                                 "payload"}, r
    assert r["negativeTotal"] == {"err": "invalid args `total` for command `orvik_update_begin`: "
                                         "invalid value: integer `-1`, expected u64"}, r

    assert r["unlisten"] == "function", r
    assert r["emit"] == {"ok": None}, r
    assert r["ping"]["event"] == "panel-ping" and r["ping"]["payload"] == [1, "two"], r
    assert isinstance(r["ping"]["id"], int), r
    assert r["begin"] == {"ok": "/tmp/orvik-update/setup.AppImage"}, r
    assert r["chunk"] == {"ok": 3}, r
    progress = r["progress"]
    assert progress["event"] == "orvik://update-progress", progress
    assert progress["payload"]["received"] == 3 and progress["payload"]["total"] == 3, progress
    assert r["replaced"] == "false", r
    assert app.alive()
    # The title was never changed by the refused request.
    assert app.title_bytes(win) == TITLE.encode("utf-8")


run(test)
