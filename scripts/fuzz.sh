#!/usr/bin/env bash
# Fuzzes one entry of the image libraries for a while and prints its coverage.
#
#   scripts/fuzz.sh reader|encode [seconds] [libFuzzer options...]
#
# Configures a clang build with -DVORNE_FUZZ=ON in build-fuzz (BUILD_DIR to
# change it; see cmake/Fuzz.cmake), builds the entry's libFuzzer program and
# runs it on the seed corpus (tests/fuzz/corpus) and the findings
# (tests/fuzz/findings). New inputs go to <build>/fuzz-corpus/<entry>, inputs
# that break the entry to <build>/fuzz-artifacts/<entry>, the fuzzer's output
# to <build>/fuzz-logs/<entry>. A finding is minimised with
#   <build>/bin/fuzz_image_<entry> -minimize_crash=1 -runs=10000 <input>
# and goes into tests/fuzz/findings/<entry>/ once fixed, so the tests replay it.
#
# The defaults: one job, a 2 GiB memory limit, 30 s per input and no leak
# check (the image libraries leave a few bytes behind on damaged files, e.g.
# a PNG error jumps over their destructors, so the check stops every run
# within a minute); extra options are passed on to libFuzzer, -detect_leaks=1
# to look for leaks. JOBS: build parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

entry="${1:-}"
case "$entry" in
    reader|encode) ;;
    *) echo "usage: $0 reader|encode [seconds] [libFuzzer options...]" >&2; exit 2 ;;
esac
seconds="${2:-600}"
shift $(( $# >= 2 ? 2 : 1 ))

build="${BUILD_DIR:-build-fuzz}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
if [ ! -f "$build/build.ninja" ]; then
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVORNE_FUZZ=ON "${launcher[@]}"
fi
program="fuzz_image_$entry"
ninja -C "$build" -j "${JOBS:-3}" "$program"

corpus="$build/fuzz-corpus/$entry"
artifacts="$build/fuzz-artifacts/$entry"
logs="$build/fuzz-logs/$entry"
mkdir -p "$corpus" "$artifacts" "$logs"
seeds=("$root/tests/fuzz/corpus/$entry")
[ -d "$root/tests/fuzz/findings/$entry" ] && seeds+=("$root/tests/fuzz/findings/$entry")
# The encode entry starts from the reader's layouts and findings too.
if [ "$entry" = encode ]; then
    seeds+=("$root/tests/fuzz/corpus/reader")
    [ -d "$root/tests/fuzz/findings/reader" ] && seeds+=("$root/tests/fuzz/findings/reader")
fi

# Undefined behaviour stops the run like a crash does; no leak check at the
# exit either (see above).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# With -jobs the fuzzer writes its output to fuzz-0.log in the current folder.
cd "$logs"
rm -f fuzz-0.log
status=0
nice -n 10 "$build/bin/$program" -jobs=1 -workers=1 -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
    -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" "$corpus" "${seeds[@]}" || status=$?

log="$logs/fuzz-0.log"
echo "log: $log"
grep -m1 'INITED' "$log" | sed 's/^/start: /' || true
grep -E '^#[0-9]+.*(NEW|REDUCE|pulse|DONE)' "$log" | tail -1 | sed 's/^/end:   /' || true
grep -E '^stat::' "$log" || true
echo "corpus: $(find "$corpus" -type f | wc -l) files in $corpus"
ls "$artifacts" 2>/dev/null | sed 's/^/finding: /' || true
exit "$status"
