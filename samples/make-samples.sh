#!/usr/bin/env bash
# Generates the sample photographs for a first run of the command-line mode:
#
#   bash samples/make-samples.sh [FOLDER]        (default: build/samples)
#   build/bin/vorne-didiv-zidi --cli build/samples -o build/samples/enhanced
#
# Each picture invites a different enhancement: a clean landscape, a dark and
# noisy one, a soft one, a small web-sized one and a 16-bit TIFF.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
folder="${1:-build/samples}"
mkdir -p "$folder"

bash "$here/make-photo.sh" "$folder/landscape.jpg" 3000x2000 3 &
bash "$here/make-photo.sh" "$folder/low-light.jpg" 2400x1600 5 \
  -brightness-contrast -45x-15 -attenuate 1.4 +noise Gaussian &
bash "$here/make-photo.sh" "$folder/soft-focus.png" 2000x1334 8 -blur 0x2.5 &
bash "$here/make-photo.sh" "$folder/small-web.jpg" 640x427 11 &
bash "$here/make-photo.sh" "$folder/print-scan.tif" 1800x1200 13 -depth 16 &
wait

echo "Sample photographs in $folder:"
ls -1 "$folder" | grep -E '\.(jpg|png|tif)$' | sed 's/^/  /'
