#!/usr/bin/env bash
# The web build's tests (./test.sh --web): the unit tests compiled to WebAssembly and run under
# node, and the demo replay of the headless program under node against the native program:
# the same summary line and the same screenshot files, byte for byte (native on one core).
# Left out under node: the program tests (they start the program as a child process), the
# threading tests (the web build has no threads), the JVM bridge test, the death tests and the
# checks of the sources and the native binaries (the native run has them).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KAVAROO_JOBS:-$(nproc)}
# Skipped, and said so, only where Debian's emscripten is not to be had; a toolchain that can be
# had but fails to build fails the tests.
if ! command -v emcc >/dev/null && ! apt-cache policy emscripten 2>/dev/null | grep -q 'Candidate: [0-9]'; then
  echo "web tests SKIPPED: no emscripten here (Debian package emscripten) to build the web toolchain with"
  exit 0
fi
scripts/install-web-deps.sh >/dev/null
scripts/web-build.sh --tests
ctest --test-dir build-web-tests --output-on-failure -j "$jobs" -L unit \
  -E '^(source_format|engine_layers|activity_bridge_in_jvm|layers_check|engine_without_sdl_holds_no_sdl)$|Death|DebugBuildsAbort'

# The demo replay, native and under node.
cmake -S . -B build -DKAVAROO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target kavaroo >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=(60 215 400 840)
replay() {  # folder program...
  local out=$1 shots=()
  shift
  mkdir -p "$out"
  for f in "${frames[@]}"; do shots+=(--screenshot "$f:$out/frame-$f.png"); done
  "$@" --headless --frames 840 --seed 7 --input desktop/demo-run.txt --data-dir "$out/data" --summary "${shots[@]}" |
    grep '^{' >"$out/summary"
}
# Natively a screenshot is compressed in as many bands as the program has cores, without threads
# in one: the native program on one core writes the very bytes the web build does.
cpu=$(taskset -pc $$ | sed 's/.*: //' | cut -d, -f1 | cut -d- -f1)
replay "$work/native" taskset -c "$cpu" build/desktop/kavaroo
replay "$work/web" node --no-experimental-fetch build-web-tests/desktop/kavaroo.js
passed=0 failed=0
check() {  # what file
  if cmp -s "$work/native/$2" "$work/web/$2"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "web demo replay: $1 differs from the native program's ($2)"
  fi
}
check "the summary line" summary
for f in "${frames[@]}"; do check "the screenshot of frame $f" "frame-$f.png"; done
echo "web demo replay: $(cat "$work/web/summary")"
echo "web demo replay: $passed passed, $failed failed"
[ "$failed" = 0 ]
