#!/usr/bin/env bash
# The real installer program under Wine: the exit code of each kind of start.
#   installer-program-test.sh PROGRAM WORK-FOLDER [PREFIX-KIND [short]]
# "short" tries one start of each outcome only, for a build whose parsing the
# full run has already tried. A PROGRAM that has not been built is skipped (exit 77).
# Wine's device-installation functions succeed without installing anything, so
# a usable start ends with 0 here; what matters is what the program refuses.
set -u
program=$1
work=$2
kind=${3:-win7}
short=${4:-}
if [ ! -f "$program" ]; then
  echo "skipped: $program has not been built"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work/My Drivers"
export N5_INSTALLER_CLOSE_MS=0

winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

printf '[Version]\r\nSignature="$Windows NT$"\r\nClass=USB\r\nClassGuid={36FC9E60-C465-11CF-8056-444553540000}\r\nProvider=%%P%%\r\n[Strings]\r\nP="Test"\r\n' \
  >"$work/My Drivers/SiUSBXp.inf"
printf 'MZ\220\001 no setup information file\r\n' >"$work/junk.inf"

hwid='USB\Vid_10C4&Pid_EA61'
folder=$(winpath "$work")
failures=0
expect() {
  local want=$1
  shift
  (cd "$work/My Drivers" && "$N5_WINE_RUN" --prefix "$kind" "$program" "$@")
  local got=$?
  if [ "$got" = "$want" ]; then
    echo "ok   exit $got: $*"
  else
    echo "FAIL exit $got, expected $want: $*"
    failures=$((failures + 1))
  fi
}

if [ "$short" = short ]; then
  expect 1 "-d$hwid"
  expect 2 "-d$hwid" "-i$folder\\missing.inf" -x10 -y20
  expect 0 "-d$hwid" "-i$folder\\My" 'Drivers\SiUSBXp.inf' -x-70 -y100
  rm -rf "$work"
  [ "$failures" = 0 ]
  exit
fi

# 1: bad arguments
expect 1
expect 1 "-d$hwid"
expect 1 "-d$hwid" "-i$folder\\My" 'Drivers\SiUSBXp.inf' -xleft -y0
expect 1 -q "-d$hwid" -iSiUSBXp.inf
expect 1 "-d$hwid" "-i$folder\\junk.exe"
# 2: no usable setup information file
expect 2 "-d$hwid" "-i$folder\\missing.inf" -x10 -y20
expect 2 "-d$hwid" "-i$folder\\junk.inf" -x10 -y20
# 0: the path with its blank unquoted (as on a volume without short names),
# quoted, and relative to the working folder. (The utility's exact command line
# is tried by installer_run_test: Wine would escape its quotes here.)
expect 0 "-d$hwid" "-i$folder\\My" 'Drivers\SiUSBXp.inf' -x-70 -y100
expect 0 "-d$hwid" "-i$folder\\My Drivers\\SiUSBXp.inf"
expect 0 "-d$hwid" -iSiUSBXp.inf -x0 -y0

rm -rf "$work"
[ "$failures" = 0 ]
