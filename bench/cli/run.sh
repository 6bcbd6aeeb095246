#!/usr/bin/env bash
# Batch benchmark of the command-line mode, with vips and ImageMagick on the
# same generated photographs.
#
#   bash bench/cli/run.sh [build-dir] [image-count] [width]x[height]
#
# Defaults: build, 20 images of 4000x3000 (12 MP). Reports images per
# second, peak memory, CPU use and, for the command-line mode, the time per
# image against the time its filters took in the engine, and peak memory per
# megapixel per image held at once.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
count="${2:-20}"
size="${3:-4000x3000}"
app="$build/bin/vorne-didiv-zidi"
cores="$(nproc)"

for tool in "$app" convert vips /usr/bin/time python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool (build the app; bash scripts/install-deps.sh)" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/cli-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/home"
width="${size%x*}"; height="${size#*x}"
megapixels="$(python3 -c "print(round($width*$height/1e6, 2))")"

echo "Generating $count photographs of ${size} (${megapixels} MP) in $work/in"
seq -w 1 "$count" | xargs -P "$cores" -I{} bash "$root/samples/make-photo.sh" "$work/in/img_{}.jpg" "$size" {}

# One run of the command-line mode with a private settings store and log
# folder (so the default Vureruviz preferences apply). Prints: wall user sys peakKB
run_cli() {
  local out="$1"; shift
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
    "$app" --cli "$work/in" -o "$out" "$@" >"$work/cli.out" 2>"$work/cli.err"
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

echo
echo "Command-line mode, default Vureruviz preferences"
read -r cli_wall cli_user cli_sys cli_peak <<<"$(run_cli "$work/out-default")"
read -r in_engine cli_held steady steady_cpu <<<"$(engine_times)"
written="$(ls "$work/out-default" | wc -l)"

echo "Command-line mode, sharpen only, JPEG quality 90"
read -r sh_wall sh_user sh_sys sh_peak <<<"$(run_cli "$work/out-sharpen" -f jpg -q 90 --sharpen \
  --noise enabled=false --upscale enabled=false --lighting enabled=false --color enabled=false \
  --face enabled=false --raw enabled=false)"
read -r sh_in_engine sh_held sh_steady sh_steady_cpu <<<"$(engine_times)"

echo "vips: resize to half + sharpen, one process per core"
mkdir -p "$work/vips"
read -r v_wall v_user v_sys v_peak <<<"$(run_peer vips \
  '/usr/bin/time -f "%e %U %S %M" -o "$3" sh -c "vips resize \"\$0\" \"\$1.v\" 0.5 && vips sharpen \"\$1.v\" \"\$1[Q=90]\" && rm -f \"\$1.v\"" "$1" "$2"')"

echo "ImageMagick: unsharp, quality 90, one process per core"
mkdir -p "$work/magick"
read -r m_wall m_user m_sys m_peak <<<"$(run_peer magick \
  '/usr/bin/time -f "%e %U %S %M" -o "$3" convert "$1" -unsharp 0x1.5+1.0+0.02 -quality 90 "$2"')"

echo
printf "%-34s %8s %8s %9s %6s %8s %8s\n" "job ($count x ${megapixels} MP, $cores cores)" "img/s" "wall s" "peak MB" "held" "MB/MP" "CPU"
report "command line, default" "$cli_wall" "$cli_user" "$cli_sys" "$cli_peak" "$cli_held" "$written written"
report "command line, sharpen only" "$sh_wall" "$sh_user" "$sh_sys" "$sh_peak" "$sh_held" ""
report "vips resize+sharpen (per process)" "$v_wall" "$v_user" "$v_sys" "$v_peak" 1 ""
report "ImageMagick unsharp (per process)" "$m_wall" "$m_user" "$m_sys" "$m_peak" 1 ""
echo
echo "held: the most images held at once (read ahead, in the engine, being written); MB/MP: peak per megapixel per image held"
python3 -c "
for name, wall, engine, steady, cpu in (('default', $cli_wall, '$in_engine', '$steady', '$steady_cpu'),
                                       ('sharpen only', $sh_wall, '$sh_in_engine', '$sh_steady', '$sh_steady_cpu')):
    if engine == '-' or steady == '-':
        print(f'Command line, {name}: no engine times in the log'); continue
    engine, steady = float(engine), float(steady)
    per_image = wall / $count
    print(f'Command line, {name}: {engine:.3f}s in the engine per image; whole run {per_image:.3f}s per image (ratio {per_image / engine:.2f}); '
          f'after start-up {steady:.3f}s per image (ratio {steady / engine:.2f}; target <= 1.10), {1 / steady:.2f} img/s, CPU {cpu}%')"
python3 -c "
cli = $count / $sh_wall; magick = $count / $m_wall
steady = '$sh_steady'
after = f', after start-up {1 / float(steady) / magick:.2f}x' if steady != '-' else ''
print(f'Sharpen-only throughput against ImageMagick: whole run {cli / magick:.2f}x{after} (target >= 5x)')"
