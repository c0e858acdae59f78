#!/usr/bin/env bash
# A developer build never becomes a package: package.sh refuses the setting,
# and CPack refuses a tree configured with it, both naming ORVIK_DEVELOPER.
#   refuses_developer_build.sh <source dir> <scratch dir>
set -uo pipefail
source_dir=$1
scratch=$2
rm -rf "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$source_dir/scripts/package.sh" -DORVIK_DEVELOPER=ON 2>&1) && fail "package.sh packaged a developer build"
grep -q ORVIK_DEVELOPER <<<"$out" || fail "package.sh did not name ORVIK_DEVELOPER: $out"

cmake -S "$source_dir" -B "$scratch" -G Ninja -DORVIK_TESTS=OFF -DORVIK_DEVELOPER=ON >/dev/null ||
  fail "a developer build does not configure"
out=$(cd "$scratch" && cpack -G "DEB;TGZ" 2>&1) && fail "cpack packaged a developer build"
grep -q ORVIK_DEVELOPER <<<"$out" || fail "cpack did not name ORVIK_DEVELOPER: $out"
ls "$scratch"/*.deb "$scratch"/*.tar.gz 2>/dev/null && fail "a package was left"
echo "developer builds are refused"
