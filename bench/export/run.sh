#!/usr/bin/env bash
# Batch export through the window against the command-line mode on the same
# generated photographs and the same seeded settings store.
#
#   bash bench/export/run.sh [build-dir] [image-count] [runs] [formats]
#
# Defaults: build, 20 images of 4000x3000 (12 MP, samples/make-photo.sh),
# three runs of each side, formats "jpeg tiff": the default JPEG (quality 95)
# and 16-bit ZIP TIFF (the command line's "-f tiff -d 16 -tc zip", the
# matching export settings in the window's store). The store has Vureruviz's
# filters on with its upscaling off, so every image is processed at its size.
#
# The window runs under an X server of its own with private HOME and XDG
# folders; once every thumbnail is in the cache, Ctrl+A, Ctrl+S and Return
# start the batch into a browsed folder. Its time runs from "[EXPORT]
# Starting export with index" to "[EXPORT] All images exported"; the command
# line's from "[CLI] Running CLI" to "[CLI] Finished processing all images",
# both from the log file's timestamps. The two sides alternate, the first of
# each pair turning from run to run. Every wait is bounded: a run that does
# not start or finish in time stops the benchmark with a message.
#
# Reports each run (seconds, peak resident memory, load average, the
# window's longest GUI-thread stall during the batch from its stall probe,
# session writes per image, frames drawn), then per format the medians with their ranges,
# images per second, the median ratio window / command line (target 1.2 or
# less) and the longest stall (target 100 ms). Both stores choose "All" for
# Vureruviz's selections, so that the two sides select alike. A figure is
# void, and says so, unless every run's two sets of outputs have equal sizes and
# differ by at most one level (of 255) in mean absolute difference.
#
# REFERENCE_BUILD=<build> runs that build's window in the same turns (see
# reference_turn); EXPORT_TIMELINE=1 keeps each window run's stage record,
# which bench/export/gaps.py reads.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
common="$root/tests/pictora/scenario/export-common.sh"

# ---- Inside the X server: one window run ------------------------------------
#   run.sh --window PROGRAM COUNT PHOTO...
# Writes the program's peak resident memory (KB) to $HOME/peak.kb and its
# exit status after SIGTERM to $HOME/exit.code.
if [ "${1:-}" = "--window" ]; then
    app="$2"; count="$3"; shift 3
    log="$HOME/run.log"
    . "$common"
    "$app" "$@" >"$log" 2>&1 &
    pid=$!
    stop() {
        kill -TERM "$pid" 2>/dev/null || true
        wait_for 300 sh -c "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null || true
        code=0
        wait "$pid" 2>/dev/null || code=$?
        echo "$code" >"$HOME/exit.code"
    }
    # The strip makes the thumbnails of its visible tiles only: they exist
    # once there is one per image or their number has held for 3 s.
    made=0
    held=0
    thumbnails() {
        now=$(find "$XDG_CACHE_HOME" -path '*/thumbnails/*.jpg' 2>/dev/null | wc -l)
        if [ "$now" -gt 0 ] && [ "$now" -eq "$made" ]; then held=$((held + 1)); else held=0; fi
        made=$now
        [ "$made" -ge "$count" ] || [ "$held" -ge 30 ]
    }
    wait_for 600 visible || { echo "no window appeared within 60 s"; stop; exit 1; }
    window=$(xdotool search --onlyvisible --name . | head -n 1)
    # Twenty tiles fill the strip: the click goes to the first one, the
    # current image already, so that it loads nothing.
    click="65 715"
    wait_for 1800 thumbnails || { echo "the thumbnails were still coming after 180 s ($made)"; stop; exit 1; }
    start_batch 1 || { stop; exit 1; }
    # A minute per image is far beyond any healthy run.
    wait_for $((count * 600)) at_least "[EXPORT] All images exported" 1 \
        || { echo "the batch did not finish within $count minutes"; stop; exit 1; }
    awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" >"$HOME/peak.kb"
    stop
    exit 0
fi

# ---- Outside --------------------------------------------------------------
build="${1:-$root/build}"
count="${2:-20}"
runs="${3:-3}"
formats="${4:-jpeg tiff}"
app="$build/bin/vorne-didiv-zidi"

for tool in "$app" xvfb-run xdotool convert compare identify timeout /usr/bin/time python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 2; }
done
for format in $formats; do
    case "$format" in
        jpeg | tiff) ;;
        *) echo "format: jpeg or tiff, not $format" >&2; exit 2 ;;
    esac
done

work="$(mktemp -d "${TMPDIR:-/tmp}/export-bench.XXXXXX")"
# EXPORT_BENCH_KEEP=1 keeps the folder: the photographs, the last outputs
# and each run's log under logs/.
[ -n "${EXPORT_BENCH_KEEP:-}" ] && echo "Keeping $work" || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/logs"
echo "Generating $count photographs of 4000x3000 in $work/in"
seq -w 1 "$count" | xargs -P 3 -I{} bash "$root/samples/make-photo.sh" "$work/in/img_{}.jpg" 4000x3000 {}
photos=("$work"/in/*.jpg)
. "$common"

# seed_store FORMAT CHOSEN-FOLDER: a fresh private home whose store both
# sides read.
seed_store() {
    rm -rf "${work:?}/home"
    mkdir -p "$work/home/config/VorneLabs" "$work/home/data" "$work/home/cache" "$work/home/rt"
    chmod 700 "$work/home/rt"
    {
        printf '[General]\nhasMigrated=true\nquentaDialogShown=true\nautopilotTogglePromptShown=true\n'
        printf 'autopilotRecommendFilters=true\nautopilotUpscalingType=none\nexitBehavior=always\n'
        # A fixed selection for Sharpen and White Balance: under "Auto" the
        # window's choice follows when the subject decision arrives, which
        # makes its outputs differ from the command line's.
        printf 'autopilotSubjectType=All\n'
        printf 'saveFolderValue=%s\noutputFolderList=%s\n' "$2" "$(output_folder_list "$2")"
        if [ "$1" = tiff ]; then
            printf 'saveImageFormat=tiff\nsaveTiffCompression=zip\nsaveTiffBitDepth=16\n'
        fi
    } >"$work/home/config/VorneLabs/Vorne Didiv Zidi.conf"
}

private_home() {
    env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
        XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/home/rt" "$@"
}

# Seconds between the first log lines holding $1 and $2, in the log files
# of the current home.
span() {
    find "$work/home" -name '*.vnlog' -print0 | xargs -0 -r cat | python3 -c '
import re, sys, datetime
first, last = sys.argv[1:3]
lines = sys.stdin.read().splitlines()
stamp = re.compile(r"^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+)")
def when(text):
    for line in lines:
        if text in line:
            m = stamp.search(line)
            if m:
                return datetime.datetime.fromisoformat(m.group(1))
    sys.exit(f"no log line with {text!r}")
print(f"{(when(last) - when(first)).total_seconds():.2f}")' "$1" "$2"
}

load() { cut -d' ' -f1 /proc/loadavg; }

# The window's log within its batch: the longest GUI-thread stall, the
# stalls over 100 ms, the session writes per image and the frames the
# window drew ("longest over100 writes frames"). The program logs a stall of
# 50 ms or more, and its frames drawn each second, with VORNE_STALL_PROBE=50.
batch_digest() {
    find "$work/home" -name '*.vnlog' -print0 | xargs -0 -r cat | python3 -c '
import re, sys
count = int(sys.argv[1])
inside = False
longest = over = writes = frames = 0
for line in sys.stdin:
    if "[EXPORT] Starting export with index" in line:
        inside = True
    if not inside:
        continue
    m = re.search(r"\[STALL\] GUI thread held for (\d+) ms", line)
    if m:
        longest = max(longest, int(m.group(1)))
        over += int(m.group(1)) > 100
    writes += "Session files log written." in line
    m = re.search(r"\[FRAMES\] (\d+) drawn", line)
    if m:
        frames += int(m.group(1))
    if "[EXPORT] All images exported" in line:
        break
print(longest, over, f"{writes / count:.1f}", frames)' "$count"
}


# The current home's log files, kept as logs/NAME.vnlog (and the window's
# console output as logs/NAME.console.log).
keep_log() {
    find "$work/home" -name '*.vnlog' -print0 | xargs -0 -r cat >"$work/logs/$1.vnlog"
    # The window's console output holds its debug lines as well.
    [ ! -f "$work/home/run.log" ] || cp "$work/home/run.log" "$work/logs/$1.console.log"
}

# run_window FORMAT RUN, run_cli FORMAT RUN: each prints "seconds peakKB load".
run_window() {
    local format="$1"
    seed_store "$format" "$work/win"
    rm -rf "$work/win"; mkdir -p "$work/win"
    local before; before="$(load)"
    # EXPORT_TIMELINE=1: the window's stage record as logs/FORMAT-RUN-window.timeline
    # (bench/export/gaps.py reads it).
    local timeline=()
    [ -z "${EXPORT_TIMELINE:-}" ] || timeline=(VORNE_STAGE_TIMELINE="$work/logs/$format-$2-window.timeline")
    private_home QT_QPA_PLATFORM=xcb VORNE_BYPASS_CRASHPAD=1 VORNE_INTERCOM_NAME="export-bench-$$" VORNE_STALL_PROBE=50 \
        "${timeline[@]}" \
        xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" --window "$app" "$count" "${photos[@]}" >&2 \
        || { echo "window run failed; its output ends:" >&2; tail -n 30 "$work/home/run.log" >&2; exit 1; }
    keep_log "$format-$2-window"
    code="$(cat "$work/home/exit.code")"
    [ "$code" = 0 ] || echo "window run $format $2: the program ended with $code after SIGTERM" >&2
    echo "$(span "[EXPORT] Starting export with index" "[EXPORT] All images exported") $(cat "$work/home/peak.kb") $before $(batch_digest)"
}

run_cli() {
    local format="$1" options=()
    [ "$format" = tiff ] && options=(-f tiff -d 16 -tc zip)
    seed_store "$format" "$work/cli"
    rm -rf "$work/cli"; mkdir -p "$work/cli"
    local before; before="$(load)"
    private_home /usr/bin/time -f "%M" -o "$work/cli.kb" timeout $((count * 60)) \
        "$app" --cli "$work/in" -o "$work/cli" "${options[@]}" >"$work/cli.out" 2>&1 \
        || { echo "command-line run failed; its output ends:" >&2; tail -n 30 "$work/cli.out" >&2; exit 1; }
    keep_log "$format-$2-cli"
    echo "$(span "[CLI] Running CLI" "[CLI] Finished processing all images") $(tail -n 1 "$work/cli.kb") $before"
}

# Compares the two sets of outputs; prints the largest mean absolute
# difference in levels of 255, or "void: <reason>".
compare_outputs() {
    local made name stem other mae worst=0
    made="$(find "$work/win" -maxdepth 1 -type f | wc -l)"
    [ "$made" -eq "$count" ] || { echo "void: the window wrote $made files, not $count"; return; }
    made="$(find "$work/cli" -maxdepth 1 -type f | wc -l)"
    [ "$made" -eq "$count" ] || { echo "void: the command line wrote $made files, not $count"; return; }
    for file in "$work"/cli/*; do
        name="$(basename "$file")"
        stem="${name%%.*}"
        other="$(find "$work/win" -maxdepth 1 -name "${stem%%-*}-*" | head -n 1)"
        [ -n "$other" ] || { echo "void: no window output for $name"; return; }
        [ "$(identify -format %wx%h "$file")" = "$(identify -format %wx%h "$other")" ] \
            || { echo "void: sizes differ for $name"; return; }
        # compare prints "absolute (normalised)" and exits 1 when they differ.
        mae="$(compare -metric MAE "$file" "$other" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')" || true
        [ -n "$mae" ] || { echo "void: compare failed for $name"; return; }
        worst="$(python3 -c "print(max($worst, $mae * 255))")"
    done
    python3 -c "import sys; print('%.3f' % $worst if $worst <= 1 else 'void: outputs differ by %.3f levels' % $worst)"
}

summary="$work/summary.txt"
: >"$summary"
# REFERENCE_BUILD=<build>: in each turn that build's window runs the same
# batch too, before or after ours in turns, against the same command-line
# run (of this build); its figures are reported as "FORMAT-reference".
# One window's turn against the command line's run: its line, and its row
# of the summary under KEY.
report_turn() {
    local label="$1" key="$2" w="$3" c="$4" check
    check="$(compare_outputs)"
    read -r ws wkb wload stall over writes frames <<<"$w"
    read -r cs ckb cload <<<"$c"
    echo "$label: window $ws s (peak $((wkb / 1024)) MB, load $wload, longest GUI stall $stall ms," \
        "$over stalls over 100 ms, $writes session writes per image, $frames frames drawn)," \
        "command line $cs s (peak $((ckb / 1024)) MB, load $cload), ratio" \
        "$(python3 -c "print('%.2f' % ($ws / $cs))"), outputs: $check"
    echo "$key $ws $wkb $cs $ckb $stall $check" >>"$summary"
}
reference_turn() {
    local format="$1" run="$2" c="$3" w
    w="$(app="$REFERENCE_BUILD/bin/vorne-didiv-zidi" run_window "$format" "$run-reference")"
    report_turn "$format run $run, reference" "$format-reference" "$w" "$c"
    rm -rf "$work/win-reference"; cp -r "$work/win" "$work/win-reference"
}
for format in $formats; do
    for run in $(seq 1 "$runs"); do
        if [ -n "${REFERENCE_BUILD:-}" ]; then
            # The command line first, so that each window's outputs are
            # compared with it; the reference's window first in even turns.
            c="$(run_cli "$format" "$run")"
            [ $((run % 2)) -eq 1 ] || reference_turn "$format" "$run" "$c"
            w="$(run_window "$format" "$run")"
        elif [ $((run % 2)) -eq 1 ]; then
            w="$(run_window "$format" "$run")"; c="$(run_cli "$format" "$run")"
        else
            c="$(run_cli "$format" "$run")"; w="$(run_window "$format" "$run")"
        fi
        report_turn "$format run $run" "$format" "$w" "$c"
        rm -rf "$work/win-ours"; cp -r "$work/win" "$work/win-ours"
        if [ -n "${REFERENCE_BUILD:-}" ] && [ $((run % 2)) -eq 1 ]; then
            reference_turn "$format" "$run" "$c"
        fi
        if [ -n "${REFERENCE_BUILD:-}" ]; then
            same=0
            for file in "$work"/win-ours/*; do
                ! cmp -s "$file" "$work/win-reference/$(basename "$file")" || same=$((same + 1))
            done
            echo "$format run $run: $same of $count window outputs byte-identical to the reference's"
        fi
    done
done

python3 - "$count" "$summary" <<'EOF'
import statistics, sys
count = int(sys.argv[1])
rows = {}
for line in open(sys.argv[2]):
    fmt, ws, wkb, cs, ckb, stall, check = line.split(maxsplit=6)
    rows.setdefault(fmt, []).append((float(ws), int(wkb), float(cs), int(ckb), check.strip(), int(stall)))
for fmt, runs in rows.items():
    w = [r[0] for r in runs]; c = [r[2] for r in runs]
    ratios = [r[0] / r[2] for r in runs]
    print(f"{fmt}: window median {statistics.median(w):.1f} s ({min(w):.1f}-{max(w):.1f}), "
          f"{count / statistics.median(w):.2f} images/s, peak {max(r[1] for r in runs) // 1024} MB; "
          f"command line median {statistics.median(c):.1f} s ({min(c):.1f}-{max(c):.1f}), "
          f"{count / statistics.median(c):.2f} images/s, peak {max(r[3] for r in runs) // 1024} MB")
    print(f"{fmt}: median ratio window / command line {statistics.median(ratios):.2f} "
          f"({min(ratios):.2f}-{max(ratios):.2f}), target 1.2 or less")
    void = [r[4] for r in runs if r[4].startswith("void")]
    if void:
        print(f"{fmt}: VOID figure: {void[0]}")
    else:
        print(f"{fmt}: outputs of equal sizes, largest mean absolute difference "
              f"{max(float(r[4]) for r in runs):.3f} levels")
    stalls = [r[5] for r in runs]
    print(f"{fmt}: longest GUI-thread stall during the batch {statistics.median(stalls)} ms median "
          f"({min(stalls)}-{max(stalls)}), target 100 ms or less")
print("Both stores hold autopilotSubjectType=All, so that the two sides choose the same selections.")
EOF
