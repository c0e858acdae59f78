"""The .deb installed as a user would: in a clean Debian 12 root made by
mmdebstrap (variant apt, the host's own mirrors), `apt install ./<package>`
with recommends on brings the libraries and the programs the shell starts;
the root also gets the Persian locale, as a Persian user's system has it.
Then, in that root, the program of the desktop entry's Exec line starts under
Xvfb: its window stands with the Persian title, the panel's `tts_available`
finds spd-say, `app.version` answers the version the package was built with,
spd-say and xdg-open are on the path, and closing the window ends the program
with status 0. With the panel out of reach it shows the shell's page in
Persian or English after the locale, so it finds the catalogues under /usr.

Environment: ORVIK_DEB, ORVIK_E2E_DIR (the folder of harness.py),
ORVIK_PANEL_URL (the panel address the package was built with),
ORVIK_RELEASE_VERSION (its version), ORVIK_CLEAN_ROOT (where the root is
made; removed afterwards), ORVIK_APT_CACHE (downloaded packages kept between
runs; optional).
"""

import configparser
import os
import shlex
import shutil
import subprocess
import sys
from pathlib import Path
from urllib.parse import urlsplit

sys.path.insert(0, os.environ["ORVIK_E2E_DIR"])
import harness  # noqa: E402
import error_page_languages  # noqa: E402

APP_ID = "io.orvik.desktop.pexa-web"
PANEL_URL = os.environ["ORVIK_PANEL_URL"]
ROOT = Path(os.environ["ORVIK_CLEAN_ROOT"])
DEB = Path(os.environ["ORVIK_DEB"])
VERSION = os.environ["ORVIK_RELEASE_VERSION"]
APT_CACHE = Path(os.environ.get("ORVIK_APT_CACHE") or Path(
    os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "orvik-pexa-web" / "apt-archives")
SOURCES = "/etc/apt/sources.list.d/debian.sources"
# Within the ctest time-out, leaving the harness its own (ORVIK_E2E_TIMEOUT).
MAKE_ROOT_SECONDS = 900
ROOT_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
TITLE = "\u0645\u0631\u0648\u0631\u06af\u0631 \u0648 \u062c\u0633\u062a\u200c\u0648\u062c\u0648\u06cc \u0648\u0628"


def make_root():
    """A fresh bookworm root with the package installed by apt; downloads are
    kept in APT_CACHE, so only the first run fetches them."""
    remove_root()
    APT_CACHE.mkdir(parents=True, exist_ok=True)
    sources = SOURCES if Path(SOURCES).exists() else "/etc/apt/sources.list"
    install = (f"cd /root && DEBIAN_FRONTEND=noninteractive apt install -y "
               f"-o APT::Install-Recommends=true -o APT::Keep-Downloaded-Packages=true "
               f"./{shlex.quote(DEB.name)} locales "
               f"&& echo 'fa_IR.UTF-8 UTF-8' > /etc/locale.gen && locale-gen")
    # In a mount namespace of its own, so that no mount of its hooks (/proc,
    # /dev) can outlive it, whatever way it ends.
    command = [
        "unshare", "--mount", "--propagation", "private", "--fork", "--kill-child",
        "mmdebstrap", "--variant=apt", "--mode=root", "--dpkgopt=force-unsafe-io",
        "--skip=download/empty", "--skip=essential/unlink",
        '--setup-hook=mkdir -p "$1"/var/cache/apt/archives',
        f"--setup-hook=sync-in {APT_CACHE} /var/cache/apt/archives",
        f"--customize-hook=copy-in {DEB} /root",
        f"--customize-hook=chroot \"$1\" sh -c {shlex.quote(install)}",
        f"--customize-hook=sync-out /var/cache/apt/archives {APT_CACHE}",
        "bookworm", str(ROOT), sources,
    ]
    harness.log("making the clean root:", shlex.join(command))
    try:
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, timeout=MAKE_ROOT_SECONDS)
    except subprocess.TimeoutExpired:
        raise SystemExit(f"mmdebstrap took more than {MAKE_ROOT_SECONDS}s") from None
    if result.returncode != 0:
        print(result.stdout[-8000:], file=sys.stderr)
        raise SystemExit(f"mmdebstrap failed with {result.returncode}")


def remove_root():
    # Never through a mount point: that would delete what the host has there.
    mounted = [line.split()[1] for line in Path("/proc/self/mounts").read_text().splitlines()
               if line.split()[1].startswith(f"{ROOT}/")]
    if mounted:
        raise SystemExit(f"file systems are still mounted in {ROOT}: {mounted}")
    if ROOT.exists():
        shutil.rmtree(ROOT)


def desktop_entry():
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(ROOT / f"usr/share/applications/{APP_ID}.desktop", encoding="utf-8")
    return entry["Desktop Entry"]


def exec_argv(entry):
    # Field codes (%U, %f, ...) stand for what a launcher passes; there is none.
    return [word for word in shlex.split(entry["Exec"]) if not word.startswith("%")]


def mount(*args):
    subprocess.run(["mount", *args], check=True, timeout=harness.TOOL_TIMEOUT)


def bind_file(source, target):
    # The root need not have the file (no package of it may bring one).
    target.parent.mkdir(parents=True, exist_ok=True)
    target.touch()
    mount("--bind", source, str(target))


def enter_root():
    """What a desktop session gives the program, bound into the root: the
    kernel file systems, the test's private /tmp (with the X socket and the
    session and accessibility buses, at the addresses the test's side knows
    them by), and the test's hosts and CA bundle."""
    mount("-t", "proc", "proc", str(ROOT / "proc"))
    mount("--rbind", "/dev", str(ROOT / "dev"))
    mount("--rbind", "/sys", str(ROOT / "sys"))
    mount("--rbind", "/tmp", str(ROOT / "tmp"))
    bind_file("/etc/hosts", ROOT / "etc/hosts")
    bind_file(harness.SYSTEM_BUNDLE, ROOT / "etc/ssl/certs/ca-certificates.crt")


def in_root(script):
    return subprocess.run(["chroot", str(ROOT), "/bin/sh", "-c", script],
                          env={"PATH": ROOT_PATH}, stdout=subprocess.PIPE, text=True,
                          timeout=harness.TOOL_TIMEOUT)


def test(e2e):
    entry = desktop_entry()
    enter_root()
    found = in_root("command -v spd-say && command -v xdg-open")
    assert found.returncode == 0 and found.stdout.split() == [
        "/usr/bin/spd-say", "/usr/bin/xdg-open"], found

    panel = urlsplit(PANEL_URL)
    e2e.serve(panel.path, "<!doctype html><title>panel</title>"
              + e2e.report_script("{loaded: location.href}") + e2e.control_script())
    # The harness starts whatever ORVIK_E2E_PROGRAM names; chroot runs the
    # Exec line's program inside the root and keeps its process id.
    os.environ["ORVIK_E2E_PROGRAM"] = shutil.which("chroot")

    def start(env=None, unset=()):
        return e2e.start(args=(str(ROOT), *exec_argv(entry)), unset=unset,
                         env={"PATH": ROOT_PATH, "HOME": "/root",
                              "XDG_DATA_HOME": "/root/.local/share", **(env or {})})

    app = start()
    report = e2e.wait_for_report(lambda r: "loaded" in r, timeout=90)
    assert report["loaded"] == PANEL_URL, report
    assert Path(f"/proc/{app.pid}/exe").resolve() == (ROOT / "usr/bin" / exec_argv(entry)[0]).resolve()

    win = app.main_window()
    assert app.title_bytes(win).decode("utf-8") == TITLE == entry["Name[fa]"]
    assert app.app_id(win) == entry["StartupWMClass"], app.app_id(win)
    assert e2e.call("tts_available") == {"ok": True}, "spd-say is found in the installed root"
    assert e2e.call("app.version") == {"ok": VERSION}

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()

    error_page_languages.check(e2e, start)


if __name__ == "__main__":
    panel = urlsplit(PANEL_URL)
    if panel.scheme != "https" or panel.hostname not in harness.HOSTS:
        print(f"skipped: the package shows {PANEL_URL!r}, which the harness does not serve",
              file=sys.stderr)
        sys.exit(harness.SKIP)
    if os.environ.get(harness.INSIDE_MARK) == "1":
        harness.run(test)
    # Outside the test's namespaces, where the mirror can be reached.
    for tool in ("mmdebstrap", "unshare", "chroot"):
        if shutil.which(tool) is None:
            harness.skip(f"missing {tool}")
    make_root()
    try:
        harness.run(test)
    finally:
        remove_root()
