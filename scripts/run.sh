#!/usr/bin/env bash
# Installs the dependencies, builds the application and runs its main job:
# the command-line mode enhancing generated sample photographs.
#
#   bash scripts/run.sh              enhance the samples, print where they are
#   bash scripts/run.sh ARGS...      run the program with ARGS instead
#                                    (for example "--cli photos -o out", or
#                                    no "--cli" for the window)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)" --target vorne-didiv-zidi

if [ $# -gt 0 ]; then
    exec "$build_dir/bin/vorne-didiv-zidi" "$@"
fi

samples="$build_dir/samples"
bash samples/make-samples.sh "$samples"
rm -rf "$samples/enhanced"
"$build_dir/bin/vorne-didiv-zidi" --cli "$samples" -o "$samples/enhanced"
echo
echo "Originals: $samples"
echo "Enhanced:  $samples/enhanced"
ls -l "$samples/enhanced"
