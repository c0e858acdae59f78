"""The main window as the X server sees it: the default address is requested,
the title's exact bytes, the default icon (the 32x32 artwork, pixel for
pixel), maximised, restored size, minimum size, and closing it ends the
program with status 0."""

import os
import struct
import zlib
from pathlib import Path

from harness import PANEL_HOST, run

TITLE = ("\u0645\u0631\u0648\u0631\u06af\u0631 \u0648 \u062c\u0633\u062a\u200c"
         "\u0648\u062c\u0648\u06cc \u0648\u0628").encode("utf-8")


def png_argb(path):
    """(width, height, [ARGB]) of an 8-bit RGBA PNG whose rows are unfiltered,
    as icons/draw_icons.py writes them."""
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    offset, idat = 8, b""
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 6, 0), (depth, colour, interlace)
        elif kind == b"IDAT":
            idat += body
        offset += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    pixels = []
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        assert row[0] == 0, "a filtered row"
        for x in range(width):
            r, g, b, a = row[1 + 4 * x:5 + 4 * x]
            pixels.append(a << 24 | r << 16 | g << 8 | b)
    return width, height, pixels


def net_wm_icon(app, win):
    out = app._xprop(win, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON")
    assert "=" in out, out
    return [int(v) for v in out.split("=", 1)[1].split(",")]


def test(e2e):
    assert len(TITLE) == 38 and TITLE[22:25] == b"\xe2\x80\x8c"
    e2e.serve("/app/pexa-web", "<!doctype html><title>panel</title>"
              + e2e.report_script("{loaded: location.href, shell: typeof __SHELL__}"))
    app = e2e.start()
    request = e2e.wait_for_request(lambda r: r.path.startswith("/app/"))
    assert (request.scheme, request.port, request.host, request.path) == (
        "https", 443, PANEL_HOST, "/app/pexa-web?standalone=1"), request
    report = e2e.wait_for_report(lambda r: "loaded" in r)
    assert report["loaded"] == f"https://{PANEL_HOST}/app/pexa-web?standalone=1"

    win = app.main_window()
    assert app.title_bytes(win) == TITLE
    # One image: the window's width, height, then its ARGB pixels row by row.
    width, height, pixels = png_argb(Path(os.environ["ORVIK_E2E_SOURCE_DIR"]) / "icons/32x32.png")
    assert (width, height) == (32, 32)
    icon = net_wm_icon(app, win)
    assert icon[:2] == [32, 32] and len(icon) == 2 + 32 * 32, icon[:2]
    assert icon[2:] == pixels, "the window's icon is not the 32x32 artwork"
    e2e.wait(lambda: app.is_maximized(win), 10, "the window to be maximised")
    e2e.wait(lambda: app.geometry(win)[2] > 1280, 10, "the maximised width")

    app.set_maximized(win, False)
    e2e.wait(lambda: app.geometry(win)[2:] == (1280, 800), 10,
             f"the restored size 1280x800 (now {app.geometry(win)[2:]})")
    assert not app.is_maximized(win)

    assert "minimum size: 480 by 360" in app.normal_hints(win), app.normal_hints(win)
    app.resize(win, 200, 100)
    e2e.wait(lambda: app.geometry(win)[2:] != (1280, 800), 10, "the resize")
    width, height = app.geometry(win)[2:]
    assert (width, height) == (480, 360), (width, height)

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
