#!/usr/bin/env bash
# Large desktops: for each icon count, the shell started on a working desktop "ld" of that many
# icons (made in the shipped format: the default desktop's camera and This Computer, then titled
# cubes in rows on the floor, of at least 0.05, the least size of a cube: they overlap where the
# floor has less room), measured from the launch to the first painted frame, its CPU share
# (of one core) and resident memory over 10 s at rest, the longest stall of the interface thread
# while the pointer moves over the icons for 3 s and in the 5 s after a click among them (the
# autosave comes 3 s after it), and the time from a log-out's SIGTERM until "ld" has been written
# anew. A stall is the longest stretch between two waits of the event loop (strace; "-" without it). Each program folder given is measured in turns on one private
# Xvfb + openbox, so that a before/after pair sees the same machine.
#   bench/shell/scale.sh [-n "1000 10000 30000 100000"] [-r rounds] [-t paint-timeout-s]
#                        [-s WxH] build/bin [other/program/folder ...]
# A first paint that does not come within the timeout is reported as ">T"; the at-rest figures
# are then taken anyway. A SIGTERM not answered by a save within 30 s is reported "not saved".
set -euo pipefail
cd "$(dirname "$0")/../.."
counts="1000 10000 30000 100000" rounds=1 timeout=120 screen=1280x1024
while getopts n:r:t:s: opt; do
  case $opt in n) counts=$OPTARG ;; r) rounds=$OPTARG ;; t) timeout=$OPTARG ;; s) screen=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || set -- build/bin
source scripts/xsession.sh
source bench/shell/bench_lib.sh
bench_start_display "$screen"
width=${screen%x*} height=${screen#*x}

# Writes a working desktop of $1 icons to $2: the default desktop's first 11 lines and its This
# Computer record, then cubes titled "Document <n>" in rows over the floor (7 x 8.8), CR LF.
# Cubes below the least size would each be brought within bounds (and logged) at the load.
make_desktop() {
  awk -v n="$1" 'NR <= 25 { sub(/\r$/, ""); printf "%s\r\n", $0; next }
    END {
      cols = int(sqrt(n * 7 / 8.8)) + 1; rows = int((n + cols - 1) / cols)
      dx = 6.6 / cols; dz = 8.2 / rows; size = (dx < dz ? dx : dz) * 0.8; if (size > 0.4) size = 0.4; if (size < 0.05) size = 0.05
      for (i = 0; i < n; i++) {
        x = -3.3 + dx * (i % cols + 0.5); z = -0.5 - dz * (int(i / cols) + 0.5)
        printf "-icon\r\nTGLCube\r\n%.6g\r\n%.6g\r\n%.6g\r\n/tmp/doc%d.txt\r\nDocument %d\r\n%.6g\r\n\r\n16777215\r\n10\r\n%.6g\r\n%.6g\r\n%.6g\r\n",
          x, size / 2, z, i, i, size, size, size, size
      }
    }' data/default >"$2"
}

# Waits until the screen shows a drawn scene (many colours where a bare window has one), at most
# $timeout s; prints the seconds since $1 (date +%s.%N) or ">timeout".
wait_first_paint() {
  local start=$1 now colours
  while :; do
    colours=$(import -silent -window root -crop "400x300+$((width / 2 - 200))+$((height / 2))" -format %k info: 2>/dev/null || echo 0)
    now=$(date +%s.%N)
    if [ "${colours:-0}" -gt 8 ]; then
      awk -v a="$start" -v b="$now" 'BEGIN { printf "%.2f\n", b - a }'
      return
    fi
    if awk -v a="$start" -v b="$now" -v t="$timeout" 'BEGIN { exit !(b - a > t) }'; then
      echo ">$timeout"
      return
    fi
    sleep 0.2
  done
}

# Sends SIGTERM to $1 and prints the seconds until file $2 is replaced (a new inode: files are
# written whole and renamed into place), or "not saved" after 30 s.
term_to_saved() {
  local inode start now
  inode=$(stat -c %i "$2")
  start=$(date +%s.%N)
  kill -TERM "$1"
  while :; do
    now=$(date +%s.%N)
    if [ -e "$2" ] && [ "$(stat -c %i "$2" 2>/dev/null)" != "$inode" ]; then
      awk -v a="$start" -v b="$now" 'BEGIN { printf "%.2f\n", b - a }'
      return
    fi
    if awk -v a="$start" -v b="$now" 'BEGIN { exit !(b - a > 30) }'; then
      echo "not saved"
      return
    fi
    sleep 0.01
  done
}

# Prints the longest stretch (ms) of process $1's main thread between two waits of its event loop
# (a poll of several descriptors; a poll of one is a wait for the X server, part of the work)
# over the next $2 s, or "-" without strace.
longest_stall() {
  command -v strace >/dev/null || { sleep "$2"; echo -; return; }
  timeout "$2" strace -q -ttt -e trace=poll,ppoll -p "$1" -o "$work/strace" 2>/dev/null || true
  awk '
    function wake(t) { if (done) { g = (t - done) * 1000; if (g > max) max = g }; done = 0 }
    / <\.\.\. (poll|ppoll) resumed>/ { if (loop) done = $1; next }
    /(poll|ppoll)\(\[\{.*\}, \{/ { loop = 1; wake($1); if (!/unfinished/) done = $1; next }
    /(poll|ppoll)\(/ { loop = 0 }
    END { printf "%.0f\n", max }' "$work/strace"
}

# The pointer over the icons: a move every 30 ms along a zigzag over the floor.
move_pointer() {
  for i in $(seq 90); do
    xdotool mousemove $((width / 4 + i * width / 180)) $((height / 2 + (i % 10) * height / 50))
    sleep 0.03
  done
}

printf '%-8s %-36s %12s %10s %8s %10s %10s %14s\n' icons "program folder" "first paint" "CPU % core" "RSS MB" \
  "move ms" "click ms" "SIGTERM->saved"
for n in $counts; do
  make_desktop "$n" "$work/ld"
  for ((round = 1; round <= rounds; round++)); do
    for folder in "$@"; do
      copy="$work/prog"
      rm -rf "$copy"; cp -a "$folder" "$copy"; rm -f "$copy/installed"
      cp "$work/ld" "$copy/ld"
      start=$(date +%s.%N)
      ( cd "$copy" && HOME="$work/home" exec ./halvorn3d >/dev/null 2>&1 ) &
      pid=$!
      paint=$(wait_first_paint "$start")
      sleep 3
      read -r cpu rss < <(bench_sample "$pid")
      move_pointer &
      moved=$(longest_stall "$pid" 3)
      wait $! 2>/dev/null || true
      ( sleep 0.3; xdotool mousemove $((width / 2)) $((height * 3 / 5)) click 1 ) &
      clicked=$(longest_stall "$pid" 5)
      wait $! 2>/dev/null || true
      saved=$(term_to_saved "$pid" "$copy/ld")
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      if kill -0 "$pid" 2>/dev/null; then bench_stop "$pid"; else wait "$pid" 2>/dev/null || true; fi
      printf '%-8s %-36s %12s %10s %8s %10s %10s %14s\n' "$n" "$folder" "$paint" "$cpu" "$rss" "$moved" "$clicked" \
        "$saved"
    done
  done
done
