#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each one.
#   scripts/fuzz.sh            a short smoke run of each target (the test suite's)
#   scripts/fuzz.sh 600        each target for 600 seconds
# New inputs found go to build-fuzz/fuzz/<area>/corpus-work/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${1:-10}
jobs=${JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DORVIK_FUZZ=ON -DORVIK_TESTS=OFF \
  -DORVIK_FUZZ_SMOKE_SECONDS="$seconds"
cmake --build "$build_dir" -j "$jobs" --target fuzz_all
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" -L fuzz
