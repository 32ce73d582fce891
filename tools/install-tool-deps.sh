#!/usr/bin/env bash
# Debian packages that tools/make-assets needs (not needed to build or play the game).
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/apt.sh"
apt_install_missing librsvg2-bin imagemagick sox libsox-fmt-mp3 lame mpg123 python3 fonts-comfortaa fonts-liberation2
