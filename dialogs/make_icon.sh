#!/usr/bin/env bash
# Draws the tool's icon, setup.ico: three slider knobs on a dark blue tile, in a 32x32 and a
# 16x16 image. Needs ImageMagick; the .ico is kept in the repository so builds don't.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each image: the rounded tile, three light grooves, and an orange knob on each groove.
convert -size 32x32 xc:none \
  -fill '#1f3a66' -stroke '#0d1b33' -strokewidth 1 -draw 'roundrectangle 1,1 30,30 6,6' \
  -stroke none -fill '#9fb4d6' \
  -draw 'rectangle 6,8 25,9' -draw 'rectangle 6,15 25,16' -draw 'rectangle 6,22 25,23' \
  -fill '#ff9a1f' -stroke '#7a3d00' -strokewidth 1 \
  -draw 'roundrectangle 17,5 21,12 1,1' -draw 'roundrectangle 9,12 13,19 1,1' \
  -draw 'roundrectangle 14,19 18,26 1,1' \
  "$work/32.png"
convert -size 16x16 xc:none \
  -fill '#1f3a66' -draw 'roundrectangle 0,0 15,15 3,3' \
  -fill '#9fb4d6' -draw 'rectangle 3,4 12,4' -draw 'rectangle 3,8 12,8' -draw 'rectangle 3,12 12,12' \
  -fill '#ff9a1f' -draw 'rectangle 9,2 10,6' -draw 'rectangle 4,6 5,10' -draw 'rectangle 7,10 8,14' \
  "$work/16.png"
convert "$work/16.png" "$work/32.png" setup.ico
echo "wrote $(pwd)/setup.ico"
