#!/bin/sh
# Runs one test executable with a fresh, private HOME and XDG folders.
# A test on the xcb platform gets an X server of its own, so that windows of
# tests running beside it never take its focus or cover it.
home=$(mktemp -d "${TMPDIR:-/tmp}/vorne-test.XXXXXX") || exit 1
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/.run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
: "${QT_QPA_PLATFORM:=offscreen}"
export QT_QPA_PLATFORM

server=
if [ "$QT_QPA_PLATFORM" = xcb ] && command -v Xvfb >/dev/null 2>&1; then
    # The server picks a free display itself and writes its number.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$home/display" 2>"$home/xvfb.log" &
    server=$!
    tries=0
    while ! grep -q '^[0-9]' "$home/display" 2>/dev/null && [ $tries -lt 200 ] && kill -0 $server 2>/dev/null; do
        sleep 0.05
        tries=$((tries + 1))
    done
    if grep -q '^[0-9]' "$home/display" 2>/dev/null; then
        DISPLAY=":$(head -n 1 "$home/display")"
        export DISPLAY
    else
        echo "run-test.sh: could not start an X server of its own; using DISPLAY=${DISPLAY:-}" >&2
        cat "$home/xvfb.log" >&2
        kill $server 2>/dev/null
        server=
    fi
fi

"$@"
rc=$?
if [ -n "$server" ]; then
    kill $server 2>/dev/null
    wait $server 2>/dev/null
fi
rm -rf "$home"
exit $rc
