"""Every translatable text of the sources has a finished translation in every
catalogue: the sources that call shell::tr are all listed in po/POTFILES, and
each text that xgettext finds there is translated (not missing, not empty, not
fuzzy) in po/<language>.po. Run by ctest with the source folder as argument."""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

source = Path(sys.argv[1])
po = source / "po"
listed = {line.strip() for line in (po / "POTFILES").read_text().splitlines()
          if line.strip() and not line.startswith("#")}
calling = {str(path.relative_to(source)) for path in (source / "src").rglob("*")
           if path.suffix in (".cpp", ".h")
           and re.search(r"\btr\(\s*\"", path.read_text(encoding="utf-8"))}

failures = []
for path in sorted(calling - listed):
    failures.append(f"{path} calls tr() but is not listed in po/POTFILES")
for path in sorted(listed):
    if not (source / path).is_file():
        failures.append(f"po/POTFILES lists {path}, which does not exist")

with tempfile.TemporaryDirectory() as scratch:
    template = Path(scratch) / "messages.pot"
    subprocess.run(["xgettext", "--from-code=UTF-8", "--language=C++", "--keyword=tr", "--keyword=tr_plural:1,2",
                    f"--directory={source}", "--output", str(template),
                    *sorted(p for p in listed if (source / p).is_file())], check=True)
    languages = [line.strip() for line in (po / "LINGUAS").read_text().splitlines()
                 if line.strip() and not line.startswith("#")]
    for language in languages:
        # msgcmp counts untranslated and fuzzy entries as missing.
        result = subprocess.run(["msgcmp", str(po / f"{language}.po"), str(template)],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            failures.append(f"po/{language}.po lacks translations:\n{result.stdout}")

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
