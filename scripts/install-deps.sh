#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when missing.
# Usage: scripts/install-deps.sh [extra-package ...]
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libpugixml-dev zlib1g-dev libzstd-dev libpng-dev libdeflate-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  openjdk-17-jdk-headless python3 xvfb xauth
  nlohmann-json3-dev rapidjson-dev clang-format strace
  mpg123  # decodes the music as the game does, for the check of its loop and loudness
  tiled  # the check that our chunk maps read the same in the Tiled editor (run headless)
  libsimdjson-dev  # a comparison point of the JSON benchmark
  xfonts-base  # the X fonts SDL's message box draws with (a second program on a data folder)
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri  # the GL renderer, tested on Mesa's llvmpipe
  libmicrohttpd-dev libsqlite3-dev libpq-dev libssl-dev postgresql  # the leaderboard server and its tests
  "$@"
)
source "$(dirname "$0")/lib/apt.sh"
apt_install_missing "${packages[@]}"
