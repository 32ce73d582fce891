#!/usr/bin/env bash
# What the page's browser test and benchmark need: Debian's chromium and node, and
# playwright-core from npm at the version locked in tests/web/package-lock.json, installed into
# tests/web/node_modules (git-ignored). A second run only checks.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(chromium nodejs npm python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node from another repository (with its own npm) may stand in for Debian's nodejs and npm.
if command -v node >/dev/null && command -v npm >/dev/null; then
  read -r -a missing <<<"$(printf '%s\n' "${missing[@]}" | grep -vx -e nodejs -e npm | tr '\n' ' ')"
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
wanted=$(sed -n 's/.*"playwright-core": "\([0-9.]*\)".*/\1/p' tests/web/package.json)
have=$(sed -n 's/.*"version": "\([0-9.]*\)".*/\1/p' tests/web/node_modules/playwright-core/package.json 2>/dev/null || true)
if [ "$have" != "$wanted" ]; then
  echo "Installing playwright-core $wanted from npm into tests/web/node_modules"
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
