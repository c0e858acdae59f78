"""The example update page (examples/update-page), served as it is, in the
real program and used as a person would: a click on its button streams the
installer in chunks, the bar and the text following the progress events,
then the installer starts and the shell ends. The build without a release
key installs although the server has no signature; the signed build refuses
a missing and then a bad signature, each shown on the page with nothing
started and the button offered again, and installs once the right
signature is served."""

import os
import random
import stat
import subprocess
from pathlib import Path

from harness import TOOL_TIMEOUT, log, run

EXAMPLE = Path(os.environ["ORVIK_E2E_SOURCE_DIR"]) / "examples" / "update-page"
# Where the example's INSTALLER_URL leads from the panel address /app/pexa-web.
INSTALLER_PATH = "/app/downloads/orvik-pexa-web-2.0.AppImage"
INSTALLED = Path("/tmp/orvik-update/orvik-pexa-web-2.0.AppImage")
STARTED_TEXT = "The installer has started. The application closes now."
FAILED_TEXT = "The update failed: "

# Added after the example's own script: reports, numbered (reports may
# arrive out of order), what the page shows each time it changes, with the
# button's middle and the page's size, so that a click lands on the button
# once the window has its final size.
OBSERVER = """<script>
(() => {
  const status = document.getElementById('status');
  const progress = document.getElementById('progress');
  const button = document.getElementById('update');
  let seq = 0;
  const report = () => {
    const box = button.getBoundingClientRect();
    fetch('/report', {method: 'POST', body: JSON.stringify({
      seq: seq++, status: status.textContent, ready: !button.disabled,
      progress: progress.hasAttribute('value') ? progress.value : null,
      button: [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)],
      size: [innerWidth, innerHeight]})});
  };
  report();
  addEventListener('resize', report);
  new MutationObserver(report).observe(document.body,
      {subtree: true, childList: true, characterData: true, attributes: true});
})();
</script>"""


def installer_bytes(marker):
    """A shell script that records that it ran, padded with comment lines to
    a little over 3 MiB, so that it travels in several chunks."""
    script = (f"#!/bin/sh\n: > '{marker}.part'\nmv '{marker}.part' '{marker}'\nexit 0\n").encode()
    padding = random.Random(3).randbytes(1_600_000).hex()
    lines = "".join(f"# {padding[at:at + 120]}\n" for at in range(0, len(padding), 120))
    return script + lines.encode()


def signature(content, scratch):
    """The .minisig text of `content`, signed with the signed build's key
    under the installer's name, as a release is signed."""
    target = scratch / INSTALLER_PATH.rsplit("/", 1)[1]
    target.write_bytes(content)
    subprocess.run(["minisign", "-S", "-s", os.environ["ORVIK_E2E_RELEASE_KEY"], "-m",
                    str(target)], check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, timeout=TOOL_TIMEOUT)
    return target.with_name(target.name + ".minisig").read_text()


def open_page(e2e, variant):
    e2e.reports.clear()
    app = e2e.start(variant)
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    _, _, width, height = app.geometry(win)
    e2e.wait_for_report(lambda r: r["size"] == [width, height], 30)
    return app, win


def press_update(e2e, app, win):
    """Clicks the button where the page last showed it and answers what the
    page showed from then until the attempt ended, in order."""
    latest = max(e2e.reports, key=lambda r: r["seq"])
    assert latest["ready"], latest
    app.click(win, *latest["button"])
    end = e2e.wait_for_report(lambda r: r["seq"] > latest["seq"] and (
        r["status"] == STARTED_TEXT or (r["status"].startswith(FAILED_TEXT) and r["ready"])), 60)

    def shown():
        between = {r["seq"]: r for r in e2e.reports if latest["seq"] < r["seq"] <= end["seq"]}
        return len(between) == end["seq"] - latest["seq"] and [between[n] for n in sorted(between)]
    # The reports before the last one may still be on their way.
    return e2e.wait(shown, 10, "every report of the attempt")


def check_progress(shown):
    """The bar and the text follow the progress events: whole percents that
    only grow, over several chunks, up to 100 before the installer starts."""
    percents = []
    for snapshot in shown:
        text = snapshot["status"]
        if text.startswith("Downloading… ") and text.endswith(" %"):
            percent = int(text[len("Downloading… "):-2])
            assert snapshot["progress"] == percent, snapshot
            percents.append(percent)
    assert percents == sorted(percents) and percents[-1] == 100, percents
    assert len(set(percents)) >= 3, percents
    statuses = [s["status"] for s in shown]
    assert statuses.index("Starting the installer…") > statuses.index("Downloading… 100 %"), \
        statuses


def check_installed(e2e, app, shown, installer, started):
    """The attempt ended with the installer started from the bytes served,
    and the shell ended."""
    assert shown[-1]["status"] == STARTED_TEXT, shown[-1]
    check_progress(shown)
    assert e2e.wait(lambda: started.exists(), 10, "the installer to start")
    assert app.wait_exit(10) == 0, app.stderr_text()
    assert INSTALLED.read_bytes() == installer


def test_unsigned_build(e2e, installer, started):
    """No key, no signature on the server: the page installs all the same."""
    app, win = open_page(e2e, "")
    check_installed(e2e, app, press_update(e2e, app, win), installer, started)
    assert stat.S_IMODE(INSTALLED.stat().st_mode) == 0o755, oct(INSTALLED.stat().st_mode)
    asked = [r.path for r in e2e.requests if r.path.startswith(INSTALLER_PATH)]
    assert asked == [INSTALLER_PATH + ".minisig", INSTALLER_PATH], asked


def test_signed_build(e2e, installer, started, scratch):
    """A missing, then a bad signature is refused and said on the page; the
    right one installs."""
    app, win = open_page(e2e, "signed")
    shown = press_update(e2e, app, win)
    assert shown[-1]["status"] == FAILED_TEXT + "missing signature", shown[-1]
    check_progress(shown)
    assert INSTALLED.read_bytes() == installer  # downloaded whole, not started
    assert not INSTALLED.stat().st_mode & 0o111, oct(INSTALLED.stat().st_mode)

    e2e.serve(INSTALLER_PATH + ".minisig", signature(installer[:-1] + b"\n\n", scratch),
              content_type="text/plain")
    shown = press_update(e2e, app, win)
    assert shown[-1]["status"] == FAILED_TEXT + "bad signature", shown[-1]
    assert not started.exists() and app.alive(), app.stderr_text()

    e2e.serve(INSTALLER_PATH + ".minisig", signature(installer, scratch),
              content_type="text/plain")
    check_installed(e2e, app, press_update(e2e, app, win), installer, started)


def test(e2e):
    started = e2e.root / "installer-started"
    installer = installer_bytes(started)
    scratch = e2e.root / "signing"
    scratch.mkdir()
    page = (EXAMPLE / "index.html").read_text()
    assert page.count("</body>") == 1
    e2e.serve("/app/pexa-web", page.replace("</body>", OBSERVER + "</body>"))
    e2e.serve("/app/update.js", (EXAMPLE / "update.js").read_bytes(),
              content_type="text/javascript; charset=utf-8")
    e2e.serve(INSTALLER_PATH, installer, content_type="application/octet-stream")

    test_unsigned_build(e2e, installer, started)
    started.unlink()
    INSTALLED.unlink()  # a new begin would truncate it but keep its mode
    test_signed_build(e2e, installer, started, scratch)
    log("installed from the example page with both builds; refused two signatures")


run(test)
