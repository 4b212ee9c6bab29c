#!/usr/bin/env bash
# The shell at rest: CPU share (of one core), resident memory and frames shown by halvorn3d over
# 10 s on the default desktop, after start-up, with nothing moving but the OtherProcesses cube
# (with -m the session asks for reduced motion, through GTK's settings.ini, and nothing moves at
# all: the frames should be 0). Each program folder given is measured in turns on one private
# Xvfb + openbox, so that a before/after pair sees the same machine; the median of the rounds is
# reported. A program that does not count its frames (HV3D_FRAME_TALLY) shows "-". With -2 the
# screen is split into two monitors side by side (xrandr --setmonitor) and one program window is
# open, so a task cube shows on both; the frames are then those of both views together.
#   bench/shell/at_rest.sh [-r rounds] [-s WxH] [-m] [-2] build/bin [other/program/folder ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=3 screen=1280x1024 reduced= split=
while getopts r:s:m2 opt; do
  case $opt in r) rounds=$OPTARG ;; s) screen=$OPTARG ;; m) reduced=1 ;; 2) split=1 ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || set -- build/bin
source scripts/xsession.sh
source bench/shell/bench_lib.sh
bench_start_display "$screen"
export HV3D_FRAME_TALLY="$work/frames"
unset XDG_CONFIG_HOME # the session's settings are those of the private home
if [ -n "$reduced" ]; then
  mkdir -p "$work/home/.config/gtk-3.0"
  printf '[Settings]\ngtk-enable-animations=false\n' >"$work/home/.config/gtk-3.0/settings.ini"
fi

if [ -n "$split" ]; then
  output=$(xrandr --query | awk '/ connected/ {print $1; exit}')
  w=${screen%x*} h=${screen#*x}
  xrandr --setmonitor HvLeft "$((w / 2))/170x${h}/270+0+0" "$output" >/dev/null
  xrandr --setmonitor HvRight "$((w / 2))/170x${h}/270+$((w / 2))+0" none >/dev/null
  # A program window, for a task cube on both monitors.
  if command -v xmessage >/dev/null; then
    xmessage -geometry +10+10 "at rest" >/dev/null 2>&1 &
    client_pid=$!
    bench_cleanup='kill $client_pid 2>/dev/null || true'
  fi
fi

frames() { cat "$HV3D_FRAME_TALLY" 2>/dev/null || echo -; }

measure() { # folder -> "cpu% rssMB frames"
  local c m f0 f1
  rm -f "$HV3D_FRAME_TALLY"
  bench_launch "$1"
  sleep 3
  f0=$(frames)
  read -r c m < <(bench_sample "$bench_pid")
  f1=$(frames)
  bench_stop "$bench_pid"
  if [ "$f0" = - ] || [ "$f1" = - ]; then echo "$c $m -"; else echo "$c $m $((f1 - f0))"; fi
}

bench_rounds "$rounds" "program folder (${screen}${split:+ as two monitors}${reduced:+, reduced motion}, ${rounds} rounds)" "$@"
