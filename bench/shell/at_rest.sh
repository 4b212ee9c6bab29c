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
hv_start_x "${screen}x24"
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/run"; mkdir -m 700 "$XDG_RUNTIME_DIR"
trap 'hv_stop_x; rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)

measure() { # folder -> "cpu% rssMB"
  local copy="$work/prog" pid t0 t1 rss
  rm -rf "$copy"; cp -a "$1" "$copy"; rm -f "$copy/installed"
  ( cd "$copy" && HOME="$work/home" exec ./halvorn3d >/dev/null 2>&1 ) &
  pid=$!
  for _ in $(seq 100); do xdotool search --pid "$pid" >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 3
  t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 10
  t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  awk -v a="$t0" -v b="$t1" -v hz="$ticks" -v r="$rss" 'BEGIN { printf "%.1f %.0f\n", (b - a) * 100 / hz / 10, r / 1024 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A cpu mem
for ((round = 1; round <= rounds; round++)); do
  for folder in "$@"; do
    read -r c m < <(measure "$folder")
    echo "round $round  $folder  cpu ${c}%  rss ${m} MB" >&2
    cpu[$folder]+="$c "
    mem[$folder]+="$m "
  done
done
printf '%-40s %12s %12s\n' "program folder (${screen}, ${rounds} rounds)" "CPU % core" "RSS MB"
for folder in "$@"; do
  printf '%-40s %12s %12s\n' "$folder" "$(tr ' ' '\n' <<<"${cpu[$folder]}" | grep . | median)" \
    "$(tr ' ' '\n' <<<"${mem[$folder]}" | grep . | median)"
done
