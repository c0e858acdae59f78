#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench), runs them all and prints one
# table: the program against the floor end to end, how soon the panel is shown
# again once it can be reached, then the micro-benchmarks.
# Exit status 1 when an end-to-end or recovery goal is missed.
#   ./scripts/bench.sh [--runs N] [--roundtrip-runs N] [--stream-runs N] [--stall-runs N]
# The end-to-end part needs what the e2e tests need (unshare, Xvfb, openbox)
# and root or unprivileged user namespaces; the resident-page count needs
# CAP_SYS_ADMIN in the initial namespace (root).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD_DIR:-build-bench}
results="$build/bench-results"

cmake -S . -B "$build" -G Ninja -DORVIK_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 2 --target orvik-pexa-web orvik-bench-floor orvik-bench-resident-pages \
  orvik-bench-stall-probe bench_url bench_commands update_base64_bench update_signature_bench
mkdir -p "$results"
rm -f "$results"/*.json

for micro in url/bench_url commands/bench_commands update/update_base64_bench \
    update/update_signature_bench; do
  "$build/bench/$micro" --benchmark_out="$results/micro-$(basename "$micro").json" \
    --benchmark_out_format=json >&2
done

python3 bench/e2e/bench_e2e.py --program "$build/orvik-pexa-web" \
  --floor "$build/bench/floor/orvik-bench-floor" \
  --pages "$build/bench/e2e/orvik-bench-resident-pages" \
  --stall-probe "$build/bench/stall/orvik-bench-stall-probe" --out "$results/e2e.json" "$@"

python3 bench/e2e/bench_recovery.py --program "$build/orvik-pexa-web" --out "$results/recovery.json"

python3 bench/report.py "$results"
