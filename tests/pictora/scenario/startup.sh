#!/bin/sh
# The program started and ended as a user meets it, each run on its own X
# server with private HOME and XDG folders:
#   - an empty store (only the colour scheme seeded): the window shows, a
#     screenshot in the dark theme, SIGTERM ends it with 0; the store holds the
#     first start's keys and no secret, no second store appears; the event
#     trace holds the start and close events;
#   - a second start on that store, in the light theme: counted again;
#   - a seeded window rectangle places the window and survives two runs
#     unchanged;
#   - no warning, of QML or else, in any run's output.
#
#   startup.sh PROGRAM OUTPUT-DIR      (screenshots: OUTPUT-DIR/startup-*.png)
set -u

if [ "${1:-}" = "--run" ]; then
    # Inside the X server: start, wait for the window, settle, screenshot,
    # SIGTERM, and exit with the program's status.
    program=$2 shot=$3 settle=$4 log=$5
    "$program" >"$log" 2>&1 &
    pid=$!
    tries=0
    until xdotool search --onlyvisible --name . >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ $tries -gt 300 ] || ! kill -0 $pid 2>/dev/null; then
            echo "no window appeared" >>"$log"
            break
        fi
        sleep 0.1
    done
    # A window can vanish between the search and the query on a busy
    # machine: ask again until one answers.
    tries=0
    until xdotool search --onlyvisible --name . getwindowgeometry >"$log.window" 2>&1 \
            && grep -q Geometry "$log.window"; do
        tries=$((tries + 1))
        [ $tries -gt 50 ] && break
        sleep 0.1
    done
    sleep "$settle"
    # The start event leaves five seconds after the window has loaded; on a
    # busy machine that can be later than the settle time.
    if [ -n "${VORNE_EVENT_TRACE:-}" ]; then
        tries=0
        until grep -q '"name":"Application Started"' "$VORNE_EVENT_TRACE" 2>/dev/null; do
            tries=$((tries + 1))
            if [ $tries -gt 300 ] || ! kill -0 $pid 2>/dev/null; then
                break
            fi
            sleep 0.1
        done
    fi
    [ -n "$shot" ] && import -window root "$shot"
    kill -TERM $pid 2>/dev/null
    wait $pid
    exit $?
fi

program=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/vorne-startup.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run HOME-NAME SCREENSHOT SETTLE-SECONDS: one run of the program.
run() {
    home=$work/$1
    mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
    chmod 700 "$home/runtime"
    runs=$((${runs:-0} + 1))
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=xcb VORNE_BYPASS_CRASHPAD=1 \
        VORNE_INTERCOM_NAME="startup-$$-$1-$runs" VORNE_EVENT_TRACE=$home/trace.jsonl \
        xvfb-run -a -s "-screen 0 1920x1080x24" sh "$0" --run "$program" "$2" "$3" "$home/run-$runs.log"
    status=$?
    [ $status -eq 0 ] || fail "$1: run $runs ended with $status"
    grep -q "no window appeared" "$home/run-$runs.log" && fail "$1: run $runs showed no window"
    # The log's level word stands before a bar, behind colour codes.
    if sed 's/\x1b\[[0-9;]*m//g' "$home/run-$runs.log" | grep -qE "(Warn|Critical|Fatal) \|"; then
        fail "$1: run $runs printed warnings:"
        sed 's/\x1b\[[0-9;]*m//g' "$home/run-$runs.log" | grep -E "(Warn|Critical|Fatal) \|" | head -20
    fi
    window=$(cat "$home/run-$runs.log.window" 2>/dev/null)
}

store() {
    echo "$work/$1/config/VorneLabs/Vorne Didiv Zidi.conf"
}

seed() {
    mkdir -p "$work/$1/config/VorneLabs"
    printf '[General]\n%s\n' "$2" >"$(store "$1")"
}

expect_key() {
    grep -qxF "$3" "$(store "$1")" || fail "$1: $2: no line '$3' in the store"
}

# The mean brightness (0 to 1) of the window's lower left corner, away from
# the prompt in the middle.
brightness() {
    convert "$1" -crop 120x60+340+860 +repage -colorspace Gray -format '%[fx:mean]' info:
}

# ---- An empty store, dark, then a second start, light ----------------------
seed first "colorScheme=dark"
run first "$out/startup-dark.png" 7
expect_key first "first start" "sessionCount=1"
expect_key first "first start" "lastAppVersion=1.1.0.2b"
expect_key first "first start" "hasMigrated=true"
expect_key first "first start" "quentaDialogShown=true"
grep -qE "^(token|developerCode)=" "$(store first)" && fail "first: a secret is in the store"
for folder in "$work/first/config" "$work/first/.config"; do
    [ -e "$folder/Vorne Labs LLC" ] && fail "first: a second store appeared in $folder"
done
grep -q '"name":"Application Started"' "$work/first/trace.jsonl" 2>/dev/null \
    || fail "first: no \"Application Started\" in the trace"
grep -q '"name":"Application Closed"' "$work/first/trace.jsonl" 2>/dev/null \
    || fail "first: no \"Application Closed\" in the trace"
grep '"name":"Application Started"' "$work/first/trace.jsonl" 2>/dev/null | grep -q '"os":"Linux ' \
    || fail "first: the start event names no Linux system"
grep '"name":"Application Started"' "$work/first/trace.jsonl" 2>/dev/null | grep -q '"currentGpu":"Auto"' \
    || fail "first: the start event's device is not \"Auto\""
grep '"name":"Application Started"' "$work/first/trace.jsonl" 2>/dev/null | grep -q '"max_cpu_memory":"' \
    || fail "first: the start event's memory is not text"

sed -i 's/^colorScheme=dark$/colorScheme=light/' "$(store first)"
run first "$out/startup-light.png" 2
expect_key first "second start" "sessionCount=2"
dark=$(brightness "$out/startup-dark.png")
light=$(brightness "$out/startup-light.png")
awk -v d="$dark" -v l="$light" 'BEGIN { exit !(l > d + 0.2) }' \
    || fail "the light screenshot ($light) is not lighter than the dark one ($dark)"

# ---- A seeded window rectangle, two runs -----------------------------------
seed placed 'hasMigrated=true
windowGeometry=@Rect(200 150 1400 780)'
for pass in 1 2; do
    run placed "" 2
    echo "$window" | grep -q "Position: 200,150" && echo "$window" | grep -q "Geometry: 1400x780" \
        || fail "placed: run $pass put the window elsewhere: $window"
    stored=$(grep '^windowGeometry=' "$(store placed)")
    [ "$pass" = 1 ] && first_stored=$stored
done
[ "$stored" = "$first_stored" ] || fail "placed: the rectangle changed between runs: $first_stored, then $stored"
[ "$stored" != "$(grep '^windowGeometry=' "$(store first)")" ] || fail "placed: the seeded rectangle was not kept"

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "start-up scenario passed ($runs runs)"
