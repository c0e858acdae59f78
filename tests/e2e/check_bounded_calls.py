"""Every call that waits for a child process in the end-to-end and package
tests names its time-out, so a hung tool fails its test with a traceback
instead of running into ctest's kill. Reads the scripts given (or every .py
next to this one) and lists each unbounded call; exits 1 if there is one."""

import ast
import sys
from pathlib import Path

# Calls that wait for a child: subprocess's helpers and Popen's waits.
WAITING = {"run", "call", "check_call", "check_output", "communicate"}


def unbounded_calls(path):
    tree = ast.parse(Path(path).read_text(), filename=str(path))
    for node in ast.walk(tree):
        if not isinstance(node, ast.Call) or not isinstance(node.func, ast.Attribute):
            continue
        name = node.func.attr
        owner = node.func.value
        is_subprocess = isinstance(owner, ast.Name) and owner.id == "subprocess"
        if not (name in WAITING and (is_subprocess or name == "communicate")):
            continue
        if any(keyword.arg == "timeout" for keyword in node.keywords):
            continue
        if any(keyword.arg is None for keyword in node.keywords):
            continue  # **options: the caller passes its own
        yield node.lineno, ast.unparse(node.func)


def main():
    here = Path(__file__).resolve().parent
    files = [Path(a) for a in sys.argv[1:]] or sorted(here.glob("*.py"))
    found = [(f, line, call) for f in files for line, call in unbounded_calls(f)]
    for f, line, call in found:
        print(f"{f}:{line}: {call}(...) without timeout=", file=sys.stderr)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
