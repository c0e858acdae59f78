#!/usr/bin/env bash
# Every C and C++ file of the project's own is formatted as .clang-format says.
#   check_format.sh <source dir>
set -euo pipefail
cd "$1"
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.cpp.in')
((${#files[@]})) || { echo "no source files found in $1" >&2; exit 1; }
clang-format-14 --dry-run -Werror "${files[@]}"
echo "${#files[@]} files formatted"
