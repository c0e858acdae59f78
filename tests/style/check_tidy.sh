#!/usr/bin/env bash
# The .clang-tidy checks over every translation unit of the project's own
# (not generated ones, not third-party headers), as errors.
#   check_tidy.sh <source dir> <build dir>
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
[ -f "$build_dir/compile_commands.json" ] || { echo "no compile_commands.json in $build_dir" >&2; exit 1; }
cd "$source_dir"
# Headers are reached through the libraries' include roots in the build tree
# as well as by their own paths.
run-clang-tidy-14 -p "$build_dir" -quiet \
  -header-filter="^(${source_dir}/(src|tests|bench|fuzz)/|${build_dir}/include/)" \
  "^${source_dir}/(src|tests|bench|fuzz|tools)/"
