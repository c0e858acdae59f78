"""What the load-failure tests share: how the shell's own page looks in
pixels, its texts in both languages, and a panel page that reports itself.

The page's colours (pages/load_failed.css): a light or dark background after
the desktop's theme, and one button in the accent colour, the only thing of
that colour on the page."""

import harness

PANEL_URL = f"https://{harness.PANEL_HOST}/app/pexa-web?standalone=1"
ACCENT = (0x35, 0x84, 0xE4)
LIGHT_BACKGROUND = (0xF6, 0xF5, 0xF4)
DARK_BACKGROUND = (0x24, 0x24, 0x24)

# The product's title: the window title.
TITLE = "\u0645\u0631\u0648\u0631\u06af\u0631 \u0648 \u062c\u0633\u062a\u200c\u0648\u062c\u0648\u06cc \u0648\u0628"
SENTENCES = {
    "en": {
        "offline": "This computer is not connected to a network.",
        "unreachable": "The server cannot be reached.",
        "timed out": "The server is taking too long to answer.",
        "untrusted": "The secure connection failed: the certificate is not trusted.",
        "expired": "The secure connection failed: the certificate has expired.",
    },
    "fa": {
        "offline": "\u0627\u06cc\u0646 \u0631\u0627\u06cc\u0627\u0646\u0647 \u0628\u0647 \u0647\u06cc\u0686 "
                   "\u0634\u0628\u06a9\u0647\u200c\u0627\u06cc \u0648\u0635\u0644 \u0646\u06cc\u0633\u062a.",
    },
}
BUTTON = {"en": "Try again", "fa": "\u062a\u0644\u0627\u0634 \u062f\u0648\u0628\u0627\u0631\u0647"}

# The panel: reports where it is, what __SHELL__ answers it, and the session
# it finds (a cookie with an expiry date and local storage, set on its first
# visit). With `watch`, it reloads itself as soon as its server stops
# answering, as a panel that keeps in touch with its server would.
PANEL = """<!doctype html><title>panel</title><p>panel</p><script>
(async () => {
  if (!localStorage.visit) {
    localStorage.visit = 'kept';
    document.cookie = 'session=kept; max-age=86400; path=/; secure';
  }
  let name;
  try { name = {ok: await __SHELL__.invoke('app.name')}; } catch (e) { name = {err: String(e)}; }
  await fetch('/report', {method: 'POST', body: JSON.stringify(
      {panel: location.href, name, cookie: document.cookie, storage: localStorage.visit})});
  if (%(watch)s) {
    setInterval(() => fetch('/ping', {cache: 'no-store'}).catch(() => location.reload()), 300);
  }
})();
</script>"""


def panel(watch=False):
    return PANEL % {"watch": "true" if watch else "false"}


def report_after(e2e, seen, pred, timeout=30):
    """The first report, from the `seen`-th on, for which pred holds."""
    return e2e.wait(lambda: next((r for r in e2e.reports[seen:] if pred(r)), None), timeout,
                    "a report")


# Every STEP-th pixel of every STEP-th row: a button is far larger than that,
# and reading all 1.5 million pixels in Python takes seconds.
STEP = 3


def _near(pixel, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def share(rows, colour, tolerance=6):
    """The fraction of the (sampled) pixels within `tolerance` of `colour`."""
    sampled = [pixel for row in rows[::STEP] for pixel in row[::STEP]]
    matched = sum(1 for pixel in sampled if _near(pixel, colour, tolerance))
    return matched / len(sampled) if sampled else 0.0


def colour_box(rows, colour, tolerance=6):
    """(left, top, right, bottom) around the (sampled) pixels of `colour`, or None."""
    xs, ys = [], []
    for y in range(0, len(rows), STEP):
        for x in range(0, len(rows[y]), STEP):
            if _near(rows[y][x], colour, tolerance):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def looks_like_the_page(rows, background):
    """The page is shown: mostly its background, and one button of the accent
    colour, of a button's size, in the middle third of the window."""
    box = colour_box(rows, ACCENT)
    if share(rows, background) < 0.9 or box is None:
        return False
    width, height = len(rows[0]), len(rows)
    left, top, right, bottom = box
    centre_x, centre_y = (left + right) / 2, (top + bottom) / 2
    return (40 <= right - left <= 400 and 15 <= bottom - top <= 100
            and width / 3 < centre_x < 2 * width / 3 and height / 3 < centre_y < 2 * height / 3)


def click_try_again(app, win):
    """Clicks the middle of the accent-coloured button, found in the pixels."""
    box = wait_for_button(app, win)
    left, top, right, bottom = box
    app.click(win, (left + right) // 2, (top + bottom) // 2)


def wait_for_button(app, win, timeout=30):
    """The button's box, once the page shows it."""
    return harness.wait(lambda: colour_box(app.pixels(win), ACCENT), timeout, "the Try again button")
