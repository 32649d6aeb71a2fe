#!/usr/bin/env bash
# Benchmarks under Wine; they print figures and judge nothing.
#   tools/bench.sh soak [TICKS] [DIALOGS]   the status monitor's tick against its floor,
#                                           and the growth of handles, objects and memory
# Builds in $N5_BENCH_BUILD (default build/bench, a wintests-style tree) and
# runs in a Wine session of its own under that tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${N5_BENCH_BUILD:-build/bench}
jobs=${N5_BENCH_JOBS:-2}
what=${1:-}
shift || true

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake --preset wintests -B "$build" >/dev/null
fi

export N5_WINE_ROOT=$PWD/$build/bench-wine
session() { tests/support/wine-session "$1" "$N5_WINE_ROOT" >/dev/null; }

case $what in
  soak)
    cmake --build "$build" --target soak_bench -j "$jobs" >/dev/null
    session start
    trap 'session stop' EXIT
    tests/support/wine-run "$build/bench/soak_bench.exe" "${1:-100000}" "${2:-1000}"
    ;;
  *)
    echo "usage: tools/bench.sh soak [TICKS] [DIALOGS]" >&2
    exit 2
    ;;
esac
