#!/bin/sh
# A batch export through the real program, on an X server of its own with
# private HOME and XDG folders and Vureruviz's filters on: two generated
# noisy JPEGs open, select all (Ctrl+A), Export (Ctrl+S), Return. Two files
# "<base>-vorne<filter suffix>.jpg" appear next to the inputs and decode at
# the inputs' size, the inputs stay byte-identical, and the trace has
# "Export Finished" with "images_total" 2. A second export without
# overwriting writes new names and leaves the first files byte-identical.
# Screenshots of the finished dialog go to OUTPUT-DIR/export-*.png.
#
#   export.sh PROGRAM OUTPUT-DIR
set -u

if [ "${1:-}" = "--run" ]; then
    program=$2
    out=$3
    photos=$4
    log=$HOME/run.log
    "$program" "$photos/alpha.jpg" "$photos/beta.jpg" >"$log" 2>&1 &
    pid=$!
    tries=0
    until xdotool search --onlyvisible --name . >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -gt 300 ] && { echo "no window appeared"; exit 1; }
        sleep 0.1
    done
    window=$(xdotool search --onlyvisible --name . | head -n 1)
    # Both images read and analysed before the batch starts.
    sleep 12
    exports() { find "$photos" -maxdepth 1 -name '*-vorne*.jpg' | sort; }
    batch() {
        # No window manager runs here: a click on the strip's empty part
        # makes the window active, so that its shortcuts take the keys.
        xdotool windowfocus "$window"
        xdotool mousemove --window "$window" 780 740 click 1
        sleep 0.5
        xdotool key ctrl+a
        sleep 1
        xdotool key ctrl+s
        sleep 2
        xdotool key Return
        tries=0
        until [ "$(exports | wc -l)" -ge "$1" ]; do
            tries=$((tries + 1))
            [ $tries -gt 1200 ] && return 1
            sleep 0.1
        done
        sleep 2
        import -window root "$out/export-$1.png"
        # A finished batch: Return hides the dialog.
        xdotool key Return
        sleep 1
    }
    status=0
    batch 2 || { echo "the first batch wrote $(exports | wc -l) files"; status=1; }
    first=$(exports)
    sums=$(md5sum $first)
    batch 4 || { echo "the second batch wrote $(exports | wc -l) files"; status=1; }
    echo "$sums" | md5sum -c --quiet || { echo "the first exports changed"; status=1; }
    for file in $(exports); do
        size=$(identify -format '%wx%h' "$file" 2>/dev/null)
        [ "$size" = "1600x1200" ] || { echo "$file decodes at '$size'"; status=1; }
    done
    kill -TERM $pid
    wait $pid
    exit $status
fi

program=$1
out=$2
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/VorneLabs" "$home/data" "$home/cache" "$home/rt" "$home/photos"
chmod 700 "$home/rt"
printf '[General]\nhasMigrated=true\nquentaDialogShown=true\nautopilotTogglePromptShown=true\nautopilotRecommendFilters=true\nexitBehavior=always\n' \
    >"$home/config/VorneLabs/Vorne Didiv Zidi.conf"
seed=7
for name in alpha beta; do
    convert -seed $seed -size 1600x1200 plasma:fractal -attenuate 0.6 +noise Gaussian -quality 92 \
        "$home/photos/$name.jpg" || exit 1
    seed=$((seed + 1))
done
inputs=$(md5sum "$home/photos/alpha.jpg" "$home/photos/beta.jpg")

HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
XDG_RUNTIME_DIR=$home/rt QT_QPA_PLATFORM=xcb VORNE_BYPASS_CRASHPAD=1 VORNE_INTERCOM_NAME="export-$$" \
VORNE_EVENT_TRACE=$home/trace.jsonl \
    xvfb-run -a -s "-screen 0 1920x1080x24" sh "$0" --run "$program" "$out" "$home/photos"
status=$?

echo "$inputs" | md5sum -c --quiet || { echo "the inputs changed"; status=1; }
grep '"name":"Export Finished"' "$home/trace.jsonl" | head -n 1 | grep -q '"images_total":2' \
    || { echo "no \"Export Finished\" with images_total 2"; status=1; }
[ $status -ne 0 ] && cat "$home/run.log" | tail -n 40
exit $status
