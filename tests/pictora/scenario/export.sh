#!/bin/sh
# A batch export through the real program, on an X server of its own with
# private HOME and XDG folders, Vureruviz's filters on and its upscaling off
# (the outputs keep the inputs' size and the run stays short), and a chosen
# output folder seeded as if browsed to:
#   - three generated noisy JPEGs open; select all (Ctrl+A), Export (Ctrl+S),
#     Return. The log's "[EXPORT] All images exported" ends the wait. Each
#     photograph gives exactly one "<base>-vorne<filter suffix>.jpg" in the
#     chosen folder, a JPEG that decodes whole at its input's size; nothing
#     lands beside the inputs and no temporary file is left anywhere;
#   - a second batch without overwriting writes three new names and leaves
#     the first three byte-identical;
#   - the inputs stay byte-identical, the trace has "Export Finished" with
#     "images_total" 3, and SIGTERM sent as soon as the second batch's
#     log line is there (the way a logout comes) ends the program with 0;
#   - no warning, of QML or else, in the program's output.
# A screenshot of the first finished dialog goes to OUTPUT-DIR/export-1.png.
#
#   export.sh PROGRAM OUTPUT-DIR
set -u

count=3
. "$(dirname "$0")/export-common.sh"

# ---- Inside the X server ---------------------------------------------------
if [ "${1:-}" = "--run" ]; then
    program=$2
    out=$3
    photos=$4
    chosen=$5
    log=$HOME/run.log
    "$program" "$photos/alpha.jpg" "$photos/beta.jpg" "$photos/gamma.jpg" >"$log" 2>&1 &
    pid=$!

    session_lists() {
        session=$(find "$HOME" -name lastSession.json | head -n 1)
        [ -n "$session" ] && python3 - "$session" "$1" <<'EOF' 2>/dev/null
import json, sys
record = json.load(open(sys.argv[1]))
sys.exit(0 if len(record.get("loadedImages", [])) == int(sys.argv[2]) else 1)
EOF
    }

    wait_for 300 visible || { echo "no window appeared"; exit 1; }
    window=$(xdotool search --onlyvisible --name . | head -n 1)
    # Every photograph is in the strip before Select all.
    wait_for 300 session_lists $count || { echo "the session never listed $count images"; exit 1; }

    # batch N: the N-th batch, started and waited for.
    batch() {
        start_batch "$1" || return 1
        wait_for 1200 at_least "[EXPORT] All images exported" "$1" \
            || { echo "batch $1 did not finish"; return 1; }
    }
    status=0
    batch 1 || status=1
    import -window root "$out/export-1.png"
    # The first batch's files, to be left alone by the second one.
    (cd "$chosen" && md5sum *) >"$HOME/first.md5" 2>/dev/null
    # No pause after the second one: the program ends while its last
    # image is still shown and its work since the export is in flight.
    [ $status -eq 0 ] && { batch 2 || status=1; }

    # Still answering: the window is there and SIGTERM ends it cleanly.
    visible || { echo "the window went away"; status=1; }
    kill -TERM $pid
    wait_for 200 sh -c '! kill -0 '$pid' 2>/dev/null' || true
    if kill -0 $pid 2>/dev/null; then
        echo "the program did not end on SIGTERM"
        kill -KILL $pid
        status=1
    fi
    wait $pid
    code=$?
    [ $code -eq 0 ] || { echo "the program ended with $code"; status=1; }
    exit $status
fi

# ---- Outside: photographs, store, checks ------------------------------------
program=$1
out=$2
mkdir -p "$out"
home=$(mktemp -d "${TMPDIR:-/tmp}/vorne-export.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
photos=$home/photos
chosen=$home/exported
mkdir -p "$home/config/VorneLabs" "$home/data" "$home/cache" "$home/rt" "$photos" "$chosen"
chmod 700 "$home/rt"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The output folder list holds the chosen folder first, as a browse leaves it.
folders=$(output_folder_list "$chosen") || exit 1
cat >"$home/config/VorneLabs/Vorne Didiv Zidi.conf" <<EOF
[General]
hasMigrated=true
quentaDialogShown=true
autopilotTogglePromptShown=true
autopilotRecommendFilters=true
autopilotUpscalingType=none
exitBehavior=always
saveFolderValue=$chosen
outputFolderList=$folders
EOF

seed=7
for name in alpha beta gamma; do
    convert -seed $seed -size 640x480 plasma:fractal -attenuate 0.6 +noise Gaussian -quality 92 \
        "$photos/$name.jpg" || exit 1
    seed=$((seed + 1))
done
(cd "$photos" && md5sum *.jpg) >"$home/inputs.md5"

HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
XDG_RUNTIME_DIR=$home/rt QT_QPA_PLATFORM=xcb VORNE_BYPASS_CRASHPAD=1 VORNE_INTERCOM_NAME="export-$$" \
VORNE_EVENT_TRACE=$home/trace.jsonl \
    xvfb-run -a -s "-screen 0 1920x1080x24" sh "$0" --run "$program" "$out" "$photos" "$chosen"
[ $? -eq 0 ] || fail "the run inside the X server failed"

# Each photograph: one output per batch in the chosen folder, none beside it.
for name in alpha beta gamma; do
    made=$(find "$chosen" -maxdepth 1 -name "$name-vorne*.jpg" | wc -l)
    [ "$made" -eq 2 ] || fail "$name: $made files in the chosen folder after two batches"
done
total=$(find "$chosen" -mindepth 1 | wc -l)
[ "$total" -eq $((2 * count)) ] || fail "the chosen folder holds $total entries:" "$(ls -A "$chosen")"
beside=$(find "$photos" -mindepth 1 ! -name alpha.jpg ! -name beta.jpg ! -name gamma.jpg)
[ -z "$beside" ] || fail "files appeared beside the inputs: $beside"
# The writer's temporary files are hidden names beside the target.
leftovers=$(find "$photos" "$chosen" -name '.*')
[ -z "$leftovers" ] || fail "temporary files were left: $leftovers"

# Every output decodes whole as a JPEG at its input's size.
for file in "$chosen"/*; do
    [ -e "$file" ] || continue
    [ -s "$file" ] || { fail "$file is empty"; continue; }
    facts=$(identify -format '%m %wx%h' "$file" 2>/dev/null)
    [ "$facts" = "JPEG 640x480" ] || fail "$(basename "$file") reads as '$facts'"
    convert -regard-warnings "$file" null: 2>/dev/null || fail "$(basename "$file") does not decode whole"
done

(cd "$photos" && md5sum -c --quiet "$home/inputs.md5") || fail "the inputs changed"
if [ -s "$home/first.md5" ]; then
    (cd "$chosen" && md5sum -c --quiet "$home/first.md5") || fail "the second batch changed the first one's files"
else
    fail "the first batch left nothing to compare"
fi
grep '"name":"Export Finished"' "$home/trace.jsonl" 2>/dev/null | head -n 1 | grep -q "\"images_total\":$count" \
    || fail "no \"Export Finished\" with images_total $count"
# The log's level word stands before a bar, behind colour codes.
if sed 's/\x1b\[[0-9;]*m//g' "$home/run.log" | grep -qE "(Warn|Critical|Fatal) \|"; then
    fail "the program printed warnings:"
    sed 's/\x1b\[[0-9;]*m//g' "$home/run.log" | grep -E "(Warn|Critical|Fatal) \|" | head -20
fi

if [ $failures -ne 0 ]; then
    echo "$failures failure(s); the program's output ends:"
    tail -n 40 "$home/run.log"
    exit 1
fi
echo "export scenario passed"
