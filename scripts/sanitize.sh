#!/usr/bin/env bash
# Builds the unit and integration suite with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs it. The end-to-end tests drive the
# normal build; packaging and fuzzing have runs of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SANITIZE_BUILD_DIR:-build-asan}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build_dir" -G Ninja -DORVIK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DORVIK_WERROR=ON
cmake --build "$build_dir" -j "$jobs"
# Full stacks on every allocation, so that the suppressions (third-party
# libraries built without frame pointers) match by library and function.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:fast_unwind_on_malloc=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" -LE 'e2e|packaging|fuzz|style'
