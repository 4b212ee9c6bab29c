#!/usr/bin/env bash
# The shell at rest: CPU share (of one core) and resident memory of halvorn3d over 10 s on the
# default desktop, after start-up, with nothing moving but the OtherProcesses cube. Each program
# folder given is measured in turns on one private Xvfb + openbox, so that a before/after pair
# sees the same machine; the median of the rounds is reported.
#   bench/shell/at_rest.sh [-r rounds] [-s WxH] build/bin [other/program/folder ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=3 screen=1280x1024
while getopts r:s: opt; do
  case $opt in r) rounds=$OPTARG ;; s) screen=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || set -- build/bin
source scripts/xsession.sh
source bench/shell/bench_lib.sh
bench_start_display "$screen"

measure() { # folder -> "cpu% rssMB"
  bench_launch "$1"
  sleep 3
  bench_sample "$bench_pid"
  bench_stop "$bench_pid"
}

bench_rounds "$rounds" "program folder (${screen}, ${rounds} rounds)" "$@"
