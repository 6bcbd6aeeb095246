#!/usr/bin/env bash
# Cancel latency of the engine (engine_bench cancel: p50, p95 and max from
# cancelProc to `canceled`), first on the machine as it is, then with every
# processor kept busy by one busy loop per processor, all in one session of
# their own, as a parallel build started from another terminal loads it.
# Target: p95 <= 0.1 s loaded. Not a test.
#
#   bench/cancel-loaded.sh [build-dir [photo [requests [ops [OP...]]]]]
#
# build-dir defaults to ./build; without a photo the deterministic 24 MP one
# is written to a temporary folder; requests defaults to 40. With "ops" the
# runs are engine_bench cancel-ops, per operation (all, or the OPs named).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bench="$build/bench/engine_bench"
runs=${3:-40}
work=$(mktemp -d /tmp/vorne-cancel.XXXXXX)
load=""
cleanup() {
  # The loops' session is its own process group, led by the process started here.
  [ -n "$load" ] && kill -- "-$load" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
photo=${2:-$work/photo24mp.jpg}
[ -f "$photo" ] || "$bench" photo "$photo"

mode=cancel
if [ "${4:-}" = ops ]; then
  mode=cancel-ops
  shift 4
  set -- "$@"
else
  set --
fi

echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
echo "as is:  $("$bench" "$mode" "$photo" "$runs" "$@")"
setsid sh -c 'for _ in $(seq "$1"); do sh -c "while :; do :; done" & done; wait' load "$(nproc)" &
load=$!
sleep 2
echo "loaded: $("$bench" "$mode" "$photo" "$runs" "$@") (load $(cut -d' ' -f1 /proc/loadavg))"
