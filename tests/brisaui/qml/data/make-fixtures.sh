#!/usr/bin/env bash
# Draws the small animated pictures of the QML tests with ImageMagick.
# Usage: tests/brisaui/qml/data/make-fixtures.sh
set -euo pipefail
cd "$(dirname "$0")"

# Four flat frames of 10 ms, looping: red, green, blue, white.
convert -delay 1 -loop 0 -size 16x8 xc:'#FF0000' xc:'#00FF00' xc:'#0000FF' xc:'#FFFFFF' \
  -strip frames-4.gif

# One still frame, which an animated image shows without playing.
convert -size 16x8 xc:'#00FF00' -strip still.png
