"""Bad input at the page boundary, in the real program: oversized names,
huge argument objects and bodies, deeply nested and invalid JSON, bytes that
are not UTF-8, and requests sent around __SHELL__ (direct fetches from a
refused origin and from an opaque one, forms and navigations into the command
scheme, also a form of the panel itself). Each gets a clear rejection or
nothing; afterwards the shell still answers, and the download that was in
progress is exactly as it was."""

from pathlib import Path

from harness import run, PANEL_HOST

IPC = "shell-ipc://localhost"

# Sent from the panel (an allowed origin), first through __SHELL__, then by
# hand to the transport.
PANEL_PAGE = """<!doctype html><title>panel</title><script>
(async () => {
  const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: String(e)}));
  const post = (path, body) => settle(fetch('IPC/' + path, {method: 'POST', body})
      .then(async (res) => ({status: res.status, text: await res.text()})));
  const r = {};
  r.begin = await settle(__SHELL__.invoke('orvik_update_begin', {filename: 'base.deb'}));
  r.first = await settle(__SHELL__.invoke('orvik_update_chunk', {data: 'QUJD'}));

  const longName = 'x'.repeat(100000);
  r.longName = await settle(__SHELL__.invoke(longName, {}));
  r.longNameOk = r.longName.err === 'Command ' + longName + ' not allowed by ACL';
  r.nulName = await settle(__SHELL__.invoke('tts_stop\\u0000', {}));
  r.dotNames = await Promise.all(['', '.', '..'].map((n) => settle(__SHELL__.invoke(n, {}))));
  r.bytesName = await post('json?%FF%FEtts_stop', '{}');

  const wide = {};
  for (let i = 0; i < 200000; i++) wide['k' + i] = i;
  r.wideObject = await settle(__SHELL__.invoke('app.name', wide));
  // Chunks have no size limit: 80 MiB is read and decoded whole, and the bad
  // byte at its very end still rejects it before anything is written.
  r.hugeChunk = await settle(__SHELL__.invoke('orvik_update_chunk',
      {data: 'QUJD'.repeat(20 << 20) + '!'}));
  r.hugeText = await settle(__SHELL__.invoke('tts_speak', {text: 5, lang: 'y'.repeat(8 << 20)}));

  const depth = 1000000;
  const nested = '['.repeat(depth) + ']'.repeat(depth);
  r.deepArgs = await post('json?orvik_update_chunk', nested);
  r.deepPayload = await post('json?event.emit', '{"event":"deep","payload":' + nested + '}');
  r.selfNested = await settle(__SHELL__.invoke('orvik_update_chunk', (() => {
    const o = {}; o.self = o; return o; })()));
  r.truncated = await post('json?orvik_update_chunk', '{"data":');
  r.trailing = await post('json?orvik_update_chunk', '{"data":"QUJD"} x');
  r.notUtf8 = await post('json?orvik_update_chunk', new Uint8Array([0x7b, 0x22, 0x64, 0x61,
      0x74, 0x61, 0x22, 0x3a, 0x22, 0x51, 0xff, 0x55, 0x22, 0x7d]));
  r.loneSurrogate = await settle(__SHELL__.invoke('orvik_update_chunk', {data: '\\ud800'}));
  r.rawBytes = await settle(__SHELL__.invoke('orvik_update_chunk', new Uint8Array([0xff, 0xfe, 0])));
  r.getRequest = await settle(fetch('IPC/json?app.name').then((res) => res.status));

  // A frame of a refused origin tries the same by hand; the panel waits for it.
  await new Promise((resolve) => {
    addEventListener('message', (e) => { if (e.data === 'refused-done') resolve(); });
    const frame = document.createElement('iframe');
    frame.src = 'https://other.example.test/refused';
    document.body.appendChild(frame);
  });
  // A form of the panel itself, into the command scheme, in a frame.
  await new Promise((resolve) => {
    const frame = document.createElement('iframe');
    frame.name = 'sink';
    frame.onload = resolve;
    document.body.appendChild(frame);
    const form = document.createElement('form');
    form.method = 'POST'; form.enctype = 'text/plain'; form.target = 'sink';
    form.action = 'IPC/json?orvik_update_begin';
    const input = document.createElement('input');
    input.name = '{"filename":"form.deb","x":"'; input.value = '"}';
    form.appendChild(input); document.body.appendChild(form);
    form.submit();
  });
  await new Promise((ok) => setTimeout(ok, 1000));  // time for a navigation that got through

  r.after = await settle(__SHELL__.invoke('orvik_update_chunk', {data: 'QUJD'}));
  r.name = await settle(__SHELL__.invoke('app.name'));
  await fetch('/report', {method: 'POST', body: JSON.stringify({panel: r})});
})();
</script>""".replace("IPC", IPC)

REFUSED_PAGE = """<!doctype html><title>refused</title><body><script>
(async () => {
  const r = {};
  const body = JSON.stringify({filename: 'evil.deb'});
  r.cors = await fetch('IPC/json?orvik_update_begin', {method: 'POST', body})
      .then(async (res) => ({status: res.status, text: await res.text()}), (e) => 'failed');
  r.noCors = await fetch('IPC/json?orvik_update_begin', {method: 'POST', body, mode: 'no-cors'})
      .then((res) => res.type, () => 'failed');
  r.viaShell = await __SHELL__.invoke('orvik_update_begin', {filename: 'evil.deb'})
      .then((v) => ({ok: v}), (e) => ({err: e}));
  // An opaque origin: a sandboxed frame without allow-same-origin.
  r.opaque = await new Promise((resolve) => {
    addEventListener('message', (e) => { if (e.data && e.data.opaque) resolve(e.data.opaque); });
    const frame = document.createElement('iframe');
    frame.sandbox = 'allow-scripts';
    frame.srcdoc = '<script>fetch("IPC/json?orvik_update_begin", {method: "POST", body: ' +
        '\\'{"filename":"opaque.deb"}\\'}).then((r) => r.status, () => "failed")' +
        '.then((v) => parent.postMessage({opaque: String(v)}, "*"));<' + '/script>';
    document.body.appendChild(frame);
  });
  // A form into the command scheme, and a plain navigation there.
  for (const [name, go] of [
      ['form', (frame) => {
        const form = document.createElement('form');
        form.method = 'POST'; form.enctype = 'text/plain'; form.target = frame.name;
        form.action = 'IPC/json?orvik_update_begin';
        const input = document.createElement('input');
        input.name = '{"filename":"evil-form.deb","x":"'; input.value = '"}';
        form.appendChild(input); document.body.appendChild(form); form.submit();
      }],
      ['link', (frame) => { frame.src = 'IPC/json?orvik_update_begin'; }]]) {
    await new Promise((resolve) => {
      const frame = document.createElement('iframe');
      frame.name = name;
      document.body.appendChild(frame);
      frame.onload = resolve;
      setTimeout(resolve, 3000);
      go(frame);
    });
  }
  await fetch('https://PANEL/report', {method: 'POST', body: JSON.stringify({refused: r})});
  parent.postMessage('refused-done', '*');
})();
</script>""".replace("IPC", IPC).replace("PANEL", PANEL_HOST)


NOT_JSON = {"ok": {"status": 400, "text": '"request refused: payload is not JSON"'}}


def test(e2e):
    e2e.serve("/app/pexa-web", PANEL_PAGE)
    e2e.serve("/refused", REFUSED_PAGE, host="other.example.test")
    app = e2e.start()
    win = app.main_window()
    refused = e2e.wait_for_report(lambda r: "refused" in r, 120)["refused"]
    r = e2e.wait_for_report(lambda r: "panel" in r, 120)["panel"]

    assert r["begin"] == {"ok": "/tmp/orvik-update/base.deb"} and r["first"] == {"ok": 3}, r
    assert r["longNameOk"] is True, str(r["longName"])[:200]
    assert r["nulName"] == {"err": "Command tts_stop\u0000 not allowed by ACL"}, r["nulName"]
    # Names that look like path steps are names like any other.
    assert r["dotNames"] == [{"err": f"Command {n} not allowed by ACL"} for n in ("", ".", "..")], \
        r["dotNames"]
    # Bytes of a name that are not UTF-8 come back replaced, never raw.
    assert r["bytesName"] == {"ok": {"status": 400, "text":
                              '"Command \ufffd\ufffdtts_stop not allowed by ACL"'}}, r["bytesName"]
    assert r["wideObject"] == {"ok": "Orvik-pexa-web"}, r["wideObject"]
    assert r["hugeChunk"] == {"err": "bad base64"}, r["hugeChunk"]
    assert r["hugeText"] == {"err": "invalid args `text` for command `tts_speak`: invalid type: "
                                    "integer `5`, expected a string"}, r["hugeText"]
    # Nesting far past any real payload is refused before anything copies it.
    for key in ("deepArgs", "deepPayload", "truncated", "trailing", "notUtf8"):
        assert r[key] == NOT_JSON, (key, r[key])
    assert r["loneSurrogate"] == {"err": "request refused: payload is not JSON"}, r["loneSurrogate"]
    assert r["selfNested"]["err"].startswith("TypeError"), r["selfNested"]
    assert r["rawBytes"] == {"err": "invalid args `data` for command `orvik_update_chunk`: command "
                                    "orvik_update_chunk expected a value for key data but the IPC "
                                    "call used a bytes payload"}, r["rawBytes"]
    assert r["getRequest"] == {"ok": 400}, r["getRequest"]

    assert refused["cors"] == {"status": 400,
                               "text": '"Command orvik_update_begin not allowed by ACL"'}, refused
    assert refused["viaShell"] == {"err": "Command orvik_update_begin not allowed by ACL"}, refused
    assert refused["noCors"] == "opaque", refused
    # No origin to judge: the fetch fails and the page learns nothing.
    assert refused["opaque"] == "failed", refused

    # Nothing of the above changed the download: the next chunk counts on
    # from the first, into the same file, and no other installer was made.
    assert r["after"] == {"ok": 6} and r["name"] == {"ok": "Orvik-pexa-web"}, r
    update_dir = Path("/tmp/orvik-update")
    assert sorted(p.name for p in update_dir.iterdir()) == ["base.deb"], list(update_dir.iterdir())
    assert (update_dir / "base.deb").read_bytes() == b"ABCABC"
    assert app.alive() and app.windows() == [win], app.stderr_text()


run(test)
