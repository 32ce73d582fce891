#!/bin/sh
# The two faces of the game, taken unchanged from Debian's freely licensed font packages,
# with their licences beside them:
#   MidCaseBlackLine.ttf  Comfortaa Bold (fonts-comfortaa, SIL Open Font Licence 1.1)
#   arial.ttf             Liberation Sans Regular (fonts-liberation2, SIL Open Font Licence 1.1)
# Usage: copy_fonts.sh ASSETS_DIR
set -eu
out=$1
cp /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf "$out/MidCaseBlackLine.ttf"
cp /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf "$out/arial.ttf"
{
  echo "MidCaseBlackLine.ttf is the font Comfortaa Bold, unmodified, renamed only as a file."
  echo "It comes from the Debian package fonts-comfortaa; its copyright file follows."
  echo
  cat /usr/share/doc/fonts-comfortaa/copyright
} > "$out/fonts-LICENSE-MidCaseBlackLine.txt"
{
  echo "arial.ttf is the font Liberation Sans Regular, unmodified, renamed only as a file."
  echo "It comes from the Debian package fonts-liberation2; its copyright file follows."
  echo
  cat /usr/share/doc/fonts-liberation2/copyright
} > "$out/fonts-LICENSE-arial.txt"
