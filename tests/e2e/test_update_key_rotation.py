"""While the release key is rotated, a build carries two keys ("rotating":
the signed build's key and the one in release-key-next/, given to the build
as "OLD, NEW"). In the real program an installer signed with either starts,
and the log names the key that signed it; a third key's signature is
refused and nothing starts."""

import base64
import json
import os
import subprocess
from pathlib import Path

from harness import TOOL_TIMEOUT, run

PANEL_PAGE = """<!doctype html><title>panel</title><script>
(async () => {
  const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));
  const c = await (await fetch('/case.json')).json();
  const r = {begin: await settle(__SHELL__.invoke('orvik_update_begin', {filename: c.filename}))};
  r.chunk = await settle(__SHELL__.invoke('orvik_update_chunk', {data: c.data}));
  for (const signature of c.signatures) {
    r.install = await settle(__SHELL__.invoke('orvik_update_install', {signature}));
  }
  await fetch('/report', {method: 'POST', body: JSON.stringify(r)});
})();
</script>"""


def minisign(*args):
    subprocess.run(["minisign", *args], check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, timeout=TOOL_TIMEOUT)


def key_id(secret_key):
    """The id minisign gives the key, from the first line of its .pub."""
    return secret_key.with_suffix(".pub").read_text().split("\n")[0].split()[-1]


def test(e2e):
    old_key = Path(os.environ["ORVIK_E2E_RELEASE_KEY"])
    new_key = old_key.parent.parent / "release-key-next" / "minisign.key"
    scratch = e2e.root / "signing"
    scratch.mkdir()
    stranger = scratch / "stranger.key"
    minisign("-G", "-W", "-p", str(scratch / "stranger.pub"), "-s", str(stranger))

    marker = e2e.root / "installer-started"
    installer = scratch / "Setup.AppImage"
    installer.write_bytes(f"#!/bin/sh\necho \"$0\" >> '{marker}'\n".encode())

    def signature(secret_key):
        minisign("-S", "-s", str(secret_key), "-m", str(installer), "-x", str(scratch / "sig"))
        return (scratch / "sig").read_text()

    e2e.serve("/app/pexa-web", PANEL_PAGE)
    data = base64.b64encode(installer.read_bytes()).decode()
    for signer in (old_key, new_key):
        e2e.reports.clear()
        e2e.serve("/case.json", json.dumps({"filename": "Setup.AppImage", "data": data,
                                            "signatures": [signature(stranger),
                                                           signature(signer)]}),
                  content_type="application/json")
        app = e2e.start("rotating")
        r = e2e.wait_for_report(lambda r: "install" in r, 60)
        path = r["begin"]["ok"]
        assert r["install"] == {"ok": path}, (signer, r)
        assert app.wait_exit(10) == 0, app.stderr_text()
        assert e2e.wait(lambda: marker.exists() and marker.read_text(), 10, "the installer")
        marker.unlink()
        # The stranger's signature came first, was refused and started nothing.
        log = app.stderr_text()
        assert f"install refused: {path}: bad signature: signed by an unknown key " \
               f"(key {key_id(stranger)})" in log, log
        assert f"install accepted: {path}, started, signed by key {key_id(signer)}" in log, log


run(test)
