#!/usr/bin/env python3
"""Writes uts46_overrides.inc: the code points whose UTS #46 treatment in the
linked ICU differs from a newer IdnaMappingTable, as a table that idna.cpp
applies before handing a domain to ICU.

ICU's UTS #46 data is frozen at its Unicode version (ICU 72: Unicode 15.0),
while URL hosts are expected to follow the current table (e.g. U+1E9E now maps
to U+00DF instead of "ss"). The build does not run this script; rerun it by
hand when the table or the ICU version changes and commit the result:

    src/url/gen_uts46_overrides.py --table .../idna/uts46data.py

The table is read as data from the Python `idna` package's uts46data.py
(a list of (first code point, status[, mapping]) rows, each row holding up to
the next one). ICU's side comes from a small C++ program compiled against the
system ICU, which asks uidna_nameToUnicode about every code point.

Only differences the table can express are emitted: a code point whose current
mapping (or "ignored", an empty mapping) consists of code points ICU itself
keeps unchanged, and a code point now disallowed. Code points that are valid
now but that ICU refuses (mostly ones assigned after ICU's Unicode version)
stay refused: ICU has no normalisation or bidi data for them.
"""
import argparse
import bisect
import importlib.util
import pathlib
import subprocess
import sys
import tempfile

DEFAULT_TABLE = "/root/.pyenv/versions/3.11.7/lib/python3.11/site-packages/idna/uts46data.py"

# Prints "icu <ICU version> <Unicode version>", then one line per scalar value:
# "<hex> X" when ICU disallows it, else "<hex> M <hex>..." with what ICU maps
# it to (nothing when ignored). Errors that come from the one-character
# label's position, not from the code point, are not counted.
ICU_DUMP_SOURCE = r"""
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/uversion.h>
#include <cstdio>

int main() {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_UNICODE, &status);
  if (U_FAILURE(status)) return 2;
  std::printf("icu %s %s\n", U_ICU_VERSION, U_UNICODE_VERSION);
  const uint32_t positional = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LEADING_HYPHEN |
                              UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4 |
                              UIDNA_ERROR_LEADING_COMBINING_MARK | UIDNA_ERROR_LABEL_HAS_DOT;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    UChar input[3];
    int32_t input_length = 0;
    U16_APPEND_UNSAFE(input, input_length, c);
    UChar output[64];
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    int32_t length = uidna_nameToUnicode(idna, input, input_length, output, 64, &info, &status);
    int32_t start = 0;
    if (U_SUCCESS(status) && (info.errors & UIDNA_ERROR_LEADING_COMBINING_MARK) != 0) {
      // A mark alone is replaced by U+FFFD; behind U+4E00, which composes
      // with nothing, it is judged on its own.
      input[0] = 0x4E00;
      input_length = 1;
      U16_APPEND_UNSAFE(input, input_length, c);
      info = UIDNA_INFO_INITIALIZER;
      status = U_ZERO_ERROR;
      length = uidna_nameToUnicode(idna, input, input_length, output, 64, &info, &status);
      start = 1;
      if (U_SUCCESS(status) && (length < 1 || output[0] != 0x4E00)) return 3;
    }
    if (U_FAILURE(status) || (info.errors & ~positional) != 0) {
      std::printf("%X X\n", c);
      continue;
    }
    std::printf("%X M", c);
    for (int32_t i = start; i < length;) {
      UChar32 mapped;
      U16_NEXT(output, i, length, mapped);
      std::printf(" %X", mapped);
    }
    std::printf("\n");
  }
  uidna_close(idna);
  return 0;
}
"""


def load_table(path):
    spec = importlib.util.spec_from_file_location("uts46data", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.__version__, module.uts46data


def current_treatment(rows, starts, c):
    """("valid", None), ("mapped", text) with "" for ignored, or ("disallowed", None)."""
    row = rows[bisect.bisect_right(starts, c) - 1]
    status = row[1]
    if status == "V" or status == "D":  # deviations are valid when nontransitional
        return ("valid", None)
    if status == "I":
        return ("mapped", "")
    if status == "M":
        return ("mapped", row[2])
    if status == "X":
        return ("disallowed", None)
    sys.exit(f"unknown status {status!r} at U+{c:04X}")


def icu_treatments():
    with tempfile.TemporaryDirectory() as work:
        source = pathlib.Path(work) / "dump.cpp"
        program = pathlib.Path(work) / "dump"
        source.write_text(ICU_DUMP_SOURCE)
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "icu-uc"],
                               check=True, capture_output=True, text=True).stdout.split()
        subprocess.run(["c++", "-O1", str(source), "-o", str(program), *flags], check=True)
        lines = subprocess.run([str(program)], check=True, capture_output=True,
                               text=True).stdout.splitlines()
    _, icu_version, unicode_version = lines[0].split()
    treatments = {}
    for line in lines[1:]:
        fields = line.split()
        c = int(fields[0], 16)
        if fields[1] == "X":
            treatments[c] = ("disallowed", None)
        else:
            mapped = "".join(chr(int(f, 16)) for f in fields[2:])
            treatments[c] = ("valid", None) if mapped == chr(c) else ("mapped", mapped)
    return icu_version, unicode_version, treatments


def utf8_literal(text):
    return '"' + "".join(f"\\x{b:02X}" for b in text.encode("utf-8")) + '"'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--table", default=DEFAULT_TABLE, help="the idna package's uts46data.py")
    parser.add_argument("--output", default=str(pathlib.Path(__file__).with_name("uts46_overrides.inc")))
    args = parser.parse_args()

    table_version, rows = load_table(args.table)
    starts = [row[0] for row in rows]
    icu_version, unicode_version, icu = icu_treatments()

    def icu_keeps(text):
        return all(icu[ord(ch)] == ("valid", None) for ch in text)

    overrides = []  # (code point, kind, mapping)
    refused = []    # accepted now, but ICU lacks the data to follow the table
    for c in sorted(icu):
        now = current_treatment(rows, starts, c)
        if now == icu[c]:
            continue
        kind, mapping = now
        if kind == "disallowed":
            overrides.append((c, "kDisallowed", None))
        elif kind == "mapped" and icu_keeps(mapping):
            overrides.append((c, "kMapped", mapping))
        else:
            refused.append(c)
    if any(c < 0x80 for c, _, _ in overrides):
        sys.exit("an ASCII code point changed; idna.cpp's ASCII path would miss it")
    if any(icu[c] != ("disallowed", None) for c in refused):
        sys.exit("a code point ICU accepts must now be refused or mapped to one ICU lacks")

    # Runs of disallowed or ignored code points become one row.
    merged = []
    for c, kind, mapping in overrides:
        if merged and merged[-1][1] == c - 1 and merged[-1][2] == kind and mapping in (None, "") \
                and merged[-1][3] == mapping:
            merged[-1][1] = c
        else:
            merged.append([c, c, kind, mapping])

    out = [
        f"// Generated by gen_uts46_overrides.py from UTS #46 IdnaMappingTable {table_version}",
        f"// against ICU {icu_version} (Unicode {unicode_version}). Do not edit; rerun the script.",
        f"// {len(overrides)} code points. {len(refused)} code points the table accepts stay refused:",
        "// ICU lacks the data for them or for what they map to.",
        "// {first, last, kind, mapping (UTF-8, empty: ignored)}",
    ]
    for first, last, kind, mapping in merged:
        literal = "nullptr" if mapping is None else utf8_literal(mapping)
        out.append(f"{{0x{first:04X}, 0x{last:04X}, Uts46Override::{kind}, {literal}}},")
    pathlib.Path(args.output).write_text("\n".join(out) + "\n")
    print(f"{args.output}: {len(merged)} rows ({len(overrides)} code points), "
          f"{len(refused)} accepted code points left refused, e.g. "
          + " ".join(f"U+{c:04X}" for c in refused[:5]))


if __name__ == "__main__":
    main()
