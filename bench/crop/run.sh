#!/bin/sh
# Crop view drag benchmark under a display: GUI-thread time per move of
# 60-move resize, pan and rotation drags over a 24 MP photograph in a
# 1920 x 1080 preview, and the engine requests made meanwhile.
#
#   bench/crop/run.sh [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
runner=$(find "$build" -type f -name tst_pictora -perm -u+x | head -n 1)
[ -n "$runner" ] || { echo "tst_pictora not built in $build" >&2; exit 1; }
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" "$runner" -input "$here" 2>&1 | grep "crop_\|FAIL"
