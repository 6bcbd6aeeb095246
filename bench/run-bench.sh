#!/usr/bin/env bash
# Engine benchmark beside its peers, on the same deterministic 24 MP photo.
# Prints median seconds and peak memory per case. Not a test.
#
#   bench/run-bench.sh [build-dir]     (default: build-bench, configured here)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
work=${BENCH_WORK:-$(mktemp -d /tmp/vorne-bench.XXXXXX)}
runs=${BENCH_RUNS:-3}
mkdir -p "$work"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target engine_bench mask_bench preview_bench -j"$(nproc)" >/dev/null
bench="$build/bench/engine_bench"
photo="$work/photo24mp.jpg"
[ -f "$photo" ] || "$bench" photo "$photo"
echo "photo: $photo ($(du -h "$photo" | cut -f1)), $(nproc) cores"

# Median of N runs of a peer command, with the largest peak memory.
peer() {
  local name=$1; shift
  local times=() peak=0 line s m
  for _ in $(seq "$runs"); do
    line=$("$bench" exec bash -c "$*") || {
      printf '%-28s failed (%s)\n' "$name" "$line"
      return 0
    }
    s=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line")
    m=$(sed -n 's/.*peak_mb=\([0-9]*\).*/\1/p' <<<"$line")
    times+=("$s")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  local med
  med=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (${#times[@]} + 1) / 2 ))p")
  printf '%-28s median_s=%s peak_mb=%s\n' "$name" "$med" "$peak"
}

echo "== peers"
peer "vips-copy (decode+encode)" "vips copy '$photo' '$work/copy.jpg[Q=92]'"
peer "vips-resize2x+sharpen" "vips resize '$photo' '$work/r.v' 2 --kernel lanczos3 && vips sharpen '$work/r.v' '$work/vips.jpg[Q=92]'"
peer "vips-sharpen" "vips sharpen '$photo' '$work/vs.jpg[Q=92]'"
# Debian's ImageMagick policy caps its pixel cache (256 MiB memory, 1 GiB
# disk), which a 2x upscale of 24 MP exceeds; that line then reports failed.
if command -v convert >/dev/null; then
  peer "magick-resize2x+unsharp" "convert '$photo' -filter Lanczos -resize 200% -unsharp 0x1 -quality 92 '$work/im.jpg'"
  peer "magick-unsharp" "convert '$photo' -unsharp 0x1.2 -quality 92 '$work/imu.jpg'"
fi
rm -f "$work/r.v"

echo "== engine"
# What the command-line mode asks of the engine for a 12 MP photograph:
# wall and CPU seconds per request and the peak memory above the input.
photo12="$work/photo12mp.jpg"
[ -f "$photo12" ] || "$bench" photo "$photo12" 4000x3000
for c in cli-sharpen cli-denoise cli-denoise-sharpen; do
  "$bench" request "$c" "$photo12" "$((runs + 2))" 2>/dev/null
done
portrait=/usr/share/doc/opencv-doc/examples/data/messi5.jpg
[ -f "$portrait" ] && "$bench" request cli-faces "$portrait" "$((runs + 2))" 2>/dev/null
"$bench" enhance "$photo" "$work/engine.jpg" "$runs"
for c in denoise-normal denoise-strong denoise-extreme sharpen exposure whitebalance pipeline; do
  "$bench" filter "$c" "$photo" "$runs"
done
# Long render and back-projection (first run only: later runs reuse the render).
"$bench" filter standardmax "$photo" 1
"$bench" filter hifi-v2 "$photo" 1
"$bench" preview "$photo" 10
"$bench" cancel "$photo" 5

echo "== preview"
# The image view's GUI-thread time, and region requests of a 1920x1080 view
# through the engine after pan and zoom steps (targets in preview_bench.cpp).
"$build/bench/preview_bench" all "$photo" "$((runs + 2))" 2>/dev/null

echo "== dust & scratch"
# Detection on the photo with seeded specks and scratches, per pixel format.
"$bench" dust "$photo" "$runs" "$work/dust-mask.png"

echo "== selection models"
# Masks, superpixels and the object brush on the photo in memory, beside a
# plain ximgproc SLIC call on it (target: "Subject" <= 1 s wall on 8 cores).
"$build/bench/mask_bench" "$photo" "$runs" "$work"
echo "outputs in $work"
