#!/usr/bin/env bash
# Runs the utility under Wine with a simulated attachment (product id 0xEA60)
# plugged in, using the project's own manufacturing library.
#   On a desktop (DISPLAY set): the window opens; press "Update now" yourself.
#   Without a display: runs under Xvfb, presses the button through the window,
#   waits for the completion notice and saves screenshots of before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$(pwd)
tools/setup.sh
jobs=$(nproc)

echo "== building"
cmake --preset win64 >/dev/null && cmake --build --preset win64 -j "$jobs" >/dev/null
cmake --preset win32 >/dev/null && cmake --build --preset win32 -j "$jobs" >/dev/null
cmake --preset wintests >/dev/null && cmake --build --preset wintests -j "$jobs" --target n5_probe >/dev/null

demo=$root_dir/build/demo
wine_env=$demo/wine
export N5_WINE_ROOT=$wine_env
program=$root_dir/build/win32/src/app/flash_N5_vavede.exe
probe=$root_dir/build/wintests/tests/support/probe/n5_probe.exe
wine_run=$root_dir/tests/support/wine-run
bridges=$demo/bridges.ini
mkdir -p "$demo"
cat >"$bridges" <<'BRIDGES'
# A simulated N5 attachment that needs the update. Edit this file while the
# program runs to unplug it (remove the section) or plug in another one.
[bridge]
vid = 10C4
pid = EA60
serial = 0123
product = CP2102 USB to UART Bridge Controller
part = 02
BRIDGES
windows_bridges="Z:$(echo "$bridges" | tr '/' '\\')"

cleanup() { tests/support/wine-env stop "$wine_env" >/dev/null 2>&1 || true; }
trap cleanup EXIT

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  rm -rf "$wine_env" && mkdir -p "$wine_env/home"
  echo "$DISPLAY" >"$wine_env/display"
  echo "== the utility is starting in its own Wine prefix ($wine_env)"
  echo "   simulated attachment: $bridges"
  N5_CP210X_BRIDGES="$windows_bridges" "$wine_run" "$program" || true
  echo "== the attachment now reads:"
  grep -E '^(pid|serial|product) ' "$bridges"
  exit 0
fi

echo "== no display: running under Xvfb"
tests/support/wine-env start "$wine_env"
shots=$demo/screenshots
mkdir -p "$shots"
display=":$(cat "$wine_env/display")"
run_probe() { "$wine_run" "$probe" "$@" >"$demo/probe.out" 2>"$demo/probe.err"; cat "$demo/probe.out"; }

N5_CP210X_BRIDGES="$windows_bridges" "$wine_run" "$program" >/dev/null 2>&1 &
app=$!
window=$(run_probe wait-window --title-prefix "N5 attachment update utility" --class TFFlashN5 --timeout-ms 60000 | cut -f1)
echo "   window: $(run_probe text "$window")"
for _ in $(seq 1 100); do
  run_probe list-controls "$window" | grep -q "Update now.*enabled" && break
  sleep 0.2
done
import -display "$display" -window root -crop 480x570+0+0 "$shots/before.png"
echo "== pressing \"Update now\""
run_probe click --window "N5 attachment update utility" --button "Update now" >/dev/null
run_probe wait-window --title-prefix "Information" --class TMessageFormEx --timeout-ms 30000 >/dev/null
sleep 0.5
import -display "$display" -window root -crop 480x570+0+0 "$shots/after.png"
echo "== the attachment now reads:"
grep -E '^(pid|serial|product) ' "$bridges"
run_probe click --window "Information" --button "OK" >/dev/null
run_probe key --window "N5 attachment update utility" ESC >/dev/null
wait "$app" || true
echo "== screenshots:"
echo "   before: $shots/before.png"
echo "   after:  $shots/after.png"
