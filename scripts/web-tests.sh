#!/usr/bin/env bash
# The web build's tests (./test.sh --web): the unit tests compiled to WebAssembly and run under
# node, and replays of the headless program under node against the native program:
# the same summary line and the same screenshot files, byte for byte (native on one core).
# Left out under node: the program tests (they start the program as a child process), the
# threading tests (the web build has no threads), the JVM bridge test, the death tests and the
# checks of the sources and the native binaries (the native run has them).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KAVAROO_JOBS:-$(nproc)}
source scripts/lib/apt.sh
source scripts/lib/ctest.sh
# Skipped, and said so, only where Debian's emscripten is not to be had (in CI that fails); a
# toolchain that can be had but fails to build fails the tests.
if ! command -v emcc >/dev/null && [ -z "$(apt_candidate emscripten)" ]; then
  echo "web tests SKIPPED: no emscripten here (Debian package emscripten) to build the web toolchain with"
  if in_ci; then exit 1; else exit 0; fi
fi
scripts/install-web-deps.sh >/dev/null
scripts/web-build.sh --tests
run_ctest build-web-tests -j "$jobs" -L unit \
  -E '^(source_format|engine_layers|activity_bridge_in_jvm|layers_check|engine_without_sdl_holds_no_sdl)$|Death|DebugBuildsAbort'

# Two replays, native and under node: the demo run, and the bot playing the runner (its labels'
# digits change every few frames, so the text shaping is compared too). Under node both web
# games play them: the tests' build (SIMD128) and the page's plain build (build-web/), which the
# browsers without SIMD128 run.
cmake -S . -B build -DKAVAROO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target kavaroo >/dev/null
scripts/web-build.sh --target kavaroo >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Natively a screenshot is compressed in as many bands as the program has cores, without threads
# in one: the native program on one core writes the very bytes the web build does.
cpu=$(taskset -pc $$ | sed 's/.*: //' | cut -d, -f1 | cut -d- -f1)
passed=0 failed=0
replay() {  # name "frames of the screenshots" options...
  local name=$1 frames=$2
  shift 2
  local shots=() f
  for side in native web plain; do
    mkdir -p "$work/$name/$side"
    shots=()
    for f in $frames; do shots+=(--screenshot "$f:$work/$name/$side/frame-$f.png"); done
    if [ $side = native ]; then
      taskset -c "$cpu" build/desktop/kavaroo --headless --data-dir "$work/$name/$side/data" --summary "$@" "${shots[@]}"
    else
      local build=build-web-tests
      [ $side = plain ] && build=build-web
      node --no-experimental-fetch $build/desktop/kavaroo.js --headless --data-dir "$work/$name/$side/data" \
        --summary "$@" "${shots[@]}"
    fi | grep '^{' >"$work/$name/$side/summary"
  done
  for side in web plain; do
    for f in summary $(for f in $frames; do echo "frame-$f.png"; done); do
      if cmp -s "$work/$name/native/$f" "$work/$name/$side/$f"; then
        passed=$((passed + 1))
      else
        failed=$((failed + 1))
        echo "web replay $name ($side): $f differs from the native program's"
      fi
    done
  done
  echo "web replay $name: $(cat "$work/$name/web/summary")"
}
replay demo "60 215 400 840" --frames 840 --seed 7 --input desktop/demo-run.txt
replay bot "$(seq -s ' ' 50 50 600)" --frames 600 --seed 7 --start runner --autoplay

# Run files recorded by the native program and verified by it and by both web games under node:
# the same verdict and the same line. The soak's bot dies and replays now and then.
verify_everywhere() {  # name options of the recording...
  local name=$1
  shift
  mkdir -p "$work/run-$name"
  local file=$work/run-$name/recorded.run
  build/desktop/kavaroo --headless --data-dir "$work/run-$name/data" --record "$file" "$@" >/dev/null
  for side in native web plain; do
    local status=0
    case $side in
      native) build/desktop/kavaroo --verify "$file" --summary >"$work/run-$name/$side" 2>/dev/null || status=$? ;;
      web) node --no-experimental-fetch build-web-tests/desktop/kavaroo.js --verify "$file" --summary \
             >"$work/run-$name/$side" 2>/dev/null || status=$? ;;
      plain) node --no-experimental-fetch build-web/desktop/kavaroo.js --verify "$file" --summary \
               >"$work/run-$name/$side" 2>/dev/null || status=$? ;;
    esac
    echo "exit $status" >>"$work/run-$name/$side"
  done
  for side in web plain; do
    if grep -q '"verdict":"holds"' "$work/run-$name/native" && cmp -s "$work/run-$name/native" "$work/run-$name/$side"; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "web verify $name ($side): $(tr '\n' ' ' <"$work/run-$name/$side"), natively $(tr '\n' ' ' <"$work/run-$name/native")"
    fi
  done
  echo "web verify $name: $(head -1 "$work/run-$name/web")"
}
verify_everywhere demo --frames 900 --seed 7 --input desktop/demo-run.txt
verify_everywhere soak --soak --frames 18000 --seed 5 --start runner
echo "web replays and verifications: $passed passed, $failed failed"
[ "$failed" = 0 ]
