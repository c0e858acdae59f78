"""Fatal start-up failures: the fixed message, ": " and a description on
standard error, then SIGABRT, and no window."""

import signal

from harness import run

IDENTIFIER = "io.orvik.desktop.pexa-web"


def aborts(app):
    status = app.wait_exit(30)
    assert status == -signal.SIGABRT, (status, app.stderr_text())
    return app.stderr_text().splitlines()


def test(e2e):
    e2e.serve("/app/pexa-web", "<!doctype html>")

    lines = aborts(e2e.start(display=False))
    assert any(line.startswith("Failed to initialize gtk backend!: ") for line in lines), lines

    # A display that cannot be reached is the same failure.
    lines = aborts(e2e.start(env={"DISPLAY": ":99"}))
    assert "Failed to initialize gtk backend!: cannot open display :99" in lines, lines

    # The data directory cannot be made when its parent is a regular file.
    blocker = e2e.root / "not-a-directory"
    blocker.write_text("")
    app = e2e.start(env={"XDG_DATA_HOME": str(blocker)})
    lines = aborts(app)
    expected = ("Failed to setup app: error encountered during setup hook: cannot create "
                f"directory {blocker}/{IDENTIFIER}: Not a directory (os error 20)")
    assert expected in lines, lines
    assert not app.windows()
    assert e2e.requests == [], e2e.requests


run(test)
