#!/usr/bin/env bash
# Benchmarks; they print figures and judge nothing.
#   tools/bench.sh soak [TICKS] [DIALOGS]   the status monitor's tick against its floor,
#                                           and the growth of handles, objects and memory
#   tools/bench.sh startup [ROUNDS]         process start to the main window's first paint of
#                                           the program as it ships (the win32 tree), against
#                                           an empty window of the same size
#   tools/bench.sh n5-update [ROUNDS]       n5-update's updates on Debian's kernel in QEMU: from
#                                           udev's "add" to its first request on the new device,
#                                           and its own share of an update against the kernel's
# The Windows ones build optimised in $N5_BENCH_BUILD (default build/bench, a
# wintests-style tree) and run in a Wine environment of its own under that tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${N5_BENCH_BUILD:-build/bench}
jobs=${N5_BENCH_JOBS:-2}
what=${1:-}
shift || true

if [[ $what == n5-update ]]; then
  exec python3 tests/system/system_test.py --bench-only --bench "${1:-10}"
fi

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake --preset wintests -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
fi

# Build output only when the build fails.
build_targets() {
  cmake --build "$build" --target "$@" -j "$jobs" >"$build.build.log" 2>&1 || { tail -40 "$build.build.log"; exit 1; }
}

export N5_WINE_ROOT=$PWD/$build/bench-wine
wine_env() { tests/support/wine-env "$1" "$N5_WINE_ROOT" >/dev/null; }

case $what in
  soak)
    build_targets soak_bench
    wine_env start
    trap 'wine_env stop' EXIT
    tests/support/wine-run "$build/bench/soak_bench.exe" "${1:-100000}" "${2:-1000}"
    ;;
  startup)
    build_targets startup_probe empty_window
    # The program as it ships: the win32 tree, carrying the win64 tree's installer.
    for preset in win64 win32; do
      { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs"; } >"$build.$preset.log" 2>&1 ||
        { tail -40 "$build.$preset.log"; exit 1; }
    done
    wine_env start
    trap 'wine_env stop' EXIT
    windows_path() { echo "Z:${1//\//\\}"; }
    tests/support/wine-run "$build/bench/startup_probe.exe" "$(windows_path "$PWD/build/win32/src/app/flash_N5_vavede.exe")" \
      "$(windows_path "$PWD/$build/bench/empty_window.exe")" "${1:-30}"
    ;;
  *)
    echo "usage: tools/bench.sh soak [TICKS] [DIALOGS] | startup [ROUNDS] | n5-update [ROUNDS]" >&2
    exit 2
    ;;
esac
