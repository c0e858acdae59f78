"""An accessibility client, as a screen reader is one: through the session
bus and the accessibility bus it finds the top-level window whose name is
argv[1] and reads the headings of the document inside it. Prints one JSON
line: {"window": name, "role": ..., "headings": [text, ...]}, or
{"error": ...} when argv[2] seconds pass first.

Runs under /usr/bin/python3, the interpreter Debian's python3-pyatspi
belongs to."""

import json
import sys
import time

import pyatspi


def descendants(node, depth=0):
    yield node
    if depth > 80:
        return
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from descendants(child, depth + 1)


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name


def find(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is None or window.name != title:
                continue
            headings = [text_of(node).strip() for node in descendants(window)
                        if node.getRole() == pyatspi.ROLE_HEADING]
            if headings:
                return {"window": window.name, "role": window.getRoleName(),
                        "headings": headings}
    return None


def main():
    title, seconds = sys.argv[1], float(sys.argv[2])
    deadline = time.monotonic() + seconds
    last_error = "no window named so, or no heading in it yet"
    while time.monotonic() < deadline:
        try:
            found = find(title)
        except Exception as error:  # the tree changes while it is read
            last_error = f"{type(error).__name__}: {error}"
            found = None
        if found:
            print(json.dumps(found, ensure_ascii=False), flush=True)
            return 0
        time.sleep(0.3)
    print(json.dumps({"error": last_error}), flush=True)
    return 1


if __name__ == "__main__":
    sys.exit(main())
