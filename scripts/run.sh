#!/usr/bin/env bash
# Installs the dependencies, builds the application and starts it. Extra
# arguments go to the program (for example "--cli ..." for the
# command-line mode).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)" --target vorne-didiv-zidi

exec "$build_dir/bin/vorne-didiv-zidi" "$@"
