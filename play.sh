#!/usr/bin/env bash
# Builds Kavaroo and plays it: in a window when there is a display, otherwise a short
# scripted run headless that writes screenshots. Extra arguments go to the program.
#   ./play.sh --web [PORT]   builds the page (scripts/web-build.sh) and serves it on
#                            http://127.0.0.1:PORT/ (8080), on this machine only
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
if [ "${1:-}" = --web ]; then
  port=${2:-8080}
  scripts/web-build.sh
  echo "Kavaroo in the browser: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
  # A plain static server, as any host would be: no special headers, loopback only.
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/page
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target kavaroo -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/desktop/kavaroo "$@"
fi
echo "No display found: playing a short scripted run headless instead."
mkdir -p out
shots=()
for f in 60 215 400 840; do shots+=(--screenshot "$f:out/frame-$f.png"); done
./build/desktop/kavaroo --headless --frames 840 --seed 7 --input desktop/demo-run.txt --data-dir out/data \
  --summary "${shots[@]}" "$@"
