#!/usr/bin/env bash
# Runs two builds of the shell on the same desktops and compares, byte for byte, what each wrote
# back: "ld", "ldd", "scndat.dll", "stcEng.dll" and "anim.dll". Each run starts from a copy of
# its program folder holding the desktop, ends with a termination request (a log-out's save).
# Usage: scripts/round_trip_compare.sh <program folder before> <program folder after>
# Needs a display (DISPLAY set, e.g. by scripts/xsession.sh's hv_start_x).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
before="$1" after="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
files=(ld ldd scndat.dll stcEng.dll anim.dll)

# run <program folder> <output folder> <desktop file> [stcEng.dll] [anim.dll]
run() {
  local bin="$1" out="$2" desk="$3" titles="${4:-}" anim="${5:-}"
  local dir="$out/program" home="$out/home"
  mkdir -p "$home/Desktop"
  cp -r "$bin" "$dir"
  rm -f "$dir"/{ld,ldd,scndat.dll,stcEng.dll,anim.dll,Log.txt}
  cp "$desk" "$dir/ld"
  [ -n "$titles" ] && cp "$titles" "$dir/stcEng.dll"
  [ -n "$anim" ] && cp "$anim" "$dir/anim.dll"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_DESKTOP_DIR="$home/Desktop" "$dir/halvorn3d" >"$out/stdout" 2>&1 &
  local pid=$! n=0
  until grep -q -- '--------Initializing of Scene' "$dir/Log.txt" 2>/dev/null; do
    sleep 0.1; n=$((n + 1))
    if [ $n -ge 600 ]; then echo "$bin: no start-up line in $dir/Log.txt" >&2; kill "$pid"; return 1; fi
  done
  kill -TERM "$pid"
  wait "$pid" || true
  mkdir -p "$out/written"
  for f in "${files[@]}"; do [ -f "$dir/$f" ] && cp "$dir/$f" "$out/written/$f"; done
  return 0
}

status=0
cases=(
  "example:$here/tests/fixtures/fuzz/ld/example:$here/tests/fixtures/fuzz/stcEng.dll/records:$here/tests/fixtures/fuzz/anim.dll/example"
  "default:$before/default::"
)
for c in "${cases[@]}"; do
  IFS=: read -r name desk titles anim <<<"$c"
  run "$before" "$work/$name-before" "$desk" "$titles" "$anim"
  run "$after" "$work/$name-after" "$desk" "$titles" "$anim"
  for f in "${files[@]}"; do
    b="$work/$name-before/written/$f" a="$work/$name-after/written/$f"
    if [ ! -f "$b" ] && [ ! -f "$a" ]; then echo "$name $f: written by neither"; continue; fi
    if cmp -s "$b" "$a"; then echo "$name $f: identical ($(wc -c <"$a") bytes)"
    else echo "$name $f: DIFFERS"; diff <(cat -A "$b" 2>/dev/null) <(cat -A "$a" 2>/dev/null) | head -10; status=1; fi
  done
done
exit $status
