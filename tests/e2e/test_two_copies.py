"""A second start is a second, independent application: its own process and
window; closing one leaves the other running."""

from harness import run


def test(e2e):
    e2e.serve("/app/pexa-web", "<!doctype html>")
    first = e2e.start()
    first_window = first.main_window()
    second = e2e.start()
    second_window = second.main_window()
    assert first_window != second_window
    assert first.alive() and second.alive()

    first.close(first_window)
    assert first.wait_exit(20) == 0, first.stderr_text()
    assert second.alive()
    assert second.windows() == [second_window]
    second.close(second_window)
    assert second.wait_exit(20) == 0, second.stderr_text()


run(test)
