#!/usr/bin/env bash
# Makes one photo-like picture with ImageMagick: a sky over a textured
# landscape with a low sun, with sensor-like noise.
#
#   bash samples/make-photo.sh OUTPUT WIDTHxHEIGHT [SEED] [extra ImageMagick operators...]
#
# The output format follows the file name (jpg, png, tif...); the extra
# operators are applied before writing (for example -brightness-contrast).
set -euo pipefail
out="$1"; size="$2"; seed="${3:-1}"; shift $(( $# >= 3 ? 3 : 2 ))
width="${size%x*}"; height="${size#*x}"
seed=$((10#$seed))
horizon=$(( height * (45 + seed % 15) / 100 ))
ground=$(( height - horizon ))
texture="$(( width / 4 > 16 ? width / 4 : 16 ))x$(( ground / 4 > 16 ? ground / 4 : 16 ))"
sun=$(( height / 14 > 2 ? height / 14 : 2 ))
sunx=$(( width * (20 + (seed * 37) % 60) / 100 ))
suny=$(( horizon * 2 / 3 ))
mkdir -p "$(dirname "$out")"
convert -seed "$seed" \
  \( -size "${width}x${horizon}" gradient:'#3c6db3'-'#e9d8b8' \) \
  \( -size "$texture" plasma:fractal -colorspace gray -resize "${width}x${ground}!" \
     -sigmoidal-contrast 4x50% +level-colors '#1f3514','#a39063' \) \
  -append \
  -fill '#fff4d6' -draw "circle $sunx,$suny $((sunx + sun)),$suny" \
  -blur 0x0.8 -attenuate 0.4 +noise Gaussian "$@" -quality 92 "$out"
