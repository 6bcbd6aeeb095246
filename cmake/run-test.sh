#!/bin/sh
# Runs one test executable with a fresh, private HOME and XDG folders.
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
"$@"
rc=$?
rm -rf "$home"
exit $rc
