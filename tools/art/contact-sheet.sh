#!/bin/sh
# Contact sheet of every picture in the assets folder: docs/art.png.
# Usage: contact-sheet.sh ASSETS_DIR OUT_PNG
set -eu
assets=$1
out=$2
cd "$assets"
files=$(find . -name '*.png' ! -name 'art.png' | sed 's|^\./||' | LC_ALL=C sort)
# The label font by its file, so the sheet does not depend on ImageMagick's font setup.
/usr/bin/montage -background '#6f8f78' -fill white -font /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf \
  -pointsize 13 -label '%f' \
  $(for f in $files; do printf '%s ' "$f"; done) \
  -tile 10x -geometry 180x150+6+6 \
  -define png:exclude-chunks=date,time +set date:create +set date:modify -strip "$out.tmp.png"
mv "$out.tmp.png" "$out"
