"""Downloads that the panel starts land in the user's download folder under
their own name, never over another file (report.csv, report (1).csv, ...),
and never half: a download whose connection breaks leaves no file. A notice
over the bottom of the page shows each one, in the user's language (English,
or Persian right to left), its "Open" starts the desktop's application for
the file with the file's path, and "Show in folder" asks the file manager to
show it (or opens the folder where no file manager answers)."""

import a11y
import fake_services
from harness import LINK_POSITIONS_SCRIPT, run

MAGENTA = (255, 0, 255)
REPORT = b"month,total\n2025-01,42\n" * 50
PAGE = (
    "<!doctype html><title>panel</title><style>"
    "html,body{margin:0;height:100%;background:#f0f} a{display:block;height:60px;font-size:30px}"
    "</style>"
    '<a id="csv" href="/report.csv">report</a>'
    '<a id="broken" href="/broken.bin">broken</a>'
    '<a id="blob" download="notes.txt">notes</a>'
    '<a id="data" download="hello.txt" href="data:text/plain,hello%20there">hello</a>'
    '<a id="stalled" href="/stalled.bin">stalled</a>'
    "<script>"
    "document.getElementById('blob').href = URL.createObjectURL(new Blob(['my notes']));"
    + LINK_POSITIONS_SCRIPT +
    "</script>")


def bottom_is_plain(app, win):
    """True while the bottom band of the window is all page (magenta)."""
    rows = app.pixels(win)
    band = rows[-120:]
    return all(pixel == MAGENTA for row in band for pixel in row[::7])


def names(e2e, bus, app, role):
    return [w["name"] for w in a11y.widgets(e2e, bus, app) if w["role"] == role]


def start(e2e, bus, lang):
    app = e2e.start(env={**a11y.env(bus), "LANG": lang}, unset=a11y.UNSET)
    rects = e2e.wait_for_report(lambda r: "rects" in r)["rects"]
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    e2e.reports.clear()
    return app, win, rects


def test(e2e):
    downloads = e2e.home / "Downloads"
    (e2e.home / ".config").mkdir(exist_ok=True)
    (e2e.home / ".config/user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
    opener = e2e.desktop_handler("fake-open", ["text/csv"])
    folders = e2e.desktop_handler("fake-folders", ["inode/directory"])
    e2e.serve("/app/pexa-web", PAGE)
    e2e.serve("/report.csv", REPORT, "text/csv",
              headers={"Content-Disposition": 'attachment; filename="report.csv"'})
    e2e.serve("/broken.bin", b"x" * 200_000, "application/octet-stream",
              headers={"Content-Disposition": 'attachment; filename="broken.bin"'},
              cut_after=50_000)
    e2e.serve("/stalled.bin", b"y" * 200_000, "application/octet-stream",
              headers={"Content-Disposition": 'attachment; filename="stalled.bin"'},
              cut_after=50_000, stall=True)
    bus = e2e.session_bus()

    app, win, rects = start(e2e, bus, "C.UTF-8")
    e2e.wait(lambda: bottom_is_plain(app, win), 10, "the page to fill the window")

    app.click(win, *rects["csv"])
    first = downloads / "report.csv"
    e2e.wait(first.exists, 20, "report.csv")
    assert first.read_bytes() == REPORT
    e2e.wait(lambda: not bottom_is_plain(app, win), 10, "the notice over the page")
    e2e.wait(lambda: {"Open", "Show in folder"} <= set(names(e2e, bus, app, "push button")),
             20, "the notice's buttons")
    assert "report.csv" in names(e2e, bus, app, "label")
    assert a11y.press(e2e, bus, app, "Open")
    e2e.wait(opener.calls, 20, "the file's application")
    assert opener.calls() == [[str(first)]], opener.calls()

    # "Show in folder": the file manager over the bus shows the file; with
    # none on the bus, the folder opens in its default application.
    assert a11y.press(e2e, bus, app, "Show in folder")
    e2e.wait(folders.calls, 20, "the folder's application")
    assert folders.calls()[0][0] in (str(downloads), downloads.as_uri()), folders.calls()
    file_manager = fake_services.start_service(e2e, bus, "file-manager")
    assert a11y.press(e2e, bus, app, "Show in folder")
    e2e.wait(file_manager, 20, "the file manager")
    assert file_manager() == [{"method": "ShowItems", "args": [[first.as_uri()], ""]}], \
        file_manager()
    assert len(folders.calls()) == 1

    app.click(win, *rects["csv"])
    second = downloads / "report (1).csv"
    e2e.wait(second.exists, 20, "report (1).csv")
    assert second.read_bytes() == REPORT and first.read_bytes() == REPORT

    app.click(win, *rects["broken"])
    e2e.wait(lambda: "The connection broke before the file was complete."
             in names(e2e, bus, app, "label"), 30, "the failure in the notice")
    app.click(win, *rects["blob"])
    e2e.wait((downloads / "notes.txt").exists, 20, "notes.txt")
    assert (downloads / "notes.txt").read_bytes() == b"my notes"
    app.click(win, *rects["data"])
    e2e.wait((downloads / "hello.txt").exists, 20, "hello.txt")
    assert (downloads / "hello.txt").read_bytes() == b"hello there"

    # While it runs, the download is a temporary file beside its target;
    # cancelled, it leaves nothing.
    app.click(win, *rects["stalled"])
    e2e.wait(lambda: [p for p in downloads.iterdir() if p.name.startswith("stalled.bin.")
                      and p.stat().st_size > 0], 20, "the temporary file being written")
    assert not (downloads / "stalled.bin").exists()
    assert a11y.press(e2e, bus, app, "Cancel")
    e2e.wait(lambda: "The download was cancelled." in names(e2e, bus, app, "label"), 20,
             "the cancellation in the notice")
    # The engine's network process lets go of its part of the file a moment
    # after the cancellation is reported; then nothing of it may be left.
    kept = ["hello.txt", "notes.txt", "report (1).csv", "report.csv"]
    e2e.wait(lambda: sorted(p.name for p in downloads.iterdir()) == kept, 10,
             "nothing of the cancelled download to be left")

    # Dismissed notices go; the page is whole again.
    while a11y.press(e2e, bus, app, "Dismiss"):
        pass
    e2e.wait(lambda: bottom_is_plain(app, win), 10, "the notices to go")

    # A download still running when the window closes (the user answering
    # Quit) leaves nothing either.
    app.click(win, *rects["stalled"])
    e2e.wait(lambda: [p for p in downloads.iterdir() if p.name.startswith("stalled.bin.")
                      and p.stat().st_size > 0], 20, "the temporary file being written")
    app.close(win)
    e2e.wait(lambda: a11y.press(e2e, bus, app, "Quit", within="alert"), 20, "the question")
    assert app.wait_exit(20) == 0, app.stderr_text()
    assert sorted(p.name for p in downloads.iterdir()) == [
        "hello.txt", "notes.txt", "report (1).csv", "report.csv"], list(downloads.iterdir())

    # In Persian the notice speaks Persian and runs right to left: its
    # buttons stand left of the file name.
    app, win, rects = start(e2e, bus, "fa_IR.UTF-8")
    app.click(win, *rects["csv"])
    e2e.wait((downloads / "report (2).csv").exists, 20, "report (2).csv")

    def persian_notice():
        found = {w["name"]: w for w in a11y.widgets(e2e, bus, app)}
        return found if "\u0628\u0627\u0632 \u06a9\u0631\u062f\u0646" in found else None
    found = e2e.wait(persian_notice, 20, "the Persian notice")
    assert "Open" not in found and "\u0646\u0645\u0627\u06cc\u0634 \u062f\u0631 \u067e\u0648\u0634\u0647" in found
    assert found["\u0628\u0627\u0632 \u06a9\u0631\u062f\u0646"]["x"] < found["report (2).csv"]["x"], found
    # Left alone, the notice goes by itself.
    e2e.wait(lambda: bottom_is_plain(app, win), 60, "the notice to go by itself")
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
