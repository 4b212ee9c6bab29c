#!/usr/bin/env bash
# Builds the readers' fuzz targets in build-fuzz/ (clang, libFuzzer, address and undefined
# behaviour sanitizers) and runs each for a bounded time, one after another, from its seed corpus
# in tests/fixtures/fuzz/<file>/. Exits non-zero when a target crashes, hangs on one input, runs
# out of memory or finds a save-then-read mismatch; that input is kept in build-fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]     SECONDS per target (default 20); TARGET e.g. fuzz_ld
#
# Run a finding again: build-fuzz/fuzz/<target> build-fuzz/findings/<target>-crash-...
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
shift || true
build="$here/build-fuzz"

# Each target and the folder of its seed corpus under tests/fixtures/fuzz.
declare -A corpus=(
  [fuzz_ld]=ld
  [fuzz_form_state]=form_state
  [fuzz_settings]=settings.dat
  [fuzz_stceng]=stcEng.dll
  [fuzz_deski]=deskI.dll
  [fuzz_anim]=anim.dll
  [fuzz_web_history]=web_history.txt
  [fuzz_xsettings]=xsettings
)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_ld fuzz_form_state fuzz_settings fuzz_stceng fuzz_deski fuzz_anim fuzz_web_history fuzz_xsettings)

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DHV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ || exit 1
fi
cmake --build "$build" --target fuzz_targets -j "$(nproc 2>/dev/null || echo 2)" || exit 1

# Leaks are not looked for: Qt and fontconfig keep caches for the whole process.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/findings"
failed=()
for target in "${targets[@]}"; do
  seeds="$here/tests/fixtures/fuzz/${corpus[$target]}"
  work="$build/corpus/$target" # grows from run to run; the seeds stay as they are
  mkdir -p "$work"
  log="$build/findings/$target.log"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$target-" "$work" "$seeds" >"$log" 2>&1
  rc=$?
  runs=$(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}')
  if [ $rc -eq 0 ]; then
    echo "$target: ${runs:-?} inputs in ${seconds}s, no crash, no mismatch"
  else
    echo "$target: FAILED after ${runs:-?} inputs (exit $rc); see $log"
    { grep -A2 '==== save-then-read mismatch' "$log"; grep -E 'ERROR: |SUMMARY: |Test unit written' "$log"; } |
      head -8 | sed 's/^/  /'
    failed+=("$target")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz targets that failed: ${failed[*]}"; exit 1; }
