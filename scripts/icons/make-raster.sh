#!/usr/bin/env bash
# Draws the raster pictures of the BrisaUI icon folder with ImageMagick:
# the two default avatars, the dual spinner and the what's-new scrim.
# Usage: scripts/icons/make-raster.sh BrisaUI/icons
set -euo pipefail
out=${1:?icon folder}

avatar() { # file ground figure
  convert -size 96x97 xc:"$2" -fill "$3" \
    -draw "circle 48,38 48,20" -draw "ellipse 48,97 32,28 180,360" \
    -strip "PNG32:$out/$1"
}
avatar avatar-dark.png '#353535' '#B0B0B0'
avatar avatar-light.png '#DDDDDD' '#545454'

# Two arcs turning in opposite directions, 24 frames of 40 ms.
frames=()
for i in $(seq 0 23); do
  a=$((i * 15)); b=$((360 - i * 15))
  f=$(mktemp --suffix=.png)
  convert -size 200x200 xc:none -fill none -strokewidth 12 \
    -stroke '#4198FF' -draw "arc 30,30 170,170 $a,$((a + 120))" \
    -stroke '#A6FF00' -draw "arc 60,60 140,140 $b,$((b + 120))" "$f"
  frames+=("$f")
done
convert -dispose background -delay 4 -loop 0 "${frames[@]}" "$out/dual-spinner.gif"
rm -f "${frames[@]}"

# The what's-new scrim: black, 57 % opaque at the top edge fading to clear at
# a tenth of the height, clear down to two thirds, then rising to opaque at
# the bottom edge. One column is drawn and stretched to the full width.
convert -size 1x2199 xc:black -alpha set -channel A \
  -fx 'j < 0.1*h ? 0.57*(1 - j/(0.1*h)) : (j < 0.66*h ? 0 : (j - 0.66*h)/(0.34*h - 1))' \
  +channel -scale '1701x2199!' -strip "PNG32:$out/gradient-background.png"
