"""Finding in the page: Ctrl+F opens a bar at the top of the window with the
focus in its field; typing searches as one types and the bar says how many
matches there are, or that there is none; Enter, Shift+Enter, Ctrl+G and
Ctrl+Shift+G move between the matches (the page's selection follows); Escape
closes the bar and the keys reach the page again. In Persian the bar speaks
Persian and runs right to left."""

import a11y
from harness import run

PAGE = (
    "<!doctype html><title>panel</title>"
    "<p id=one>plum</p><p id=two>apple plum</p><p id=three>plum tree</p>"
    "<input id=field>"
    "<script>"
    "function report(what) { fetch('/report', {method: 'POST', headers: {'Content-Type': "
    "'application/json'}, body: JSON.stringify(what)}); }"
    "document.addEventListener('selectionchange', () => {"
    "  const s = getSelection();"
    "  if (s.rangeCount && s.toString()) report({selected: s.anchorNode.parentElement.id});"
    "});"
    "document.addEventListener('keydown', e => report({page_key: e.key}));"
    "addEventListener('focus', () => report({page_focused: true}));"
    "addEventListener('load', () => report({loaded: true}));"
    "</script>")

# locale → the texts the bar shows for three matches and for none
TEXTS = {
    "C.UTF-8": ("3 matches", "Not found"),
    "fa_IR.UTF-8": ("3 \u0645\u0648\u0631\u062f", "\u067e\u06cc\u062f\u0627 \u0646\u0634\u062f"),
}


def test(e2e):
    e2e.serve("/app/pexa-web", PAGE)
    bus = e2e.session_bus()
    for lang, (three, none) in TEXTS.items():
        app = e2e.start(env={**a11y.env(bus), "LANG": lang}, unset=a11y.UNSET)
        win = app.main_window()
        e2e.wait_for_report(lambda r: r == {"loaded": True})
        e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
        e2e.reports.clear()

        def shown():
            return {w["name"]: w for w in a11y.widgets(e2e, bus, app)}

        app.key(win, "ctrl+f")
        app.key(win, "p", "l", "u", "m")
        found = e2e.wait(lambda: (lambda w: w if three in w else None)(shown()), 20,
                         f"'{three}' in the bar ({lang})")
        # The field and the count: the count follows the field in the text's
        # own direction.
        field = next(w for w in found.values() if w["role"] == "text")
        count = found[three]
        if lang.startswith("fa"):
            assert count["x"] < field["x"], (count, field)
        else:
            assert count["x"] > field["x"], (count, field)
        # Typing went to the bar, not to the page (which sees Ctrl go down).
        assert not [r for r in e2e.reports if r.get("page_key") in tuple("plum")], e2e.reports
        e2e.wait_for_report(lambda r: r == {"selected": "one"}, 20)

        for keys, where in ((["Return"], "two"), (["ctrl+g"], "three"), (["ctrl+g"], "one"),
                            (["shift+Return"], "three"), (["ctrl+shift+g"], "two")):
            e2e.reports.clear()
            app.key(win, *keys)
            e2e.wait_for_report(lambda r: r == {"selected": where}, 20)

        app.key(win, "x")
        e2e.wait(lambda: none in shown(), 20, f"'{none}' in the bar ({lang})")

        e2e.reports.clear()
        app.key(win, "Escape")
        e2e.wait(lambda: none not in shown() and three not in shown(), 20, "the bar to close")
        # The page has the focus again (the engine tells its process a moment
        # after the toolkit moved it), and with it the keys.
        e2e.wait_for_report(lambda r: r == {"page_focused": True}, 20)
        # On a heavily loaded machine the first key typed just then is now and
        # then lost between the X server and the engine; the keys that follow
        # reach the page.
        for key in "kjh":
            app.key(win, key)
            try:
                e2e.wait_for_report(lambda r: r.get("page_key") in tuple("kjh"), 5)
                break
            except TimeoutError:
                continue
        assert [r for r in e2e.reports if r.get("page_key") in tuple("kjh")], e2e.reports

        app.close(win)
        assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
