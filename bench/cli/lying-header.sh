#!/usr/bin/env bash
# Memory and time of refusing a file whose header lies: a 521-byte
# progressive JPEG claiming 32816x32800 pixels, beside ImageMagick refusing
# the same file.
#
#   bash bench/cli/lying-header.sh [build-dir]
#
# Each run is measured with /usr/bin/time -v. The program's own footprint
# (its libraries, the engine) is measured on a small ordinary photo; the
# refusal should add less than 100 MB to it, also with six such files read
# ahead at once.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
app="$build/bin/vorne-didiv-zidi"

for tool in "$app" convert /usr/bin/time python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool (build the app; bash scripts/install-deps.sh)" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/lying-header.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/home"

# The header bomb: tables, a progressive frame header with the claimed size,
# the first scan's header and a few bytes of its data, the end marker.
python3 - "$work/in" <<'EOF'
import os, struct, sys
def segment(marker, body):
    return b'\xff' + bytes([marker]) + struct.pack('>H', len(body) + 2) + body
def bomb(width, height):
    out = b'\xff\xd8'
    out += segment(0xDB, b'\x00' + b'\x01' * 64)
    out += segment(0xC2, struct.pack('>BHHB', 8, height, width, 3) + b'\x01\x22\x00\x02\x11\x00\x03\x11\x00')
    out += segment(0xC4, b'\x00\x01' + b'\x00' * 15 + b'\x00')
    out += segment(0xDA, b'\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00')
    return out + b'\x00' * (521 - len(out) - 2) + b'\xff\xd9'
folder = sys.argv[1]
os.makedirs(os.path.join(folder, 'six'), exist_ok=True)
open(os.path.join(folder, 'bomb.jpg'), 'wb').write(bomb(32816, 32800))
for i in range(1, 7):
    open(os.path.join(folder, 'six', f'bomb{i}.jpg'), 'wb').write(bomb(32816, 32800))
EOF
convert -size 64x48 gradient:orange-navy "$work/in/photo.jpg"
echo "Header bomb: $(stat -c %s "$work/in/bomb.jpg") bytes, claiming 32816x32800 pixels"

# Runs a command under /usr/bin/time -v; prints: peakKB wallSeconds exitCode
measure() {
  local code=0
  /usr/bin/time -v -o "$work/time.txt" "$@" >"$work/run.out" 2>"$work/run.err" || code=$?
  python3 - "$work/time.txt" "$code" <<'EOF'
import re, sys
text = open(sys.argv[1]).read()
peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)
wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", text).group(1)
seconds = 0.0
for part in wall.split(':'):
    seconds = seconds * 60 + float(part)
print(peak, f"{seconds:.2f}", sys.argv[2])
EOF
}

# The command-line mode with a private settings store and log folder.
run_cli() {
  rm -rf "$work/home" "$work/out"; mkdir -p "$work/home"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    measure "$app" --cli "$@" -o "$work/out"
}

printf "%-44s %9s %8s %5s  %s\n" "run" "peak MB" "wall s" "exit" "message"
row() {
  local name="$1" peak="$2" wall="$3" code="$4" message="$5"
  printf "%-44s %9.0f %8s %5s  %s\n" "$name" "$(python3 -c "print($peak / 1024)")" "$wall" "$code" "$message"
}

# The libraries alone: the help text, no image read. Most of the footprint
# is the image libraries' dependency chains mapped at start-up.
read -r help_peak help_wall help_code <<<"$(HOME="$work/home" measure "$app" --cli --help)"
row "command line, --help (libraries loaded)" "$help_peak" "$help_wall" "$help_code" ""

read -r base_peak base_wall base_code <<<"$(run_cli "$work/in/photo.jpg")"
row "command line, a 64x48 photo (footprint)" "$base_peak" "$base_wall" "$base_code" ""

read -r bomb_peak bomb_wall bomb_code <<<"$(run_cli "$work/in/bomb.jpg")"
row "command line, the bomb" "$bomb_peak" "$bomb_wall" "$bomb_code" \
  "$(grep -o 'Image Reader returned error: .*' "$work/run.err" | head -n 1 | cut -c1-70)"

read -r six_peak six_wall six_code <<<"$(run_cli "$work/in/six" "$work/in/photo.jpg")"
row "command line, six bombs and the photo" "$six_peak" "$six_wall" "$six_code" \
  "$(grep -o 'Skipping image due to error' "$work/run.out" | wc -l) refused, $(ls "$work/out" 2>/dev/null | wc -l) written"

read -r peer_peak peer_wall peer_code <<<"$(measure convert "$work/in/bomb.jpg" null:)"
row "ImageMagick convert, the bomb" "$peer_peak" "$peer_wall" "$peer_code" \
  "$(head -n 1 "$work/run.err" | cut -c1-70)"

read -r id_peak id_wall id_code <<<"$(measure identify "$work/in/bomb.jpg")"
row "ImageMagick identify (header only)" "$id_peak" "$id_wall" "$id_code" ""

echo
python3 - "$base_peak" "$bomb_peak" "$six_peak" <<'EOF'
import sys
base, bomb, six = (int(v) / 1024 for v in sys.argv[1:4])
for name, peak in (("one bomb", bomb), ("six bombs and the photo", six)):
    extra = peak - base
    print(f"Refusing {name}: {extra:+.0f} MB over the program's footprint (target < 100 MB): "
          + ("met" if extra < 100 else "NOT met"))
EOF
