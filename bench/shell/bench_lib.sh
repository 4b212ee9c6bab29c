# Shared by the shell's whole-program benchmarks (at_rest.sh, live_pictures.sh, scale.sh): a
# private display and folder, a copy of a program folder launched on it, its CPU share and
# resident memory sampled, and rounds over several folders in turns with their medians. Source it
# after scripts/xsession.sh, then call bench_start_display.

# Starts a private Xvfb + openbox of screen $1 (WxH) and the temporary folder $work with a private
# runtime folder; the script's exit stops and removes both, after running $bench_cleanup (the
# script's own clean-up, if it sets one).
bench_start_display() {
  hv_start_x "${1}x24"
  work=$(mktemp -d)
  export XDG_RUNTIME_DIR="$work/run"; mkdir -m 700 "$XDG_RUNTIME_DIR"
  trap 'eval "${bench_cleanup:-}"; hv_stop_x; rm -rf "$work"' EXIT
}

ticks=$(getconf CLK_TCK)

# Launches a fresh copy of program folder $1 (user folder and home inside $work) and waits for its
# window; the process id is left in $bench_pid.
bench_launch() {
  local copy="$work/prog"
  rm -rf "$copy"; cp -a "$1" "$copy"; rm -f "$copy/installed"
  ( cd "$copy" && HOME="$work/home" exec ./halvorn3d >/dev/null 2>&1 ) &
  bench_pid=$!
  for _ in $(seq 100); do xdotool search --pid "$bench_pid" >/dev/null 2>&1 && break; sleep 0.1; done
}

# Prints "cpu% rssMB" of process $1 over the next 10 s: its CPU time (all threads) as a share of
# one core, and its resident memory at the end.
bench_sample() {
  local t0 t1 rss
  t0=$(awk '{print $14 + $15}' "/proc/$1/stat")
  sleep 10
  t1=$(awk '{print $14 + $15}' "/proc/$1/stat")
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$1/status")
  awk -v a="$t0" -v b="$t1" -v hz="$ticks" -v r="$rss" 'BEGIN { printf "%.1f %.0f\n", (b - a) * 100 / hz / 10, r / 1024 }'
}

# Ends process $1.
bench_stop() {
  kill -9 "$1" 2>/dev/null; wait "$1" 2>/dev/null || true
}

# Runs "measure FOLDER" (which prints "cpu% rssMB", or "cpu% rssMB frames") $1 rounds over the
# folders after the title $2, in turns, and prints each folder's medians (frames, when measured:
# "-" where a program does not count them).
bench_rounds() {
  local rounds=$1 title=$2 round folder c m f
  shift 2
  local -A cpu mem frm
  for ((round = 1; round <= rounds; round++)); do
    for folder in "$@"; do
      read -r c m f < <(measure "$folder")
      echo "round $round  $folder  cpu ${c}%  rss ${m} MB${f:+  frames $f}" >&2
      cpu[$folder]+="$c "
      mem[$folder]+="$m "
      frm[$folder]+="${f:+$f }"
    done
  done
  if [ -z "${frm[*]}" ]; then
    printf '%-40s %12s %12s\n' "$title" "CPU % core" "RSS MB"
    for folder in "$@"; do
      printf '%-40s %12s %12s\n' "$folder" "$(bench_median "${cpu[$folder]}")" "$(bench_median "${mem[$folder]}")"
    done
    return
  fi
  printf '%-40s %12s %12s %12s\n' "$title" "CPU % core" "RSS MB" "frames"
  for folder in "$@"; do
    local frames="${frm[$folder]}"
    [[ "$frames" == *-* ]] && frames=- || frames=$(bench_median "$frames")
    printf '%-40s %12s %12s %12s\n' "$folder" "$(bench_median "${cpu[$folder]}")" "$(bench_median "${mem[$folder]}")" "$frames"
  done
}

# The median of the numbers in $1 (separated by spaces).
bench_median() {
  tr ' ' '\n' <<<"$1" | grep . | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
