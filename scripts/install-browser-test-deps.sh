#!/usr/bin/env bash
# What the page's browser test and benchmark need: Debian's chromium and node, and
# playwright-core from npm at the version locked in tests/web/package-lock.json, installed into
# tests/web/node_modules (git-ignored). A second run only checks.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/apt.sh
packages=(chromium python3)
# A node from another repository (with its own npm) may stand in for Debian's nodejs and npm.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
apt_install_missing "${packages[@]}"
wanted=$(sed -n 's/.*"playwright-core": "\([0-9.]*\)".*/\1/p' tests/web/package.json)
have=$(sed -n 's/.*"version": "\([0-9.]*\)".*/\1/p' tests/web/node_modules/playwright-core/package.json 2>/dev/null || true)
if [ "$have" != "$wanted" ]; then
  echo "Installing playwright-core $wanted from npm into tests/web/node_modules"
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
