"""What a packaged program shows when the panel cannot be reached: the shell's
own page, in the language of the user's locale, as a screen reader reads it
through the accessibility bus (X11 only). Persian under fa_IR.UTF-8 shows that
the program found the Persian catalogue where its package put it; English
under C, that it does not show Persian where nobody asked for it."""

import a11y
import harness
from load_failure_page import BUTTON, SENTENCES

LOCALES = [("fa_IR.UTF-8", "fa"), ("C", "en")]


def check(e2e, start):
    """start(env, unset) starts the packaged program with `env` added to its
    environment and the names in `unset` taken out, and answers its App."""
    e2e.set_resolvable(harness.PANEL_HOST, False)
    bus = e2e.session_bus()
    for locale, language in LOCALES:
        app = start({**a11y.env(bus), "LANG": locale}, a11y.UNSET)
        wanted = {SENTENCES[language]["offline"], BUTTON[language]}
        seen = set()

        def shown():
            try:
                seen.clear()
                seen.update(node["text"] for node in a11y.document(e2e, bus, app))
            except RuntimeError:  # the tree changed while it was read
                return False
            return wanted <= seen

        try:
            e2e.wait(shown, 60, f"the shell's page in {language} under LANG={locale}")
        except TimeoutError:
            raise AssertionError(f"LANG={locale}: the page shows {sorted(seen)}, "
                                 f"not {sorted(wanted)}\n{app.stderr_text()}") from None
        app.close(app.main_window())
        assert app.wait_exit(20) == 0, app.stderr_text()
