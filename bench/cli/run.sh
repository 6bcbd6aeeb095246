#!/usr/bin/env bash
# Batch benchmark of the command-line mode beside a bare OpenCV program (the
# floor: decode, sharpen, encode), ImageMagick and vips, on a set of real
# photographs or of generated ones.
#
#   bash bench/cli/run.sh [build-dir] [image-count] [width]x[height] [photos|generated] [repetitions]
#
# Defaults: build, 20 images of 4000x3000 (12 MP), photos, 3 repetitions.
# "photos" are crops and mosaics of the opencv-doc photographs, upscaled, with
# sensor-like noise at ISO 100/800/3200, JPEG quality 92 (bench/photoset);
# "generated" are samples/make-photo.sh pictures. Every job runs once per
# repetition, in an order turned by one each time, so that the machine's load
# falls on all alike; whole runs, start-up included. The peers run one process
# per core. Reports images per second, peak memory and CPU use, the ratios of
# the command-line mode's throughput to each peer's (median and range over the
# repetitions), and for the command-line mode the time per image against the
# time its filters took in the engine, and peak memory per megapixel per image
# held at once. A peer that is not installed is skipped with a message.
# With REFERENCE_BUILD naming another build folder (e.g. of main), its
# command-line mode runs too, in the same turns, and the ratios say how ours
# compares with it.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
count="${2:-20}"
size="${3:-4000x3000}"
set_kind="${4:-photos}"
reps="${5:-3}"
app="$build/bin/vorne-didiv-zidi"
reference="${REFERENCE_BUILD:-}"
ref_app=""
if [ -n "$reference" ]; then
  ref_app="$reference/bin/vorne-didiv-zidi"
  [ -x "$ref_app" ] || { echo "missing: $ref_app (REFERENCE_BUILD)" >&2; exit 2; }
fi
photoset="$build/bench/photoset"
floor="$build/bench/opencv_floor"
cores="$(nproc)"

for tool in "$app" /usr/bin/time python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool (build the app; bash scripts/install-deps.sh)" >&2; exit 2; }
done
case "$set_kind" in
  photos) [ -x "$photoset" ] || { echo "missing: $photoset (ninja -C $build photoset opencv_floor)" >&2; exit 2; } ;;
  generated) command -v convert >/dev/null 2>&1 || { echo "missing: convert (ImageMagick makes the generated set)" >&2; exit 2; } ;;
  *) echo "set: photos or generated, not $set_kind" >&2; exit 2 ;;
esac
peers=()
if [ -x "$floor" ]; then peers+=(floor); else echo "skipped: bare OpenCV floor ($floor not built: ninja -C $build opencv_floor)"; fi
if command -v convert >/dev/null 2>&1; then peers+=(magick); else echo "skipped: ImageMagick (convert not installed)"; fi
if command -v vips >/dev/null 2>&1; then peers+=(vips); else echo "skipped: vips (not installed)"; fi

work="$(mktemp -d "${TMPDIR:-/tmp}/cli-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/home"
width="${size%x*}"; height="${size#*x}"
megapixels="$(python3 -c "print(round($width*$height/1e6, 2))")"

if [ "$set_kind" = photos ]; then
  echo "Building $count photographs of ${size} (${megapixels} MP) from the opencv-doc photographs in $work/in"
  "$photoset" "$work/in" "$count" "$size"
else
  echo "Generating $count photographs of ${size} (${megapixels} MP) in $work/in"
  seq -w 1 "$count" | xargs -P "$cores" -I{} bash "$root/samples/make-photo.sh" "$work/in/img_{}.jpg" "$size" {}
fi

# One run of the command-line mode with a private settings store and log
# folder (so the default Vureruviz preferences apply). Prints: wall user sys peakKB
run_cli() {
  local program="$1" out="$2"; shift 2
  rm -rf "$work/home"; mkdir -p "$work/home"
  # The machine's busy share every 50 ms, for the CPU use after start-up.
  python3 -c '
import time, sys
out = open(sys.argv[1], "w")
while True:
    v = list(map(int, open("/proc/stat").readline().split()[1:]))
    out.write(f"{time.time():.3f} {sum(v)} {v[3] + v[4]}\n"); out.flush()
    time.sleep(0.05)' "$work/cpu.txt" &
  local sampler=$!
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" \
    "$program" --cli "$work/in" -o "$out" "$@" >"$work/cli.out" 2>"$work/cli.err"
  kill "$sampler"; wait "$sampler" 2>/dev/null || true
  cat "$work/time.txt"
}

# Peers run one process per core; prints: wall user sys peakKB (the largest process)
run_peer() {
  local name="$1"
  rm -f "$work"/peer-*.time
  local start end
  start="$(date +%s.%N)"
  ls "$work/in" | xargs -P "$cores" -I{} bash -c "$2" _ "$work/in/{}" "$work/$name/{}" "$work/peer-{}.time"
  end="$(date +%s.%N)"
  python3 - "$start" "$end" "$work"/peer-*.time <<'EOF'
import sys
start, end = float(sys.argv[1]), float(sys.argv[2])
user = sys_ = peak = 0.0
for path in sys.argv[3:]:
    for line in open(path):
        e, u, s, m = line.split()
        user += float(u); sys_ += float(s); peak = max(peak, float(m))
print(f"{end - start:.2f} {user:.2f} {sys_:.2f} {int(peak)}")
EOF
}

# From the command-line mode's log file: the mean time per image in the
# engine (from the filter order to the result), the most images held at once
# (read ahead, in the engine or being written) and, after start-up (from the
# first result to the end, when every stage is running), the time per image
# and the CPU use. Start-up is the program's loading (its image libraries
# bring about 290 shared libraries) and the first image's way through
# reading, analysis and the engine before anything else can overlap.
engine_times() {
  python3 - "$work/home/.local/share/Vorne Labs LLC/Vorne Didiv Zidi/Logs" "$work/cpu.txt" "$count" <<'EOF'
import sys, os, re, datetime
folder, cpu_file, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
log = max((os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".vnlog")), key=os.path.getmtime)
stamp = re.compile(r"^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}),")
def when(line):
    return datetime.datetime.strptime(stamp.match(line).group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp()
started = None; engine = []; in_flight = 1; first_result = end = None
for line in open(log, encoding="utf-8", errors="replace"):
    if not stamp.match(line):
        continue
    if "[CLI] Current filter order:" in line: started = when(line)
    if "[CLI] Engine finished processing" in line and started is not None:
        engine.append(when(line) - started); started = None
        if first_result is None: first_result = when(line)
    if "[CLI] Finished processing all images" in line: end = when(line)
    m = re.search(r"\[CLI\] Images in flight at most: (\d+)", line)
    if m: in_flight = max(1, int(m.group(1)))
samples = [tuple(map(float, l.split())) for l in open(cpu_file) if len(l.split()) == 3]
def at(t):
    return min(samples, key=lambda s: abs(s[0] - t))
if not engine or first_result is None or end is None or count < 2:
    print(f"- {in_flight} - -"); sys.exit()
a, b = at(first_result), at(end)
busy = 100.0 * (1 - (b[2] - a[2]) / max(1.0, b[1] - a[1]))
print(f"{sum(engine) / len(engine):.3f} {in_flight} {(end - first_result) / (count - 1):.3f} {busy:.0f}")
EOF
}

report() {
  # name wall user sys peakKB imagesHeld note
  python3 - "$@" "$count" "$cores" "$megapixels" <<'EOF'
import sys
name, wall, user, sys_, peak, held, note, count, cores, mp = sys.argv[1:11]
wall, user, sys_, peak, held = float(wall), float(user), float(sys_), float(peak), int(held)
count, cores, mp = int(count), int(cores), float(mp)
cpu = 100.0 * (user + sys_) / wall / cores
print(f"{name:<34} {count / wall:8.2f} {wall:8.1f} {peak / 1024:9.0f} {held:6d} {peak / 1024 / mp / held:8.1f} {cpu:7.0f}%  {note}")
EOF
}

sharpen_args=(-f jpg -q 90 --sharpen --noise enabled=false --upscale enabled=false --lighting enabled=false
              --color enabled=false --face enabled=false --raw enabled=false)

# One job of one repetition; sets <job>_wall/_user/_sys/_peak (and the
# command-line mode's log figures) and appends the wall time to <job>_walls.
run_job() {
  local job="$1" result
  rm -rf "$work/out-$job"; mkdir -p "$work/out-$job"
  case "$job" in
    default) result="$(run_cli "$app" "$work/out-$job")" ;;
    sharpen) result="$(run_cli "$app" "$work/out-$job" "${sharpen_args[@]}")" ;;
    refdefault) result="$(run_cli "$ref_app" "$work/out-$job")" ;;
    refsharpen) result="$(run_cli "$ref_app" "$work/out-$job" "${sharpen_args[@]}")" ;;
    floor) result="$(run_peer "out-$job" '/usr/bin/time -f "%e %U %S %M" -o "$3" "'"$floor"'" "$1" "$2" 90')" ;;
    magick) result="$(run_peer "out-$job" '/usr/bin/time -f "%e %U %S %M" -o "$3" convert "$1" -unsharp 0x1.5+1.0+0.02 -quality 90 "$2"')" ;;
    vips) result="$(run_peer "out-$job" '/usr/bin/time -f "%e %U %S %M" -o "$3" vips sharpen "$1" "$2[Q=90]"')" ;;
  esac
  local wall user sys_ peak
  read -r wall user sys_ peak <<<"$result"
  printf -v "${job}_wall" %s "$wall"; printf -v "${job}_user" %s "$user"
  printf -v "${job}_sys" %s "$sys_"; printf -v "${job}_peak" %s "$peak"
  local walls="${job}_walls"
  printf -v "$walls" %s "${!walls:-} $wall"
  if [ "$job" = default ] || [ "$job" = sharpen ] || [ "$job" = refdefault ] || [ "$job" = refsharpen ]; then
    local engine held steady steady_cpu
    read -r engine held steady steady_cpu <<<"$(engine_times)"
    printf -v "${job}_engine" %s "$engine"; printf -v "${job}_held" %s "$held"
    printf -v "${job}_steady" %s "$steady"; printf -v "${job}_steady_cpu" %s "$steady_cpu"
    printf -v "${job}_written" %s "$(ls "$work/out-$job" | wc -l)"
  fi
}

jobs=(sharpen default)
[ -n "$ref_app" ] && jobs+=(refsharpen refdefault)
jobs+=("${peers[@]}")
for rep in $(seq "$reps"); do
  shift_by=$(( (rep - 1) % ${#jobs[@]} ))
  order=("${jobs[@]:$shift_by}" "${jobs[@]:0:$shift_by}")
  echo "Repetition $rep of $reps: ${order[*]}"
  for job in "${order[@]}"; do run_job "$job"; done
done

echo
echo "Last repetition:"
printf "%-34s %8s %8s %9s %6s %8s %8s\n" "job ($count x ${megapixels} MP, $cores cores)" "img/s" "wall s" "peak MB" "held" "MB/MP" "CPU"
report "command line, default" "$default_wall" "$default_user" "$default_sys" "$default_peak" "$default_held" "$default_written written"
report "command line, sharpen only" "$sharpen_wall" "$sharpen_user" "$sharpen_sys" "$sharpen_peak" "$sharpen_held" "$sharpen_written written"
if [ -n "$ref_app" ]; then
  report "reference, default" "$refdefault_wall" "$refdefault_user" "$refdefault_sys" "$refdefault_peak" "$refdefault_held" "$refdefault_written written"
  report "reference, sharpen only" "$refsharpen_wall" "$refsharpen_user" "$refsharpen_sys" "$refsharpen_peak" "$refsharpen_held" "$refsharpen_written written"
fi
for peer in "${peers[@]}"; do
  case "$peer" in
    floor) label="bare OpenCV floor (per process)" ;;
    magick) label="ImageMagick unsharp (per process)" ;;
    vips) label="vips sharpen (per process)" ;;
  esac
  w="${peer}_wall"; u="${peer}_user"; sy="${peer}_sys"; pk="${peer}_peak"
  report "$label" "${!w}" "${!u}" "${!sy}" "${!pk}" 1 ""
done
echo
echo "held: the most images held at once (read ahead, in the engine, being written); MB/MP: peak per megapixel per image held"
python3 -c "
for name, wall, engine, steady, cpu in (('default', $default_wall, '$default_engine', '$default_steady', '$default_steady_cpu'),
                                       ('sharpen only', $sharpen_wall, '$sharpen_engine', '$sharpen_steady', '$sharpen_steady_cpu')):
    if engine == '-' or steady == '-':
        print(f'Command line, {name}: no engine times in the log'); continue
    engine, steady = float(engine), float(steady)
    per_image = wall / $count
    print(f'Command line, {name}: {engine:.3f}s in the engine per image; whole run {per_image:.3f}s per image (ratio {per_image / engine:.2f}); '
          f'after start-up {steady:.3f}s per image (ratio {steady / engine:.2f}; target <= 1.10), {1 / steady:.2f} img/s, CPU {cpu}%')"

# Throughput ratios per repetition (each peer against the command line of the
# same repetition): median (smallest-largest).
echo
echo "Throughput of the command-line mode against each peer, $reps repetitions: median (range)"
python3 - "$set_kind" "$sharpen_walls" "$default_walls" "${refsharpen_walls:-}" "${refdefault_walls:-}" \
  "floor=${floor_walls:-}" "magick=${magick_walls:-}" "vips=${vips_walls:-}" <<'EOF'
import sys, statistics
kind, sharpen, default = sys.argv[1], list(map(float, sys.argv[2].split())), list(map(float, sys.argv[3].split()))
refsharpen, refdefault = list(map(float, sys.argv[4].split())), list(map(float, sys.argv[5].split()))
for name, ours, ref in (("sharpen only", sharpen, refsharpen), ("default", default, refdefault)):
    if ref:
        ratios = [r / o for r, o in zip(ref, ours)]
        print(f"  {name:<13} / reference {statistics.median(ratios):5.2f} ({min(ratios):.2f}-{max(ratios):.2f})")
targets = {("sharpen", "magick"): ">= 5", ("sharpen", "floor"): ">= 0.8", ("default", "magick"): ">= 3"}
for entry in sys.argv[6:]:
    peer, walls = entry.split("=", 1)
    walls = list(map(float, walls.split()))
    if not walls:
        continue
    for name, ours in (("sharpen", sharpen), ("default", default), ("refsharpen", refsharpen), ("refdefault", refdefault)):
        if not ours:
            continue
        ratios = [p / o for p, o in zip(walls, ours)]
        target = targets.get((name, peer))
        note = f"  (target {target} on photos)" if target and kind == "photos" else ""
        label = {"sharpen": "sharpen only", "refsharpen": "ref. sharpen", "refdefault": "ref. default"}.get(name, name)
        print(f"  {label:<13} / {peer:<7} {statistics.median(ratios):5.2f} ({min(ratios):.2f}-{max(ratios):.2f}){note}")
EOF
if [ -n "$ref_app" ]; then
  for job in default sharpen; do
    differ=0
    for f in "$work/out-$job"/*; do
      cmp -s "$f" "$work/out-ref$job/$(basename "$f")" || differ=$((differ + 1))
    done
    echo "Outputs of the last repetition, $job: $differ of $(ls "$work/out-$job" | wc -l) differ from the reference's"
  done
fi
