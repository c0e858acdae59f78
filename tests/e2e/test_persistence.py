"""The web view's data directory: created with its parents under XDG_DATA_HOME
(or HOME/.local/share when that is unset), cookies with an expiry date in the
plain-text file "cookies", and cookies and local storage found again after a
restart."""

from pathlib import Path

from harness import PANEL_HOST, run

IDENTIFIER = "io.orvik.desktop.pexa-web"

PAGE = """<!doctype html><script>
const before = {cookie: document.cookie, stored: localStorage.getItem('kept')};
document.cookie = 'kept=c1; expires=' + new Date(Date.now() + 864e5).toUTCString() + '; path=/';
localStorage.setItem('kept', 's1');
fetch('/report', {method: 'POST', body: JSON.stringify(before)});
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
    assert first == {"cookie": "", "stored": None}, first
    assert data_dir.is_dir()
    cookies = (data_dir / "cookies").read_text()
    assert PANEL_HOST in cookies and "kept\tc1" in cookies, cookies
    second = run_once(e2e, **start)
    assert second == {"cookie": "kept=c1", "stored": "s1"}, second


def test(e2e):
    e2e.serve("/app/pexa-web", PAGE)
    # Missing parents are created too.
    nested = e2e.root / "fresh" / "share"
    check_location(e2e, nested / IDENTIFIER, env={"XDG_DATA_HOME": str(nested)})
    check_location(e2e, Path(e2e.home) / ".local" / "share" / IDENTIFIER,
                   unset=["XDG_DATA_HOME"])


run(test)
