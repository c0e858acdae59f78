"""Installers signed with the release key, in the real program. The "signed"
build carries the public key of a pair that minisign made in the build tree
(ORVIK_E2E_RELEASE_KEY is its secret key): a missing or bad signature (altered
installer, altered signature, another file's, another key's, a tampered
trusted comment, one of the raw-bytes kind, one made for another file name or
before the build's release, empty, huge, not text at all) is refused, nothing
starts, the file keeps its mode and content and the shell runs on; minisign's
default signature starts the installer (an AppImage from the checked file, a
.deb through xdg-open) and the shell ends. The build without a key ignores
`signature`."""

import json
import os
import stat
import subprocess
import time
from pathlib import Path

from harness import TOOL_TIMEOUT, log, run

# Each case: fetch `source`, stream it as `filename`, then install with `args`.
PANEL_PAGE = """<!doctype html><title>panel</title><script>
(async () => {
  const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));
  const cases = await (await fetch('/cases.json')).json();
  const r = {};
  for (const c of cases) {
    const bytes = new Uint8Array(await (await fetch(c.source)).arrayBuffer());
    r[c.key + 'Begin'] = await settle(__SHELL__.invoke('orvik_update_begin',
        {filename: c.filename, total: bytes.length}));
    await __SHELL__.invoke('orvik_update_chunk', {data: btoa(String.fromCharCode(...bytes))});
    r[c.key] = await settle(__SHELL__.invoke('orvik_update_install', c.args));
  }
  await fetch('/report', {method: 'POST', body: JSON.stringify(r)});
})();
</script>"""


def recording_script(marker):
    return ("#!/bin/sh\n"
            f"for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '{marker}.part'\n"
            f"mv '{marker}.part' '{marker}'\n")


def minisign(*args):
    subprocess.run(["minisign", *args], check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, timeout=TOOL_TIMEOUT)


def sign(secret_key, content, directory, *extra, name="Setup.AppImage"):
    """The .minisig text of `content` as the file `name`, signed with `secret_key`."""
    installer = directory / name
    installer.write_bytes(content)
    signature = directory / (name + ".minisig")
    minisign("-S", "-s", str(secret_key), "-m", str(installer), "-x", str(signature), *extra)
    return signature.read_text()


def flip_in_line(text, line_number, column):
    lines = text.split("\n")
    line = lines[line_number]
    lines[line_number] = line[:column] + ("A" if line[column] != "A" else "B") + line[column + 1:]
    return "\n".join(lines)


def run_cases(e2e, variant, cases, env=None):
    e2e.reports.clear()
    e2e.serve("/cases.json", json.dumps(cases), content_type="application/json")
    app = e2e.start(variant, env=env)
    return app, e2e.wait_for_report(lambda r: cases[-1]["key"] in r, 60)


def test(e2e):
    release_key = Path(os.environ["ORVIK_E2E_RELEASE_KEY"])
    scratch = e2e.root / "signing"
    scratch.mkdir()
    other_key = scratch / "other.key"
    minisign("-G", "-W", "-p", str(scratch / "other.pub"), "-s", str(other_key))

    started = e2e.root / "installer-started"
    installer = recording_script(started).encode()
    flipped = installer.replace(b"#!/bin/sh", b"#!/bin/sh ")
    other_file = recording_script(e2e.root / "other-started").encode()
    e2e.serve("/setup.AppImage", installer, content_type="application/octet-stream")
    e2e.serve("/flipped.AppImage", flipped, content_type="application/octet-stream")
    e2e.serve("/app/pexa-web", PANEL_PAGE)

    good = sign(release_key, installer, scratch, "-t",
                f"timestamp:{int(time.time())}\tfile:Setup.AppImage\trelease 2.0")
    refused = [
        ("missing", "/setup.AppImage", {}, "missing signature"),
        ("null", "/setup.AppImage", {"signature": None}, "missing signature"),
        ("flippedInstaller", "/flipped.AppImage", {"signature": good}, "bad signature"),
        ("flippedSignature", "/setup.AppImage", {"signature": flip_in_line(good, 1, 30)},
         "bad signature"),
        ("otherFile", "/setup.AppImage", {"signature": sign(release_key, other_file, scratch)},
         "bad signature"),
        ("otherKey", "/setup.AppImage", {"signature": sign(other_key, installer, scratch)},
         "bad signature"),
        ("tamperedComment", "/setup.AppImage",
         {"signature": good.replace("release 2.0", "release 9.9")}, "bad signature"),
        ("rawBytes", "/setup.AppImage", {"signature": sign(release_key, installer, scratch, "-l")},
         "bad signature"),
        ("renamed", "/setup.AppImage",
         {"signature": sign(release_key, installer, scratch, name="Setup-1.0.AppImage")},
         "bad signature"),
        ("beforeRelease", "/setup.AppImage",
         {"signature": sign(release_key, installer, scratch, "-t",
                            "timestamp:1000000000\tfile:Setup.AppImage")}, "bad signature"),
        ("empty", "/setup.AppImage", {"signature": ""}, "bad signature"),
        ("huge", "/setup.AppImage",
         {"signature": good.replace("untrusted comment: ", "untrusted comment: " + "x" * (1 << 20))},
         "bad signature"),
        ("persian", "/setup.AppImage", {"signature": "امضا"}, "bad signature"),
        # A lone surrogate cannot become UTF-8: the transport refuses the call.
        ("loneSurrogate", "/setup.AppImage", {"signature": good + "\ud800"},
         "request refused: payload is not JSON"),
        ("number", "/setup.AppImage", {"signature": 5},
         "invalid args `signature` for command `orvik_update_install`: invalid type: integer "
         "`5`, expected a string"),
    ]
    cases = [{"key": key, "source": source, "filename": "Setup.AppImage", "args": args}
             for key, source, args, _ in refused]
    app, r = run_cases(e2e, "signed", cases)
    for key, _, _, expected in refused:
        assert r[key] == {"err": expected}, (key, r[key])
    path = Path(r["missingBegin"]["ok"])
    assert not started.exists() and not (e2e.root / "other-started").exists()
    assert not path.stat().st_mode & 0o111, oct(path.stat().st_mode)
    assert path.read_bytes() == installer  # the last case's download, where it was
    assert app.alive(), app.stderr_text()
    app.kill()

    # Signed as minisign does by default, from the checked file: made
    # executable, started, the shell ends.
    app, r = run_cases(e2e, "signed", [{"key": "signed", "source": "/setup.AppImage",
                                        "filename": "Setup.AppImage",
                                        "args": {"signature": sign(release_key, installer,
                                                                   scratch)}}])
    assert r["signed"] == {"ok": str(path)}, r
    assert stat.S_IMODE(path.stat().st_mode) == 0o755, oct(path.stat().st_mode)
    assert e2e.wait(lambda: started.exists() and started.read_text() == "", 10, "the AppImage")
    assert app.wait_exit(10) == 0, app.stderr_text()
    started.unlink()

    # The default kind, on a .deb opened with the xdg-open on PATH.
    bin_dir = e2e.root / "bin"
    bin_dir.mkdir()
    opened = e2e.root / "xdg-open-called"
    (bin_dir / "xdg-open").write_text(recording_script(opened))
    os.chmod(bin_dir / "xdg-open", 0o755)
    package = b"!<arch>\ndebian-binary   \n"
    e2e.serve("/app-2.0.deb", package, content_type="application/octet-stream")
    app, r = run_cases(e2e, "signed", [
        {"key": "debUnsigned", "source": "/app-2.0.deb", "filename": "app-2.0.deb", "args": {}},
        {"key": "deb", "source": "/app-2.0.deb", "filename": "app-2.0.deb",
         "args": {"signature": sign(release_key, package, scratch, name="app-2.0.deb")}}],
        env={"PATH": f"{bin_dir}:/usr/bin:/bin"})
    assert r["debUnsigned"] == {"err": "missing signature"}, r
    assert r["deb"] == {"ok": r["debBegin"]["ok"]}, r
    assert e2e.wait(lambda: opened.exists() and opened.read_text(), 10,
                    "xdg-open") == r["deb"]["ok"] + "\n"
    assert app.wait_exit(10) == 0, app.stderr_text()

    # Without a key the signature is ignored, whatever it holds.
    app, r = run_cases(e2e, "", [{"key": "unchecked", "source": "/flipped.AppImage",
                                  "filename": "Setup.AppImage", "args": {"signature": 5}}])
    assert r["unchecked"] == {"ok": str(path)}, r
    assert e2e.wait(lambda: started.exists(), 10, "the unchecked AppImage")
    assert app.wait_exit(10) == 0, app.stderr_text()
    log("refused", len(refused), "signatures; started an AppImage, a package and the unchecked "
        "build")


run(test)
