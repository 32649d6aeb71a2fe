#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) and runs each of them.
#   tools/fuzz.sh [SECONDS]   fuzz each target for SECONDS (default 600), one after another
#   tools/fuzz.sh smoke       replay the checked-in corpora, then 4 s of fuzzing per target (CI)
#   tools/fuzz.sh TARGET [SECONDS]   one target only (e.g. fuzz_text)
# Inputs found on the way collect in the build tree, not in fuzz/corpus; a
# crash leaves its input in $build/fuzz-artifacts and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${N5_FUZZ_BUILD:-build/fuzz}
jobs=${N5_FUZZ_JOBS:-2}

targets=(fuzz_device_path fuzz_dialog_layout fuzz_installer_command_line fuzz_bridge_description
         fuzz_backup fuzz_version_text fuzz_text)
mode=long
seconds=600
if [[ ${1:-} == smoke ]]; then
  mode=smoke
  seconds=4
elif [[ ${1:-} == fuzz_* ]]; then
  targets=("$1")
  seconds=${2:-600}
elif [[ -n ${1:-} ]]; then
  seconds=$1
fi

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake --preset host -B "$build" -DN5_FUZZ=ON >/dev/null
fi
# Build output only when the build fails.
cmake --build "$build" --target n5_fuzzers -j "$jobs" >"$build.build.log" 2>&1 || { tail -40 "$build.build.log"; exit 1; }

artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
failed=0
for target in "${targets[@]}"; do
  fuzzer=$build/fuzz/$target
  seeds=fuzz/corpus/$target
  work=$build/fuzz-corpus/$target
  mkdir -p "$work"
  # One bad input is a finding; a slow one (over 10 s) is too.
  common=(-timeout=10 -rss_limit_mb=2048 -max_len=4096 "-artifact_prefix=$artifacts/$target-")
  if [[ $mode == smoke ]]; then
    # Every checked-in input first: each crash once found stays fixed.
    if ! "$fuzzer" "${common[@]}" -runs=0 "$seeds" >"$artifacts/$target.log" 2>&1; then
      echo "FAIL $target: a checked-in input fails (log: $artifacts/$target.log)"
      failed=1
      continue
    fi
  fi
  echo "== $target: ${seconds}s"
  if "$fuzzer" "${common[@]}" -max_total_time="$seconds" -print_final_stats=1 "$work" "$seeds" \
       >"$artifacts/$target.log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done)' "$artifacts/$target.log" | tr '\n' ' '
    grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' "$artifacts/$target.log" | tail -1
  else
    echo "FAIL $target (log: $artifacts/$target.log)"
    grep -E 'ERROR|property broken|SUMMARY|Test unit written' "$artifacts/$target.log" | head -5 || true
    failed=1
  fi
done
exit $failed
