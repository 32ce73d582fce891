#!/usr/bin/env bash
# Builds the game for WebAssembly with Debian's emscripten and the libraries that
# scripts/install-web-deps.sh builds once (and installs when missing).
#   scripts/web-build.sh            the page: the static folder build-web/page/ (index.html, the
#                                   script, the wasm, the asset pack, the icons), from web/; the
#                                   game is built twice, for every browser (build-web/) and with
#                                   SIMD128 (build-web-simd/), and the page loads the one the
#                                   browser can run
#   scripts/web-build.sh --tests    the unit tests and the headless program, run under node
#                                   (build-web-tests/, with SIMD128, which node has); ./test.sh
#                                   --web runs them
# Extra arguments go to cmake --build (e.g. --target NAME).
#   KAVAROO_WEB_SERVER=https://board.example scripts/web-build.sh
#                                   the page plays with that leaderboard server unless its address
#                                   names another (?server=URL); unset or empty: offline
set -euo pipefail
cd "$(dirname "$0")/.."
mode=page
if [ "${1:-}" = --tests ]; then
  mode=tests
  shift
fi
prefix=$(scripts/install-web-deps.sh | tail -1)
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=${KAVAROO_JOBS:-$(nproc)}
toolchain=$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake
[ -f "$toolchain" ] || toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKAVAROO_WEB_PREFIX="$prefix" -DKAVAROO_WERROR=ON
  -DCMAKE_BUILD_TYPE=Release
  # node 20's fetch cannot read a file path; without it the script reads the wasm from disk.
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch")
if [ "$mode" = page ]; then
  cmake -S . -B build-web-simd "${common[@]}" -DKAVAROO_BUILD_TESTS=OFF -DKAVAROO_WEB_SIMD=ON >/dev/null
  cmake --build build-web-simd -j "$jobs" --target kavaroo_page
  cmake -S . -B build-web "${common[@]}" -DKAVAROO_BUILD_TESTS=OFF -DKAVAROO_WEB_SIMD=OFF \
    -DKAVAROO_WEB_SIMD_DIR="$(pwd)/build-web-simd/page" -DKAVAROO_WEB_SERVER="${KAVAROO_WEB_SERVER:-}" >/dev/null
  cmake --build build-web -j "$jobs" "$@"
  if [ -d build-web/page ]; then
    echo "The page: $(pwd)/build-web/page/"
  fi
else
  cmake -S . -B build-web-tests "${common[@]}" -DKAVAROO_BUILD_TESTS=ON -DKAVAROO_WEB_SIMD=ON >/dev/null
  cmake --build build-web-tests -j "$jobs" "$@"
fi
