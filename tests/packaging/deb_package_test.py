"""Checks the built .deb and tar.gz: control fields, control members, the file
list with owners and modes, the icons and the desktop entry as a user gets them,
and the release they state (version, maintainer, date).

Environment: ORVIK_DEB, ORVIK_TGZ (the packages), ORVIK_ICON_DIR (the source
icons they were built from), ORVIK_RELEASE_PACKAGE_VERSION,
ORVIK_RELEASE_MAINTAINER and ORVIK_RELEASE_EPOCH (the release they were built
as: its version as packages write it, its maintainer, its SOURCE_DATE_EPOCH).
"""

import configparser
import datetime
import gzip
import os
import re
import subprocess
import tarfile
import tempfile
import unittest
from pathlib import Path

APP_ID = "io.orvik.desktop.pexa-web"
PERSIAN_TITLE = "مرورگر و جست\u200cوجوی وب"

DEB = Path(os.environ.get("ORVIK_DEB", ""))
TGZ = Path(os.environ.get("ORVIK_TGZ", ""))
ICON_DIR = Path(os.environ.get("ORVIK_ICON_DIR", ""))
PACKAGE_VERSION = os.environ.get("ORVIK_RELEASE_PACKAGE_VERSION", "")
MAINTAINER = os.environ.get("ORVIK_RELEASE_MAINTAINER", "")
RELEASED = datetime.datetime.fromtimestamp(int(os.environ.get("ORVIK_RELEASE_EPOCH", "0")),
                                           datetime.timezone.utc)

FIXED_FILES = {
    "usr/bin/orvik-pexa-web",
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    "usr/share/doc/orvik-pexa-web/copyright",
    "usr/share/doc/orvik-pexa-web/changelog.gz",
    "usr/share/locale/fa/LC_MESSAGES/orvik-pexa-web.mo",
}
HICOLOR_ICON = re.compile(r"usr/share/icons/hicolor/(\d+)x(\d+)/apps/" + re.escape(APP_ID) + r"\.png")


def run(*args: str) -> str:
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=60).stdout


def png_size(data: bytes) -> tuple[int, int]:
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG image")
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def control_fields() -> dict[str, str]:
    fields: dict[str, str] = {}
    key = None
    for line in run("dpkg-deb", "-f", str(DEB)).splitlines():
        if not line.strip():
            continue
        if line.startswith(" ") and key:
            fields[key] += "\n" + line[1:]
        else:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def depends_names(depends: str) -> list[str]:
    # "libc6 (>= 2.34), libgtk-3-0 (>= 3.0.0)" -> ["libc6", "libgtk-3-0"]
    return [re.split(r"[\s(:]", item.strip(), maxsplit=1)[0] for item in depends.split(",")]


class ExtractedDeb(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="orvik-deb-")
        cls.root = Path(cls.tmp.name)
        run("dpkg-deb", "-x", str(DEB), str(cls.root))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()


class ControlTest(ExtractedDeb):
    def test_fields(self):
        fields = control_fields()
        self.assertEqual(
            set(fields),
            {"Package", "Version", "Architecture", "Maintainer", "Installed-Size",
             "Depends", "Recommends", "Section", "Priority", "Description"},
            "no Pre-Depends, Suggests, Conflicts, Provides or other relations")
        # The programs the shell starts, not libraries: wanted, but removable.
        self.assertEqual(fields["Recommends"],
                         "speech-dispatcher, xdg-utils, hunspell-en-us, myspell-fa")
        arch = run("dpkg", "--print-architecture").strip()
        for key, want in [("Package", "orvik-pexa-web"), ("Version", PACKAGE_VERSION),
                          ("Architecture", arch), ("Maintainer", MAINTAINER)]:
            self.assertEqual(fields[key], want, key)
        self.assertEqual(fields["Description"].split("\n")[0], "Orvik desktop standalone \u2014 pexa-web")
        self.assertGreater(len(fields["Description"].split("\n")), 1, "an extended description follows")
        self.assertTrue(fields["Section"])

    def test_control_members_are_only_control_and_md5sums(self):
        with tempfile.TemporaryDirectory() as tmp:
            run("dpkg-deb", "-e", str(DEB), tmp)
            self.assertEqual(sorted(os.listdir(tmp)), ["control", "md5sums"],
                             "no maintainer scripts, no conffiles")

    def test_depends_are_exactly_the_linked_libraries(self):
        program = self.root / "usr/bin/orvik-pexa-web"
        needed = set(re.findall(r"^\s*NEEDED\s+(\S+)$", run("objdump", "-p", str(program)), re.M))
        self.assertTrue(needed)
        owned_by: dict[str, set[str]] = {}
        for package in depends_names(control_fields()["Depends"]):
            files = {Path(p).name for p in run("dpkg", "-L", package).splitlines()}
            owned_by[package] = needed & files
            self.assertTrue(owned_by[package], f"{package} provides none of the linked libraries {sorted(needed)}")
        covered = set().union(*owned_by.values())
        self.assertEqual(covered, needed, "every linked library is declared")


class FileListTest(ExtractedDeb):
    def test_files_owners_and_modes(self):
        listing = run("dpkg-deb", "-c", str(DEB)).splitlines()
        files = {}
        for line in listing:
            mode, owner, _size, _date, _time, name = line.split(None, 5)
            name = name.removeprefix("./")
            self.assertEqual(owner, "root/root", name)
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", name)
                self.assertTrue(name.startswith("usr/"), name)
            else:
                files[name] = mode
        icons = {name for name in files if HICOLOR_ICON.fullmatch(name)}
        self.assertEqual(set(files) - icons, FIXED_FILES)
        for name, mode in files.items():
            self.assertEqual(mode, "-rwxr-xr-x" if name.startswith("usr/bin/") else "-rw-r--r--", name)

    def test_icons_sit_in_the_folder_of_their_size(self):
        wanted = {32: "32x32.png", 128: "128x128.png", 256: "128x128@2x.png"}
        big = png_size((ICON_DIR / "icon.png").read_bytes())
        wanted.setdefault(big[0], "icon.png")
        installed = {}
        for path in (self.root / "usr/share/icons/hicolor").rglob("*.png"):
            match = HICOLOR_ICON.fullmatch(str(path.relative_to(self.root)))
            self.assertIsNotNone(match, path)
            data = path.read_bytes()
            self.assertEqual(png_size(data), (int(match[1]), int(match[2])), path)
            installed[int(match[1])] = data
        self.assertEqual(sorted(installed), sorted(wanted))
        for size, source in wanted.items():
            self.assertEqual(installed[size], (ICON_DIR / source).read_bytes(), f"{size}px is {source}")

    def test_desktop_entry_launches_the_packaged_program(self):
        entry = configparser.ConfigParser(interpolation=None, strict=True)
        entry.optionxform = str
        entry.read(self.root / f"usr/share/applications/{APP_ID}.desktop", encoding="utf-8")
        group = entry["Desktop Entry"]
        self.assertEqual(group["Type"], "Application")
        self.assertEqual(group["Name"], "Orvik-pexa-web")
        self.assertEqual(group["Name[fa]"], PERSIAN_TITLE)
        self.assertEqual(group["Icon"], APP_ID)
        program = group["Exec"].split()[0]
        self.assertTrue((self.root / "usr/bin" / program).is_file(), f"Exec={program} is in /usr/bin")
        self.assertTrue(group["Categories"].endswith(";"))

    def test_metainfo_names_the_desktop_entry_and_the_release(self):
        metainfo = self.root / f"usr/share/metainfo/{APP_ID}.metainfo.xml"
        text = metainfo.read_text(encoding="utf-8")
        self.assertIn(f"<id>{APP_ID}</id>", text)
        self.assertIn(f'<launchable type="desktop-id">{APP_ID}.desktop</launchable>', text)
        self.assertIn(f'<release version="{PACKAGE_VERSION}" date="{RELEASED:%Y-%m-%d}"/>', text)
        run("appstreamcli", "validate", "--no-net", str(metainfo))

    def test_changelog_entry_is_the_release(self):
        # As dpkg's own parser reads it, which also rejects a malformed entry.
        with tempfile.TemporaryDirectory() as tmp:
            changelog = Path(tmp) / "changelog"
            with gzip.open(self.root / "usr/share/doc/orvik-pexa-web/changelog.gz") as packed:
                changelog.write_bytes(packed.read())
            fields = {field: run("dpkg-parsechangelog", "-l", str(changelog), "-S", field).strip()
                      for field in ("Source", "Version", "Maintainer", "Timestamp")}
        self.assertEqual(fields, {"Source": "orvik-pexa-web", "Version": PACKAGE_VERSION,
                                  "Maintainer": MAINTAINER,
                                  "Timestamp": str(int(RELEASED.timestamp()))})


class TarballTest(ExtractedDeb):
    def test_tarball_holds_the_same_tree_as_the_deb(self):
        deb_files = {str(p.relative_to(self.root / "usr")): p.read_bytes()
                     for p in self.root.rglob("*") if p.is_file()}
        with tarfile.open(TGZ) as tar:
            for member in tar.getmembers():
                if member.isdir():
                    self.assertEqual(member.mode, 0o755, member.name)
            members = [m for m in tar.getmembers() if m.isfile()]
            top = {m.name.split("/", 1)[0] for m in members}
            self.assertEqual(len(top), 1, "one top folder")
            tar_files = {m.name.split("/", 1)[1]: tar.extractfile(m).read() for m in members}
            program = tar.getmember(f"{top.pop()}/bin/orvik-pexa-web")
            self.assertEqual(program.mode, 0o755, "program is executable")
        self.assertEqual(sorted(tar_files), sorted(deb_files))
        for name, data in deb_files.items():
            self.assertEqual(tar_files[name], data, name)


if __name__ == "__main__":
    unittest.main()
