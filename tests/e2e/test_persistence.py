"""The web view's data directory: created with its parents under XDG_DATA_HOME
(or HOME/.local/share when that is unset), private to the user also when it
existed before, the place where the web view keeps its caches, cookies with an
expiry date in the plain-text file "cookies", and cookies and local storage
found again after a restart."""

import os
import stat
from pathlib import Path

from harness import PANEL_HOST, run

IDENTIFIER = "io.orvik.desktop.pexa-web"

PAGE = """<!doctype html><script>
const before = {cookie: document.cookie, stored: localStorage.getItem('kept')};
document.cookie = 'kept=c1; expires=' + new Date(Date.now() + 864e5).toUTCString() + '; path=/';
localStorage.setItem('kept', 's1');
__SHELL__.invoke('path.cache_dir').then((cacheDir) => {
  before.cacheDir = cacheDir;
  fetch('/report', {method: 'POST', body: JSON.stringify(before)});
});
</script>"""


def run_once(e2e, **start):
    app = e2e.start(**start)
    seen = len(e2e.reports)
    e2e.wait_for_report(lambda r: len(e2e.reports) > seen)
    report = e2e.reports[seen]
    win = app.main_window()
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()
    return report


def check_location(e2e, data_dir, **start):
    assert not data_dir.exists()
    first = run_once(e2e, **start)
    assert first == {"cookie": "", "stored": None, "cacheDir": str(data_dir)}, first
    assert stat.S_IMODE(data_dir.stat().st_mode) == 0o700
    # The cache query names the folder where the engine's caches really are.
    assert any(p.name.startswith("WebKitCache") or p.name == "CacheStorage"
               for p in data_dir.iterdir()), sorted(p.name for p in data_dir.iterdir())
    cookies = (data_dir / "cookies").read_text()
    assert PANEL_HOST in cookies and "kept\tc1" in cookies, cookies
    # A directory left open to others by an older run is made private again.
    os.chmod(data_dir, 0o755)
    second = run_once(e2e, **start)
    assert second == {"cookie": "kept=c1", "stored": "s1", "cacheDir": str(data_dir)}, second
    assert stat.S_IMODE(data_dir.stat().st_mode) == 0o700


def test(e2e):
    e2e.serve("/app/pexa-web", PAGE)
    # Missing parents are created too.
    nested = e2e.root / "fresh" / "share"
    check_location(e2e, nested / IDENTIFIER, env={"XDG_DATA_HOME": str(nested)})
    check_location(e2e, Path(e2e.home) / ".local" / "share" / IDENTIFIER,
                   unset=["XDG_DATA_HOME"])


run(test)
