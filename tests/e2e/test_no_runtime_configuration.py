"""The running program reads no command-line argument and no variable of its
own: ORVIK_PANEL_URL in the environment and arguments, toolkit options among
them, change nothing."""

from harness import PANEL_HOST, run


def test(e2e):
    e2e.serve("/app/pexa-web", "<!doctype html>" + e2e.report_script("{href: location.href}"))
    e2e.serve("/elsewhere", "<!doctype html>" + e2e.report_script("{href: location.href}"))
    expected = f"https://{PANEL_HOST}/app/pexa-web?standalone=1"

    cases = [
        ({"ORVIK_PANEL_URL": "https://other.example.test/elsewhere"}, ()),
        ({"ORVIK_PANEL_URL": ""}, ()),
        ({}, ("https://other.example.test/elsewhere",)),
        # GTK's own options would move the window to another display or make
        # start-up fail; they must not reach the toolkit.
        ({}, ("--display=:99", "--name", "other", "--gtk-debug=all")),
        ({}, ("--help",)),
    ]
    for env, args in cases:
        seen = len(e2e.reports)
        app = e2e.start(env=env, args=args)
        e2e.wait_for_report(lambda r: len(e2e.reports) > seen)
        assert e2e.reports[seen] == {"href": expected}, (env, args, e2e.reports[seen])
        app.close(app.main_window())
        assert app.wait_exit(20) == 0, (env, args, app.stderr_text())
    assert not any(r.host == "other.example.test" for r in e2e.requests), e2e.requests


run(test)
