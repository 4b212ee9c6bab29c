#!/usr/bin/env bash
# Starts a private Xvfb display with openbox on it. Sourced; sets DISPLAY and HV_X_PIDS.
# hv_stop_x stops what hv_start_x started.
hv_start_x() {
  local geometry="${1:-1280x1024x24}" fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset +extension GLX +extension RANDR 3>"$fdfile" >/dev/null 2>&1 &
  HV_X_PIDS="$!"
  local n=0
  while [ ! -s "$fdfile" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
  if [ ! -s "$fdfile" ]; then
    echo "Xvfb did not start" >&2
    rm -f "$fdfile"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  openbox >/dev/null 2>&1 &
  HV_X_PIDS="$HV_X_PIDS $!"
  # Wait for the window manager to own the screen, so tests see EWMH from the start.
  n=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.1; n=$((n + 1)); [ $n -ge 50 ] && break
  done
  export HV_X_PIDS
}

hv_stop_x() {
  [ -n "${HV_X_PIDS:-}" ] && kill $HV_X_PIDS 2>/dev/null || true
  wait $HV_X_PIDS 2>/dev/null || true
  HV_X_PIDS=""
}
