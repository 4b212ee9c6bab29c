#!/usr/bin/env bash
# Runs the whole test suite (./test.sh) N times on a fresh clone of this checkout's HEAD while two
# busy loops load the machine, as a busy desktop or a parallel build would. Prints each run's
# result (pass or fail, and which tests failed) and time, then a summary line. Not part of
# ./test.sh: a run takes as long as the suite.
#   scripts/stress-test.sh N [ctest arguments...]
# The first run builds the clone (with ccache when there is one); the later runs reuse that build.
# Arguments after N go to ./test.sh and on to ctest (e.g. -R shell_program_test); the fuzz time
# comes from HV_FUZZ_SECONDS as in ./test.sh. Each run's whole output is kept in a log folder,
# named at the end; the clone is removed. Exits 0 when every run passed. The test that starts the
# shell in fresh sessions beside docks makes 20 starts here (HV_DOCK_STARTS, unless set).
set -euo pipefail

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 N [ctest arguments...]   (N: how many runs, at least 1)" >&2
  exit 2
fi
runs=$1
shift
export HV_DOCK_STARTS="${HV_DOCK_STARTS:-20}"

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
head=$(git -C "$repo" rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/hv-stress.XXXXXX")
logs=$(mktemp -d "${TMPDIR:-/tmp}/hv-stress-logs.XXXXXX")
load_pids=()
suite_pid=""

# Ends what this script started (by pid, nothing else: the load, and a suite run still going,
# which runs as a process group of its own) and removes the clone, however the script ends.
cleanup() {
  local pid
  if [ -n "$suite_pid" ]; then
    kill -TERM -- "-$suite_pid" 2>/dev/null || true
    wait "$suite_pid" 2>/dev/null || true
  fi
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${load_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "stress: cloning $repo at ${head:0:12} into $work"
git clone --quiet --no-checkout "$repo" "$work/halvorn"
git -C "$work/halvorn" checkout --quiet --detach "$head"

if command -v ccache >/dev/null 2>&1; then
  # Paths inside the clone count relative to it, so the cache serves what another checkout built.
  export CCACHE_BASEDIR="$work"
  cmake -S "$work/halvorn" -B "$work/halvorn/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >"$logs/configure.log" 2>&1
fi

# The load: two loops that keep a core busy each.
for _ in 1 2; do
  ( trap - INT TERM EXIT; while :; do :; done ) &
  load_pids+=($!)
done
echo "stress: load of two busy loops, pids ${load_pids[*]}; logs in $logs"

passed=0
times=()
for ((run = 1; run <= runs; run++)); do
  log="$logs/run-$run.log"
  start=$(date +%s)
  # In a session of its own, so that an interruption ends the whole run (build, X server, tests),
  # and waited for in the background, so that the script takes a signal at once.
  set +e
  setsid bash -c 'cd "$1" && shift && exec ./test.sh "$@"' stress-run "$work/halvorn" "$@" >"$log" 2>&1 &
  suite_pid=$!
  wait "$suite_pid"
  rc=$?
  suite_pid=""
  set -e
  seconds=$(( $(date +%s) - start ))
  times+=("${seconds}s")
  if [ $rc -eq 0 ]; then
    passed=$((passed + 1))
    echo "run $run/$runs: pass in ${seconds}s"
  else
    # ctest lists the failed programs after "The following tests FAILED:"; scripts/fuzz.sh names
    # the fuzz targets that failed on its last line.
    failed=$(sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]\+ - \([^ ]*\).*/\1/p' "$log" | tr '\n' ' ')
    fuzz=$(sed -n 's/^fuzz targets that failed: //p' "$log" | tr '\n' ' ')
    what="${failed}${fuzz}"
    echo "run $run/$runs: FAIL (exit $rc) in ${seconds}s; failed: ${what:-no test named (the build or the set-up?) }(log $log)"
  fi
done
echo "stress: $passed of $runs runs passed under load; times ${times[*]}"
[ "$passed" -eq "$runs" ]
