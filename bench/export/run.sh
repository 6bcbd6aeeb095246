#!/usr/bin/env bash
# Batch export through the window against the command-line mode on the same
# generated photographs and settings store.
#
#   bash bench/export/run.sh [build-dir] [image-count] [runs] [-- extra command-line options]
#
# Defaults: build, 20 images of 4000x3000 (12 MP), three alternating runs of
# each. The window runs under its own Xvfb with a seeded store; once the
# thumbnails exist, Ctrl+A, Ctrl+S and Return start the batch (xdotool). The
# window's time runs from "[EXPORT] Starting export with index" to "[EXPORT]
# All images exported", the command line's from "[CLI] Running CLI" to "[CLI]
# Finished processing all images", both read from the log's timestamps.
# Reports each run, the median ratio (target 1.2 or less), images per
# second and peak memory; the figure is void unless both sets of outputs
# have equal sizes and differ by at most one level on average.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
count="${2:-20}"
runs="${3:-3}"
shift $(( $# < 3 ? $# : 3 ))
[ "${1:-}" = "--" ] && shift
extra=("$@")
app="$build/bin/vorne-didiv-zidi"

for tool in "$app" xvfb-run xdotool convert compare identify /usr/bin/time python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/export-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
echo "Generating $count photographs of 4000x3000 in $work/in"
seq -w 1 "$count" | xargs -P "$(nproc)" -I{} bash "$root/samples/make-photo.sh" "$work/in/img_{}.jpg" 4000x3000 {}

seed_store() {
  rm -rf "$work/home"; mkdir -p "$work/home/config/VorneLabs" "$work/home/data" "$work/home/cache" "$work/home/rt"
  chmod 700 "$work/home/rt"
  printf '[General]\nhasMigrated=true\nquentaDialogShown=true\nautopilotTogglePromptShown=true\nexitBehavior=always\n' \
    >"$work/home/config/VorneLabs/Vorne Didiv Zidi.conf"
}

# Seconds between the first lines of the log matching $2 and $3.
span() {
  python3 - "$1" "$2" "$3" <<'PY'
import re, sys, datetime
path, first, last = sys.argv[1:4]
stamp = re.compile(r"(\d{4}-\d\d-\d\d[ T]\d\d:\d\d:\d\d(?:\.\d+)?)")
def when(pattern):
    for line in open(path, errors="replace"):
        if pattern in line:
            m = stamp.search(line)
            if m:
                return datetime.datetime.fromisoformat(m.group(1).replace(" ", "T"))
    sys.exit(f"no line with {pattern!r} in {path}")
print(f"{(when(last) - when(first)).total_seconds():.2f}")
PY
}

log_of() { find "$work/home" -name '*.log' -newer "$work/mark" | head -n 1; }

run_window() {
  seed_store; rm -rf "$work/win"; mkdir -p "$work/win"; cp "$work/in"/*.jpg "$work/win/"
  touch "$work/mark"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
  XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/home/rt" QT_QPA_PLATFORM=xcb VORNE_BYPASS_CRASHPAD=1 \
  VORNE_INTERCOM_NAME="export-bench-$$" \
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
      /usr/bin/time -f "%M" -o "$1/window.mem" "$2" "$1"/win/*.jpg >"$1/window.out" 2>&1 & pid=$!
      sleep 20
      # No window manager: a click on the strip'"'"'s empty part activates the window.
      window=$(xdotool search --onlyvisible --class vorne | head -n 1)
      xdotool windowfocus "$window"; xdotool mousemove --window "$window" 780 740 click 1; sleep 0.5
      xdotool key ctrl+a; sleep 1; xdotool key ctrl+s; sleep 2; xdotool key Return
      until [ "$(ls "$1"/win/*-vorne*.jpg 2>/dev/null | wc -l)" -ge "$3" ]; do sleep 0.5; done
      sleep 3; kill -TERM $pid; wait $pid' _ "$work" "$app" "$count"
  span "$(log_of)" "[EXPORT] Starting export with index" "[EXPORT] All images exported"
}

run_cli() {
  seed_store; rm -rf "$work/cli"; mkdir -p "$work/cli"
  touch "$work/mark"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    /usr/bin/time -f "%M" -o "$work/cli.mem" "$app" --cli "$work/in" -o "$work/cli" "${extra[@]}" \
    >"$work/cli.out" 2>&1
  span "$(log_of)" "[CLI] Running CLI" "[CLI] Finished processing all images"
}

window_times=(); cli_times=()
for run in $(seq 1 "$runs"); do
  w="$(run_window)"; c="$(run_cli)"
  window_times+=("$w"); cli_times+=("$c")
  echo "run $run: window ${w} s ($(cat "$work/window.mem") KB peak), command line ${c} s ($(cat "$work/cli.mem") KB peak)"
done

# The outputs must match for the figure to count.
void=""
for file in "$work"/cli/*; do
  name="$(basename "$file")"; other="$(ls "$work"/win/"${name%%-*}"*-vorne* 2>/dev/null | head -n 1)"
  [ -n "$other" ] || { void="missing window output for $name"; break; }
  [ "$(identify -format %wx%h "$file")" = "$(identify -format %wx%h "$other")" ] || { void="sizes differ: $name"; break; }
  mae="$(compare -metric MAE "$file" "$other" null: 2>&1 | sed 's/.*(\(.*\))/\1/')"
  python3 -c "import sys; sys.exit(0 if float('$mae') * 255 <= 1 else 1)" || { void="outputs differ: $name ($mae)"; break; }
done

python3 - "$count" "${window_times[*]}" "${cli_times[*]}" "$void" <<'PY'
import statistics, sys
count = int(sys.argv[1]); w = list(map(float, sys.argv[2].split())); c = list(map(float, sys.argv[3].split()))
ratios = [a / b for a, b in zip(w, c)]
print(f"window {min(w):.1f}-{max(w):.1f} s ({count / statistics.median(w):.2f} images/s), "
      f"command line {min(c):.1f}-{max(c):.1f} s ({count / statistics.median(c):.2f} images/s)")
print(f"median ratio {statistics.median(ratios):.2f} (target 1.2 or less)")
if sys.argv[4]:
    print("VOID:", sys.argv[4])
PY
