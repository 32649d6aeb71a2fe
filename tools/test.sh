#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs=$(nproc)
# Each part says when it starts, so that a slow one shows in the log.
phase() { echo "== $1 (at $((SECONDS / 60))m$((SECONDS % 60))s)"; }

phase "host: platform-free code under AddressSanitizer and UBSan"
cmake --preset host >/dev/null
cmake --build --preset host -j "$jobs"
ctest --preset host -j "$jobs"

phase "system: n5-update on Debian's kernel in QEMU, on the kernel's own USB stack"
python3 tests/system/system_test.py

phase "fuzz smoke: the parsers of outside input replay their corpora and fuzz briefly"
tools/fuzz.sh smoke

phase "win64: the 64-bit driver installer"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"

phase "win32: what ships"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"

phase "release: tools/release.sh with stand-ins for the chip vendor's files"
python3 tests/release/release_test.py build/win32

phase "wintests: Windows tests under Wine"
cmake --preset wintests >/dev/null
cmake --build --preset wintests -j "$jobs"
ctest --preset wintests
phase "all passed"
