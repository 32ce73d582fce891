#!/usr/bin/env bash
# Installs what the aarch64 cross build and its tests need, when missing: Debian's cross
# toolchain, qemu-user to run the tests, and the engine's libraries as :arm64 packages beside
# the amd64 ones (multiarch). Benchmarks stay off in the cross build, so their libraries are not
# installed for arm64 (libsimdjson-dev:arm64 would even remove the amd64 one).
# Usage: scripts/install-arm64-deps.sh [--jre DIR]
#   --jre DIR  also unpacks Debian's arm64 Java runtime into DIR (not installed: as a package
#              it would take the place of the amd64 one), for the Java bridge check under qemu;
#              its java program is DIR/usr/lib/jvm/java-17-openjdk-arm64/bin/java
set -euo pipefail
jre_dir=
if [ "${1:-}" = --jre ]; then jre_dir=${2:?--jre needs a folder}; fi
source "$(dirname "$0")/lib/apt.sh"
host_packages=(crossbuild-essential-arm64 qemu-user)
arm64_packages=(
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libpugixml-dev zlib1g-dev libzstd-dev libpng-dev libdeflate-dev
  libgtest-dev libgmock-dev
)
# The :arm64 packages are found only once dpkg knows the architecture.
if [ -n "$(apt_missing "${arm64_packages[@]/%/:arm64}")" ]; then
  [[ " $(dpkg --print-foreign-architectures | tr '\n' ' ') " == *" arm64 "* ]] || $apt_sudo dpkg --add-architecture arm64
fi
apt_install_missing "${host_packages[@]}" "${arm64_packages[@]/%/:arm64}"
if [ -n "$jre_dir" ] && [ ! -x "$jre_dir/usr/lib/jvm/java-17-openjdk-arm64/bin/java" ]; then
  download=$(mktemp -d)
  # apt downloads as its own user where it can write (else it warns and downloads as root).
  chown _apt "$download" 2>/dev/null || true
  (cd "$download" && apt_get download -qq openjdk-17-jre-headless:arm64)
  mkdir -p "$jre_dir"
  dpkg-deb -x "$download"/openjdk-17-jre-headless_*_arm64.deb "$jre_dir"
  rm -rf "$download"
fi
