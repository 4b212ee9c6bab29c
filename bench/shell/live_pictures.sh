#!/usr/bin/env bash
# The shell beside 20 program windows whose task cubes show live pictures, one of them animating
# (xclock with a seconds hand, redrawn every second), the camera zoomed out so that every cube is
# in view: CPU share (of one core) and resident memory of halvorn3d over 10 s, once the pictures
# are taken. Each program folder given is measured in turns on one private Xvfb + openbox with the
# same windows, so a folder without live pictures (another build) gives the memory they cost.
#   bench/shell/live_pictures.sh [-r rounds] [-n windows] build/bin [other/program/folder ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=3 windows=20
while getopts r:n: opt; do
  case $opt in r) rounds=$OPTARG ;; n) windows=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || set -- build/bin
source scripts/xsession.sh
source bench/shell/bench_lib.sh
programs=()
bench_cleanup='kill "${programs[@]}" 2>/dev/null || true'
bench_start_display 1280x1024

# The windows, 160 x 120 in two columns at the screen's sides, clear of the cubes: still logos in
# distinct colours, and the clock last, so it is topmost and its cube the lowest.
colours=(red blue green yellow cyan magenta orange purple brown pink)
place() { echo "160x120+$(( ($1 % 2) * 1110 ))+$(( ($1 / 2) * 100 ))"; }
for ((i = 1; i < windows; i++)); do
  xlogo -bg "${colours[i % ${#colours[@]}]}" -geometry "$(place "$i")" >/dev/null 2>&1 &
  programs+=($!)
done
xclock -update 1 -bg white -geometry "$(place 0)" >/dev/null 2>&1 &
programs+=($!)
sleep 2

measure() { # folder -> "cpu% rssMB"
  bench_launch "$1"
  sleep 3 # the first poll builds the cubes
  # Zoomed out with the wheel over the floor until the twenty cubes stand in the view.
  xdotool mousemove 640 900
  for _ in $(seq 6); do xdotool click 4; sleep 0.05; done
  xdotool mousemove 5 1015
  sleep 3
  bench_sample "$bench_pid"
  import -window root "$work/last.png" 2>/dev/null && cp "$work/last.png" "${LIVE_BENCH_SHOT:-/dev/null}" 2>/dev/null || true
  bench_stop "$bench_pid"
}

bench_rounds "$rounds" "program folder (${windows} windows, ${rounds} rounds)" "$@"
