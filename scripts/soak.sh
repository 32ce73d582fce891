#!/usr/bin/env bash
# One hour of game time (216,000 frames) played by the bot, with its deaths and replays
# (kavaroo --soak): first under AddressSanitizer, LeakSanitizer and UBSan (build-asan/, a
# fault or a leak fails the run), then in the Release build (build-release/), which reports
# the resident memory at 10 %, 50 % and 100 % of the run and the simulation step's p50, p99
# and max. Run by hand; the test suite runs a short soak.
#   scripts/soak.sh [FRAMES] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-216000}
seed=${2:-11}
jobs=${KAVAROO_JOBS:-$(nproc)}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy

cmake -S . -B build-asan -DKAVAROO_WERROR=ON -DCMAKE_BUILD_TYPE=Debug "-DKAVAROO_SANITIZE=address,undefined" >/dev/null
cmake --build build-asan -j "$jobs" --target kavaroo
echo "sanitizers: $frames frames"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build-asan/desktop/kavaroo --soak --start runner --frames "$frames" --seed "$seed" --data-dir "$data/asan" --summary

cmake -S . -B build-release -DKAVAROO_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DKAVAROO_BUILD_TESTS=OFF >/dev/null
cmake --build build-release -j "$jobs" --target kavaroo
echo "release: $frames frames"
build-release/desktop/kavaroo --soak --start runner --frames "$frames" --seed "$seed" --data-dir "$data/release" --summary
