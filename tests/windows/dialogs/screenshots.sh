#!/usr/bin/env bash
# Screenshots of the message dialog in both layouts, to be looked at by eye.
#   screenshots.sh DEMO_EXE OUT_DIR
# DEMO_EXE is dialogs_demo.exe of a wintests build tree. The script makes a Wine
# Wine environment of its own (an Xvfb display and prefixes in a temporary folder), shows
# the demo in the Windows 7 prefix (Vista layout) and in the Windows XP prefix
# (classic layout), writes OUT_DIR/vista.png and OUT_DIR/classic.png and removes
# the environment again.
set -euo pipefail
demo=$(realpath "${1:?usage: screenshots.sh DEMO_EXE OUT_DIR}")
out=$(realpath -m "${2:?usage: screenshots.sh DEMO_EXE OUT_DIR}")
support=$(cd "$(dirname "$0")/../../support" && pwd)
mkdir -p "$out"
root=$(mktemp -d)
trap '"$support/wine-env" stop "$root"' EXIT
"$support/wine-env" start "$root"
export N5_WINE_ROOT=$root
export DISPLAY=":$(cat "$root/display")"

shoot() {
  local kind=$1 name=$2 pid found=0
  "$support/wine-run" --prefix "$kind" --ensure-only
  "$support/wine-run" --prefix "$kind" "$demo" &
  pid=$!
  for _ in $(seq 1 600); do
    if xdotool search --onlyvisible --name '^Information$' >/dev/null 2>&1; then
      found=1
      break
    fi
    sleep 0.1
  done
  [ $found = 1 ] || { echo "screenshots.sh: no dialog appeared in the $kind prefix" >&2; kill "$pid"; return 1; }
  sleep 1  # let it paint
  import -display "$DISPLAY" -window root "$out/$name.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  WINEPREFIX="$root/prefix-$kind" wineserver -k >/dev/null 2>&1 || true
  echo "$out/$name.png"
}

shoot win7 vista
shoot winxp classic
