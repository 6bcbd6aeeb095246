#!/bin/sh
# Photographs opened, kept and brought back by the real program, each case on
# its own X server with private HOME and XDG folders and its own
# single-instance name:
#   - two JPEGs and a text file on the command line: the session file lists
#     the two with the first current, the trace has "Image Opened" with two
#     images of extension jpg, and a message box tells of the text file;
#   - a truncated JPEG: a message box, and the session holds only the good
#     image;
#   - exitBehavior "always": SIGTERM, then a start without arguments brings
#     the same images back and traces "Session Restored";
#   - kill -9: the next start shows the crash-recovery prompt (screenshots
#     dark and light) and leaves the session file as it was while it is open;
#   - a second launch with a third image, more than 2 s after the first
#     started, exits 0 (its time printed; 5 s is the target, checked against
#     a bound a loaded machine keeps); the first lists three, the third
#     current;
#   - two JPEGs dragged from another program (dragsource + xdotool) open;
#   - forty images, more than the strip shows: the wheel scrolls the strip
#     forward and back again, which leaves tiles waiting for reuse, and
#     SIGTERM then ends the program with 0.
#
#   images.sh PROGRAM DRAGSOURCE OUTPUT-DIR   (screenshots: OUTPUT-DIR/images-*.png)
set -u

# ---- Inside an X server ----------------------------------------------------
if [ "${1:-}" = "--case" ]; then
    case_name=$2
    program=$3
    dragsource=$4
    out=$5
    log=$HOME/run.log
    : >"$log"

    start() {
        "$program" "$@" >>"$log" 2>&1 &
        pid=$!
        tries=0
        until xdotool search --onlyvisible --name . >/dev/null 2>&1; do
            tries=$((tries + 1))
            if [ $tries -gt 300 ] || ! kill -0 $pid 2>/dev/null; then
                echo "no window appeared" >>"$log"
                return 1
            fi
            sleep 0.1
        done
    }
    windows() { xdotool search --onlyvisible --class vorne 2>/dev/null | wc -l; }
    session() { find "$HOME" -name lastSession.json | head -n 1; }
    # SIGTERM, then SIGKILL when the program is still there 20 s later.
    stop() {
        kill -TERM $pid 2>/dev/null
        tries=0
        while kill -0 $pid 2>/dev/null && [ $tries -lt 200 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        kill -0 $pid 2>/dev/null && { echo "did not end" >>"$log"; kill -KILL $pid; }
        wait $pid
        echo "exit $?" >>"$log"
    }
    # Waits up to N tenths of a second for the session file to hold a
    # record with K images.
    wait_images() {
        tries=0
        until [ -n "$(session)" ] && python3 - "$(session)" "$1" <<'EOF' 2>/dev/null
import json, sys
record = json.load(open(sys.argv[1]))
sys.exit(0 if len(record.get("loadedImages", [])) == int(sys.argv[2]) else 1)
EOF
        do
            tries=$((tries + 1))
            [ $tries -gt "$2" ] && return 1
            sleep 0.1
        done
    }

    # Waits up to N tenths of a second for the session file's current
    # image to be the K-th (from 0).
    wait_current() {
        tries=0
        until [ -n "$(session)" ] && python3 - "$(session)" "$1" <<'EOF' 2>/dev/null
import json, sys
record = json.load(open(sys.argv[1]))
sys.exit(0 if record.get("currentIndex") == int(sys.argv[2]) else 1)
EOF
        do
            tries=$((tries + 1))
            [ $tries -gt "$2" ] && return 1
            sleep 0.1
        done
    }

    case $case_name in
    cmdline)
        start "$HOME/a.jpg" "$HOME/b.jpg" "$HOME/notes.txt" || exit 1
        wait_images 2 200
        sleep 3
        echo "windows $(windows)" >>"$log"
        import -window root "$out/images-cmdline.png"
        stop ;;
    truncated)
        start "$HOME/broken.jpg" "$HOME/a.jpg" || exit 1
        sleep 6
        echo "windows $(windows)" >>"$log"
        import -window root "$out/images-truncated.png"
        stop ;;
    restore)
        start || exit 1
        sleep 4
        import -window root "$out/images-restored-$(basename "$HOME").png"
        stop ;;
    run-and-term)
        start "$HOME/a.jpg" "$HOME/b.jpg" || exit 1
        wait_images 2 200
        sleep 2
        stop ;;
    run-and-kill)
        start "$HOME/a.jpg" "$HOME/b.jpg" || exit 1
        wait_images 2 200
        sleep 2
        kill -KILL $pid
        wait $pid 2>/dev/null
        echo "killed" >>"$log" ;;
    crash-prompt)
        before=$(session)
        cp "$before" "$HOME/session-before.json"
        start || exit 1
        sleep 5
        import -window root "$out/images-crash-$(grep -o 'colorScheme=[a-z]*' "$HOME/config/VorneLabs/Vorne Didiv Zidi.conf" | cut -d= -f2).png"
        cmp -s "$before" "$HOME/session-before.json" && echo "session unchanged" >>"$log"
        kill -KILL $pid
        wait $pid 2>/dev/null ;;
    second-launch)
        start "$HOME/a.jpg" "$HOME/b.jpg" || exit 1
        wait_images 2 200
        sleep 2.5
        begin=$(date +%s%N)
        timeout 10 "$program" "$HOME/c.jpg" >>"$HOME/second.log" 2>&1
        status=$?
        end=$(date +%s%N)
        echo "second $status $(( (end - begin) / 1000000 ))" >>"$log"
        wait_images 3 100
        # On a loaded machine the merged image becomes current a while
        # after the list has grown.
        wait_current 2 200
        stop ;;
    drag)
        start || exit 1
        sleep 3
        "$dragsource" --at 20,100 "$HOME/a.jpg" "$HOME/b.jpg" >"$HOME/drag.log" 2>&1 &
        drag=$!
        tries=0
        until grep -q ready "$HOME/drag.log" 2>/dev/null; do
            tries=$((tries + 1))
            [ $tries -gt 100 ] && break
            sleep 0.1
        done
        sleep 0.3
        xdotool mousemove 80 160
        sleep 0.1
        xdotool mousedown 1
        x=90
        while [ $x -le 800 ]; do
            xdotool mousemove $x 400
            sleep 0.06
            x=$((x + 20))
        done
        sleep 0.3
        xdotool mouseup 1
        wait $drag
        echo "drag $?" >>"$log"
        wait_images 2 100
        sleep 1
        stop ;;
    strip)
        # Freed memory is overwritten at once, so that reaching into an
        # object already deleted (a tile into its window) fails every time,
        # not now and then.
        export GLIBC_TUNABLES=glibc.malloc.tcache_count=0:glibc.malloc.perturb=165
        set --
        for i in $(seq -w 1 40); do
            set -- "$@" "$HOME/many/tile$i.jpg"
        done
        start "$@" || exit 1
        wait_images 40 300
        window=$(xdotool search --onlyvisible --name . | head -n 1)
        # The tiles lie in the window's lowest 131 px; their names are drawn
        # at once, while their thumbnails arrive later.
        height=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p')
        names() { import -window "$window" -crop "1000x16+0+$((height - 35))" +repage "$HOME/names-$1.ppm" 2>/dev/null; }
        # Pixels of the names that differ from the first ones (a hover or
        # a subpixel place aside).
        changed() {
            compare -metric AE -fuzz 20% "$HOME/names-first.ppm" "$HOME/names-$1.ppm" null: 2>&1 | cut -d. -f1
        }
        # Waits up to 10 s for the names to be the first ones again (same)
        # or other ones (differ).
        names_become() {
            tries=0
            until names "$1" && case $1 in back) [ "$(changed back)" -lt 20 ] ;; *) [ "$(changed "$1")" -gt 200 ] ;; esac; do
                tries=$((tries + 1))
                [ $tries -gt 50 ] && return 1
                sleep 0.2
            done
        }
        # The first names: drawn (many shades of text) and the same twice
        # in a row.
        settled() {
            names now && [ "$(convert "$HOME/names-now.ppm" -format %k info:)" -gt 20 ] \
                && [ "$(changed now)" -lt 20 ]
        }
        xdotool mousemove --window "$window" 400 $((height - 80))
        tries=0
        names first
        until settled; do
            tries=$((tries + 1))
            [ $tries -gt 100 ] && break
            mv "$HOME/names-now.ppm" "$HOME/names-first.ppm"
            sleep 0.3
        done
        xdotool click --repeat 15 --delay 60 5
        names_become forward && echo "strip scrolled" >>"$log"
        xdotool click --repeat 30 --delay 60 4
        names_become back && echo "strip back" >>"$log"
        stop ;;
    esac
    exit 0
fi

# ---- The cases ---------------------------------------------------------------
program=$1
dragsource=$2
out=$3
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/vorne-images.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# prepare NAME SCHEME [EXIT-BEHAVIOUR]: a home with generated photographs and
# a seeded store; "always" by default, so that SIGTERM closes without asking.
prepare() {
    home=$work/$1
    mkdir -p "$home/config/VorneLabs" "$home/data" "$home/cache" "$home/runtime"
    chmod 700 "$home/runtime"
    printf '[General]\ncolorScheme=%s\nhasMigrated=true\nquentaDialogShown=true\nautopilotTogglePromptShown=true\nexitBehavior=%s\n' \
        "$2" "${3:-always}" >"$home/config/VorneLabs/Vorne Didiv Zidi.conf"
    convert -size 640x480 plasma:fractal -seed 7 "$home/a.jpg" 2>/dev/null \
        || convert -size 640x480 gradient:orange-navy "$home/a.jpg"
    convert -size 480x640 gradient:teal-khaki "$home/b.jpg"
    convert -size 320x240 gradient:red-blue "$home/c.jpg"
    echo "not a photograph" >"$home/notes.txt"
    head -c 600 "$home/a.jpg" >"$home/broken.jpg"
}

# run NAME CASE: one case in its own X server.
run() {
    home=$work/$1
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=xcb VORNE_BYPASS_CRASHPAD=1 \
        VORNE_INTERCOM_NAME="images-$$-$1" VORNE_EVENT_TRACE=$home/trace.jsonl \
        xvfb-run -a -s "-screen 0 1920x1080x24" sh "$0" --case "$2" "$program" "$dragsource" "$out"
    grep -q "no window appeared" "$home/run.log" && fail "$1: $2: no window"
    if grep -E "\.qml:[0-9]+" "$home/run.log" | grep -qE "(Warn|Critical) \|"; then
        fail "$1: $2: QML warnings:"
        grep -E "\.qml:[0-9]+" "$home/run.log" | head -10
    fi
}

session_of() { find "$work/$1" -name lastSession.json | head -n 1; }

# check NAME PYTHON-EXPRESSION TEXT: the session record `r` of NAME holds.
check() {
    file=$(session_of "$1")
    [ -n "$file" ] || { fail "$1: no session file ($3)"; return; }
    python3 -c "import json,sys; r=json.load(open(sys.argv[1])); sys.exit(0 if ($2) else 1)" "$file" \
        || fail "$1: $3: $(cat "$file" | head -c 400)"
}

# ---- Command line: two JPEGs and a text file --------------------------------
prepare cmdline dark
run cmdline cmdline
check cmdline "[p.split('/')[-1] for p in r['loadedImages']] == ['a.jpg', 'b.jpg'] and r['currentIndex'] == 0" \
    "two images, the first current"
python3 - "$work/cmdline/trace.jsonl" <<'EOF' || fail "cmdline: no \"Image Opened\" with two jpg images in the trace"
import json, sys
for line in open(sys.argv[1]):
    event = json.loads(line)
    p = event.get("properties", {})
    if event.get("name") == "Image Opened" and p.get("images_added") == 2 and json.loads(p.get("extensions", "{}")) == {"jpg": 2}:
        sys.exit(0)
sys.exit(1)
EOF
grep -q "windows 2" "$work/cmdline/run.log" || fail "cmdline: no message box beside the window ($(grep windows "$work/cmdline/run.log"))"

# ---- A truncated JPEG -------------------------------------------------------
prepare truncated light
run truncated truncated
check truncated "[p.split('/')[-1] for p in r['loadedImages']] == ['a.jpg']" "the broken image left the session"
grep -q "windows 2" "$work/truncated/run.log" || fail "truncated: no message box ($(grep windows "$work/truncated/run.log"))"

# ---- exitBehavior "always": SIGTERM, then a start without arguments ---------
prepare restore dark always
run restore run-and-term
grep -q "^exit 0" "$work/restore/run.log" || fail "restore: the first run did not end with 0"
cp "$(session_of restore)" "$work/restore-first.json" 2>/dev/null
: >"$work/restore/trace.jsonl"
run restore restore
check restore "[p.split('/')[-1] for p in r['loadedImages']] == ['a.jpg', 'b.jpg']" "the images came back"
grep -q '"name":"Session Restored"' "$work/restore/trace.jsonl" || fail "restore: no \"Session Restored\" in the trace"

# ---- kill -9, then the crash-recovery prompt, dark and light ----------------
prepare crash dark
run crash run-and-kill
run crash crash-prompt
grep -q "session unchanged" "$work/crash/run.log" || fail "crash: the session file changed while the prompt was open (dark)"
sed -i 's/^colorScheme=dark$/colorScheme=light/' "$work/crash/config/VorneLabs/Vorne Didiv Zidi.conf"
: >"$work/crash/run.log"
run crash crash-prompt
grep -q "session unchanged" "$work/crash/run.log" || fail "crash: the session file changed while the prompt was open (light)"

# ---- A second launch with a third image -------------------------------------
prepare second dark
run second second-launch
line=$(grep '^second ' "$work/second/run.log")
status=$(echo "$line" | cut -d' ' -f2)
took=$(echo "$line" | cut -d' ' -f3)
[ "$status" = 0 ] || fail "second: the second launch ended with ${status:-nothing}"
# The hand-off itself is quick; the bound leaves room for a loaded machine,
# and the time is printed (the target is 5 s).
echo "second launch: ${took:-?} ms"
[ -n "$took" ] && [ "$took" -le 20000 ] || fail "second: the second launch took ${took:-?} ms"
check second "[p.split('/')[-1] for p in r['loadedImages']] == ['a.jpg', 'b.jpg', 'c.jpg'] and r['currentIndex'] == 2" \
    "three images, the third current"

# ---- Two JPEGs dragged from another program ----------------------------------
prepare drag light
run drag drag
grep -q "drag 0" "$work/drag/run.log" || fail "drag: the drop was not taken ($(grep drag "$work/drag/run.log"))"
check drag "sorted(p.split('/')[-1] for p in r['loadedImages']) == ['a.jpg', 'b.jpg']" "the dragged images opened"

# ---- Forty images, the strip scrolled forward and back, then SIGTERM --------
prepare strip dark
mkdir -p "$work/strip/many"
convert -size 32x24 xc:teal "$work/strip/many/tile01.jpg"
for i in $(seq -w 2 40); do
    cp "$work/strip/many/tile01.jpg" "$work/strip/many/tile$i.jpg"
done
run strip strip
grep -q "strip scrolled" "$work/strip/run.log" || fail "strip: the wheel did not scroll the strip"
grep -q "strip back" "$work/strip/run.log" || fail "strip: the wheel did not bring the first tiles back"
grep -q "^exit 0" "$work/strip/run.log" || fail "strip: the program did not end with 0 ($(grep '^exit' "$work/strip/run.log"))"

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "image scenario passed"
