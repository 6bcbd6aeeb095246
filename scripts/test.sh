#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
# Tests that look at rendered pixels need a display: the whole run happens
# under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Optimised without debug information: the tests run at full speed and the
# build stays short on small machines. BUILD_TYPE=RelWithDebInfo for
# debugging a failure.
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}"
cmake --build "$build_dir" --parallel "$(nproc)"

jobs=$(( $(nproc) > 1 ? $(nproc) : 2 ))
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 300
