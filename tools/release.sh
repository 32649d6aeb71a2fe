#!/usr/bin/env bash
# Makes a release: flash_N5_vavede.exe carrying the chip vendor's files, the
# Debian package of n5-update, and SHA256SUMS over both.
#
#   tools/release.sh --carried DIR --out DIR [--sign CERT KEY [--timestamp URL]]
#
# Every tree is built afresh in a temporary folder, never in build/. The output
# folder (new, or empty) is filled only when everything is made: the files are
# made in a folder beside it that takes its place at the end, so a failure
# leaves nothing behind. With --sign, osslsigncode signs our own Windows files
# in the order they are carried: the two driver installers, then the program.
set -euo pipefail

usage() {
  echo "usage: tools/release.sh --carried DIR --out DIR [--sign CERT KEY [--timestamp URL]]" >&2
  exit 2
}
fail() {
  echo "release: $*" >&2
  exit 1
}

carried="" out="" cert="" key="" timestamp=""
while [ $# -gt 0 ]; do
  case "$1" in
    --carried) [ $# -ge 2 ] || usage; carried=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    --sign) [ $# -ge 3 ] || usage; cert=$2; key=$3; shift 3 ;;
    --timestamp) [ $# -ge 2 ] || usage; timestamp=$2; shift 2 ;;
    -h | --help) usage ;;
    *) echo "release: unknown argument '$1'" >&2; usage ;;
  esac
done
[ -n "$carried" ] && [ -n "$out" ] || usage
[ -z "$timestamp" ] || [ -n "$cert" ] || fail "--timestamp needs --sign"

src=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$carried" ] || fail "the carried folder '$carried' is not a folder"
carried=$(cd "$carried" && pwd)
if [ -e "$out" ] && { [ ! -d "$out" ] || [ -n "$(ls -A "$out")" ]; }; then
  fail "'$out' already exists and is not an empty folder; the release goes into a new one"
fi
[ -d "$(dirname "$out")" ] || fail "the folder '$(dirname "$out")' for '$out' does not exist"
out_parent=$(cd "$(dirname "$out")" && pwd)
out=$out_parent/$(basename "$out")
for installer in N5VavedeDriverInstall32.exe N5VavedeDriverInstall64.exe; do
  [ ! -e "$carried/$installer" ] ||
    fail "$installer: is in the carried folder, but a release builds (and signs) the driver installers itself; remove it"
done
if [ -n "$cert" ]; then
  command -v osslsigncode >/dev/null || fail "--sign needs osslsigncode (tools/setup.sh installs it)"
  [ -r "$cert" ] || fail "the certificate '$cert' cannot be read"
  [ -r "$key" ] || fail "the key '$key' cannot be read"
  cert=$(cd "$(dirname "$cert")" && pwd)/$(basename "$cert")
  key=$(cd "$(dirname "$key")" && pwd)/$(basename "$key")
  echo "release: signing flash_N5_vavede.exe and the two driver installers with $cert"
else
  echo "release: no --sign given: flash_N5_vavede.exe and the two driver installers will be UNSIGNED" \
    "(Windows shows them from an unknown publisher)"
fi

# The carried folder first, so that a bad one is refused before anything is built.
python3 "$src/tools/check_carried.py" --release "$carried" >&2 || fail "the carried folder '$carried' is refused (above)"

trap 'exit 130' INT TERM
work=$(mktemp -d "${TMPDIR:-/tmp}/n5-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$(mktemp -d "$out_parent/.n5-release.XXXXXX")
trap 'rm -rf "$work" "$stage"' EXIT
jobs=$(nproc)
# The package's dates come from the last commit: the same sources make the same files.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git -C "$src" log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$epoch
fi
[ -z "$(git -C "$src" status --porcelain 2>/dev/null)" ] ||
  echo "release: warning: the source tree has changes that are not committed; they go into the release" >&2

sign() { # file description
  if [ -z "$cert" ]; then return; fi
  local args=(sign -certs "$cert" -key "$key" -h sha256 -n "$2" -in "$1" -out "$1.signed")
  if [ -n "$timestamp" ]; then args+=(-ts "$timestamp"); fi
  osslsigncode "${args[@]}" >/dev/null || fail "osslsigncode could not sign $(basename "$1")"
  mv "$1.signed" "$1"
}

# The program carries the installers as they are found in the carried folder
# when its tree is configured: they go there signed, before the program is built.
cp -RL "$carried" "$work/carried"
cd "$src"

echo "== release: the 64-bit driver installer"
cmake --preset win64 -B "$work/win64" >/dev/null
cmake --build "$work/win64" -j "$jobs" --target N5VavedeDriverInstall64
cp "$work/win64/src/installer/N5VavedeDriverInstall64.exe" "$work/carried/"
sign "$work/carried/N5VavedeDriverInstall64.exe" "N5 attachment driver installer (64-bit)"

echo "== release: the 32-bit driver installer"
cmake --preset win32 -B "$work/win32" -DN5_RELEASE=ON -DN5_CARRIED_DIR="$work/carried" -DN5_INSTALLER64= >/dev/null
cmake --build "$work/win32" -j "$jobs" --target N5VavedeDriverInstall32
cp "$work/win32/src/installer/N5VavedeDriverInstall32.exe" "$work/carried/"
sign "$work/carried/N5VavedeDriverInstall32.exe" "N5 attachment driver installer"

echo "== release: flash_N5_vavede.exe"
cmake "$work/win32" >/dev/null
cmake --build "$work/win32" -j "$jobs" --target flash_N5_vavede
cp "$work/win32/src/app/flash_N5_vavede.exe" "$stage/"
sign "$stage/flash_N5_vavede.exe" "N5 attachment update utility"

echo "== release: the Debian package of n5-update"
# Debian's compiler and linker hardening, as its own packages are built.
buildflag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
CFLAGS="$(buildflag CFLAGS) $(buildflag CPPFLAGS)" CXXFLAGS="$(buildflag CXXFLAGS) $(buildflag CPPFLAGS)" \
  LDFLAGS="$(buildflag LDFLAGS)" \
  cmake --preset host -B "$work/deb" -DCMAKE_BUILD_TYPE=Release -DN5_SANITIZE=OFF -DN5_DEBIAN_PACKAGE=ON >/dev/null
cmake --build "$work/deb" -j "$jobs" --target n5-update-deb
debs=("$work/deb/package/"*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one Debian package, found: ${debs[*]}"
cp "${debs[0]}" "$stage/"

(cd "$stage" && sha256sum -- flash_N5_vavede.exe "$(basename "${debs[0]}")" >SHA256SUMS)
chmod 755 "$stage"
if [ -d "$out" ]; then rmdir "$out"; fi
mv "$stage" "$out"
trap 'rm -rf "$work"' EXIT

echo "== release: done, in $out"
(cd "$out" && cat SHA256SUMS)
if [ -z "$cert" ]; then
  echo "release: the Windows files are UNSIGNED (no --sign given)"
fi
