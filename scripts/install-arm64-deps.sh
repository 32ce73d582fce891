#!/usr/bin/env bash
# Installs what the aarch64 cross build and its tests need, when missing: Debian's cross
# toolchain, qemu-user to run the tests, and the engine's libraries as :arm64 packages beside
# the amd64 ones (multiarch). Benchmarks stay off in the cross build, so their libraries are not
# installed for arm64 (libsimdjson-dev:arm64 would even remove the amd64 one).
# Usage: scripts/install-arm64-deps.sh
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
# Other builds on this machine may install at the same time: wait for apt's lock.
apt_get() { DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 "$@"; }
host_packages=(crossbuild-essential-arm64 qemu-user)
arm64_packages=(
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libpugixml-dev zlib1g-dev libzstd-dev libpng-dev libdeflate-dev
  libgtest-dev libgmock-dev
)
missing=()
for p in "${host_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
for p in "${arm64_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p:arm64" 2>/dev/null | grep -q "install ok installed" || missing+=("$p:arm64")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
