"""What the build's panel address gives: remote pages for addresses that begin
with "http", the blank embedded page for everything else, and a start-up abort
for an "http" address that does not parse."""

import signal
import time

from harness import PANEL_HOST, run

COLOURED = ("<!doctype html><body style='background: rgb(200, 30, 30)'>"
            "<script>fetch('/report', {method: 'POST', body: JSON.stringify("
            "{href: location.href})});</script>")


def blank(rows):
    """True when every sampled pixel of the page area is white."""
    height = len(rows)
    width = len(rows[0])
    samples = [rows[y][x] for y in range(height // 8, height, height // 8)
               for x in range(width // 8, width, width // 8)]
    return all(pixel == (255, 255, 255) for pixel in samples)


def embedded_page(e2e, variant):
    app = e2e.start(variant)
    win = app.main_window()
    # Painted and settled: the page area stays white.
    e2e.wait(lambda: blank(app.pixels(win)), 20, f"a blank page in variant {variant!r}")
    time.sleep(1)
    assert blank(app.pixels(win)), variant
    assert app.alive()
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


def test(e2e):
    for path in ("/", "/app/pexa-web", "/x"):
        e2e.serve(path, COLOURED)

    for variant in ("embedded", "ftp", "capitals"):
        embedded_page(e2e, variant)
    assert e2e.requests == [], e2e.requests

    # The URL Standard serialises a host with no path with the path "/".
    app = e2e.start("http-no-path")
    request = e2e.wait_for_request()
    assert (request.scheme, request.port, request.host, request.path) == (
        "http", 80, PANEL_HOST, "/"), request
    assert e2e.wait_for_report()["href"] == f"http://{PANEL_HOST}/"
    app.close(app.main_window())
    assert app.wait_exit(20) == 0

    for variant, reason in (("http", "relative URL without a base"), ("https-colon", "empty host")):
        app = e2e.start(variant)
        status = app.wait_exit(30)
        assert status == -signal.SIGABRT, (variant, status, app.stderr_text())
        lines = app.stderr_text().splitlines()
        assert f"invalid ORVIK_PANEL_URL: {reason}" in lines, lines
        assert not app.windows()


run(test)
