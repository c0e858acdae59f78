"""A server that takes the connection and never answers: the network library
gives the secure connection up after 10 s, which the engine would answer with
its bare error text; the shell shows its page saying that the server is
taking too long. Once the server answers again, the next timed retry brings
the panel."""

import socket
import threading
import time

from harness import run
from load_failure_page import PANEL_URL, SENTENCES, panel, report_after


def test(e2e):
    e2e.serve("/app/pexa-web", panel())
    e2e.set_network_available(True)
    e2e.stop_server(443)
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 443))
    listener.listen(16)
    held = []

    def take():
        while True:
            try:
                held.append(listener.accept()[0])
            except OSError:  # shut down below
                return
    threading.Thread(target=take, daemon=True).start()

    app = e2e.start("probe")
    started = time.monotonic()
    page = report_after(e2e, 0, lambda r: "shellPage" in r, 60)
    waited = time.monotonic() - started
    assert 5 < waited < 45, waited
    assert page["text"].split("\n\n")[1:] == [SENTENCES["en"]["timed out"],
                                              "Try again\n" + PANEL_URL], page
    assert held, "the program never connected"

    # Shut down first: an accept() still waiting would keep the port taken.
    listener.shutdown(socket.SHUT_RDWR)
    listener.close()
    for connection in held:
        connection.close()
    e2e.start_server(443)
    arrived = report_after(e2e, 0, lambda r: "panel" in r, 15)
    assert arrived["panel"] == PANEL_URL, arrived
    assert app.alive(), app.stderr_text()


run(test)
