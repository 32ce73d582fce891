#!/usr/bin/env bash
# Builds and runs every test through CTest; the exit code is the result.
#   ./test.sh              the normal build (build/)
#   ./test.sh --sanitize   the same tests under AddressSanitizer and UBSan (build-asan/)
#   ./test.sh --tsan       the threading tests under ThreadSanitizer (build-tsan/)
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-}
scripts/install-deps.sh
jobs=${KAVAROO_JOBS:-$(nproc)}  # KAVAROO_JOBS caps the parallel jobs on a shared machine
case "$mode" in
  "") dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo); ctest_args=(); targets=() ;;
  --sanitize) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug "-DKAVAROO_SANITIZE=address,undefined"); ctest_args=(); targets=() ;;
  --tsan) dir=build-tsan; flags=(-DCMAKE_BUILD_TYPE=Debug -DKAVAROO_SANITIZE=thread); ctest_args=(-L threading)
          targets=(--target kavaroo_threading_tests) ;;
  *) echo "usage: ./test.sh [--sanitize|--tsan]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -DKAVAROO_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1
export SDL_AUDIODRIVER=dummy
ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${ctest_args[@]}"
