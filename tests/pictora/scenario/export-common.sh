# shellcheck shell=sh disable=SC2154 # the callers set pid, log and window
# Shared by the batch-export scenario (export.sh) and the export benchmark
# (bench/export/run.sh); POSIX sh, sourced. The callers set:
#   pid     the program's process id (wait_for gives up once it has gone);
#   log     the file the program's output goes to;
#   window  the program's X window (start_batch clicks into it);
#   click   optional, where start_batch clicks, "X Y" in the window; by
#           default the strip's empty part beside three images.

# output_folder_list FOLDER: the "outputFolderList" value of a store where
# FOLDER was browsed to, first in the list, written the way the settings
# file keeps a list of maps.
output_folder_list() {
    python3 - "$1" <<'EOF'
import struct, sys

def string(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data

def entry(text, value):
    # A map of two strings, in the settings file's variant encoding.
    body = struct.pack(">II", 8, 2)
    for key, item in (("text", text), ("value", value)):
        body += string(key) + struct.pack(">I", 10) + string(item)
    return "@Variant(" + "".join("\\x%02x" % byte for byte in body) + ")"

chosen = sys.argv[1]
print(", ".join([entry(chosen, chosen), entry("Original folder", "preserve"), entry("Browse...", "browse")]))
EOF
}

# wait_for TENTHS COMMAND...: polls until COMMAND succeeds; false once the
# time is up or the program has gone.
wait_for() {
    limit=$1
    shift
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        if [ $tries -gt "$limit" ] || ! kill -0 "$pid" 2>/dev/null; then
            return 1
        fi
        sleep 0.1
    done
}

visible() { xdotool search --onlyvisible --name . >/dev/null 2>&1; }
lines() { grep -cF "$1" "$log"; }
at_least() { [ "$(lines "$1")" -ge "$2" ]; }

# start_batch N: selects every image and starts the N-th batch of this run
# from the keyboard; false, with a message, when it does not start. No
# window manager runs here: a click makes the window active, so that its
# shortcuts take the keys. A finished dialog
# still shown takes the first Return and hides; the next round opens it
# again.
start_batch() {
    attempt=0
    until at_least "[EXPORT] Starting export with index" "$1"; do
        attempt=$((attempt + 1))
        [ $attempt -gt 10 ] && { echo "batch $1 did not start"; return 1; }
        xdotool windowfocus "$window" 2>/dev/null
        # shellcheck disable=SC2086 # "X Y" splits into two arguments
        xdotool mousemove --window "$window" ${click:-780 740} click 1
        xdotool key ctrl+a key ctrl+s key Return
        wait_for 30 at_least "[EXPORT] Starting export with index" "$1"
    done
}
