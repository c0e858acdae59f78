"""Spelling: a word typed into a text field that is misspelt in English or
in Persian is offered its corrections in the field's context menu, whatever
the user's locale (Debian's hunspell-en-us and myspell-fa dictionaries). The
dictionaries load when a field first takes focus, here the English one,
while the user is already typing into it."""

import a11y
from harness import run

PAGE = (
    "<!doctype html><title>panel</title><style>"
    ".field{display:block;font-size:40px;width:300px;height:70px;margin:10px;border:1px solid}"
    "</style><input class=field id=en>"
    "<textarea class=field id=fa dir=rtl></textarea>"
    "<script>"
    "const rects = {};"
    "for (const t of document.querySelectorAll('.field')) {"
    "  const r = t.getBoundingClientRect();"
    "  rects[t.id] = [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; }"
    "function report(what) { fetch('/report', {method: 'POST', headers: {'Content-Type': "
    "'application/json'}, body: JSON.stringify(what)}); }"
    "report({rects});"
    "for (const t of document.querySelectorAll('.field'))"
    "  t.addEventListener('input', () => report({field: t.id, value: t.value}));"
    "</script>")

# field → what is typed into it, and what a correction the menu offers is
WORDS = {
    "en": ("helo", lambda guess: guess == "hello"),
    # "book" misspelt with pe for be; Debian 12's dictionary offers "writing".
    "fa": ("\u06a9\u062a\u0627\u067e",
           lambda guess: guess in ("\u06a9\u062a\u0627\u0628", "\u06a9\u062a\u0627\u0628\u062a")),
}


def test(e2e):
    e2e.serve("/app/pexa-web", PAGE)
    bus = e2e.session_bus()
    for lang in ("fa_IR.UTF-8", "C.UTF-8"):
        app = e2e.start(env={**a11y.env(bus), "LANG": lang}, unset=a11y.UNSET)
        win = app.main_window()
        rects = e2e.wait_for_report(lambda r: "rects" in r)["rects"]
        e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
        rects = e2e.wait_for_report(lambda r: "rects" in r)["rects"]
        for field, (typed, is_correction) in WORDS.items():
            x, y = rects[field]
            # xdotool now and then loses a key of another script while it
            # remaps the keyboard for it: typed again until the field has it.
            held = []
            for _ in range(4):
                e2e.reports.clear()
                app.click(win, x, y)
                app.key(win, "ctrl+a", "BackSpace")
                app.type(win, typed)
                try:
                    e2e.wait_for_report(lambda r: r == {"field": field, "value": typed}, 10)
                    break
                except TimeoutError:
                    held.append(next((r["value"] for r in reversed(e2e.reports)
                                      if r.get("field") == field), None))
            else:
                raise AssertionError(f"the {field} field never held '{typed}' ({lang}): {held}")
            app.click(win, x, y, button=3)

            def offered():
                items = [w["name"] for w in a11y.widgets(e2e, bus, app)
                         if w["role"] == "menu item"]
                return any(is_correction(item) for item in items)
            e2e.wait(offered, 20, f"a correction offered for '{typed}' ({lang})")
            app.key(win, "Escape")
        app.close(win)
        assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
