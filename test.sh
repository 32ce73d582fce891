#!/usr/bin/env bash
# Builds and runs every test through CTest; the exit code is the result.
#   ./test.sh              the normal build (build/)
#   ./test.sh --sanitize   the same tests under AddressSanitizer and UBSan (build-asan/)
#   ./test.sh --tsan       the threading tests under ThreadSanitizer (build-tsan/)
#   ./test.sh --arm64      an aarch64 cross build (build-arm64/), every test under qemu-aarch64;
#                          the amd64 program of build/ is built too, to compare pixels with
#   ./test.sh --web        the unit tests and the demo replay compiled to WebAssembly, under
#                          node (build-web-tests/; scripts/web-tests.sh)
# Every mode ends by naming the tests it skipped and why; in CI (CI=true) a skip fails the run.
# A test that cannot apply to a mode's build is not built into it, so every skip left is a
# missing tool or data folder: the arm64 comparison is only in --arm64, the browser test and
# the Java bridge are not in --sanitize, the slowest fairness checks not under a sanitizer,
# and --web leaves out the threads, child processes and checks of the native build.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-}
scripts/install-deps.sh
[ "$mode" = --arm64 ] && scripts/install-arm64-deps.sh --jre build-arm64/jre
if [ "$mode" = --web ]; then exec scripts/web-tests.sh; fi
jobs=${KAVAROO_JOBS:-$(nproc)}  # KAVAROO_JOBS caps the parallel jobs on a shared machine
case "$mode" in
  "") dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo); ctest_args=(); targets=() ;;
  --sanitize) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug "-DKAVAROO_SANITIZE=address,undefined"); ctest_args=(); targets=() ;;
  --tsan) dir=build-tsan; flags=(-DCMAKE_BUILD_TYPE=Debug -DKAVAROO_SANITIZE=thread); ctest_args=(-L threading)
          targets=(--target kavaroo_threading_tests) ;;
  --arm64)
    # The native program whose screenshots and summaries the arm64 one must match exactly.
    cmake -S . -B build -DKAVAROO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs" --target kavaroo
    dir=build-arm64; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
                            "-DKAVAROO_REFERENCE_PROGRAM=$PWD/build/desktop/kavaroo"
                            "-DKAVAROO_TARGET_JAVA=$PWD/build-arm64/jre/usr/lib/jvm/java-17-openjdk-arm64/bin/java")
    # Every test runs under the emulator, several times slower: a hang still fails in minutes.
    ctest_args=(--timeout 600); targets=() ;;
  *) echo "usage: ./test.sh [--sanitize|--tsan|--arm64|--web]" >&2; exit 2 ;;
esac
# The browser test's node, chromium and playwright-core, there before the build looks for node.
[ -n "$mode" ] || scripts/install-browser-test-deps.sh
cmake -S . -B "$dir" -DKAVAROO_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"
if [ -z "$mode" ]; then
  # The page for the browser test (tests/web/browser_test.mjs): scripts/web-build.sh installs and
  # builds the web toolchain first where it is missing (once, a few minutes). Only where Debian
  # offers no emscripten is the page left unbuilt, and the browser test says so and is skipped.
  source scripts/lib/apt.sh
  if command -v emcc >/dev/null || [ -n "$(apt_candidate emscripten)" ]; then
    scripts/web-build.sh --target kavaroo_page_folder >/dev/null
  else
    echo "no emscripten here (Debian package emscripten): the page is not built" >&2
  fi
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1
export SDL_AUDIODRIVER=dummy
source scripts/lib/ctest.sh
run_ctest "$dir" -j "$jobs" "${ctest_args[@]}"
