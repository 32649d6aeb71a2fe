#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev googletest
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine32:i386 wine64 xvfb x11-utils xdotool imagemagick python3 locales libusb-1.0-0-dev pkg-config nlohmann-json3-dev
  scdoc man-db dpkg-dev lintian osslsigncode openssl
  qemu-system-x86 busybox-static kmod udev usbip iproute2 passwd
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Locales that the tests run Wine under (the message dialog's languages).
locales=(en_US.UTF-8 fr_FR.UTF-8 de_DE.UTF-8 pl_PL.UTF-8 sv_SE.UTF-8)

missing_locales() {
  local have
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  for l in "${locales[@]}"; do
    local want
    want=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
    grep -qx "$want" <<<"$have" || echo "$l"
  done
}

if [ ${#missing[@]} -eq 0 ] && [ -z "$(missing_locales)" ]; then
  exit 0
fi

echo "setup: installing ${missing[*]:-} $(missing_locales | tr '\n' ' ')"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then "${sudo_cmd[@]}" apt-get update -qq; fi
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for l in $(missing_locales); do
  "${sudo_cmd[@]}" sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
  grep -q "^$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
done
if [ -n "$(missing_locales)" ]; then "${sudo_cmd[@]}" locale-gen >/dev/null; fi
