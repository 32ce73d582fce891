#!/bin/sh
# Debian packages that tools/make-assets needs (not needed to build or play the game).
set -eu
PKGS="librsvg2-bin imagemagick sox libsox-fmt-mp3 lame mpg123 python3 fonts-comfortaa fonts-liberation2"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
