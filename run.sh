#!/usr/bin/env bash
# Installs what is missing, builds and starts the shell. Without a display it starts its own
# Xvfb with openbox, saves a screenshot of the first frame to build/screenshot.png and keeps
# running until Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/halvorn3d
fi
source scripts/xsession.sh
hv_start_x 1280x1024x24
shell_pid=""
cleanup() { [ -n "$shell_pid" ] && kill "$shell_pid" 2>/dev/null; hv_stop_x; }
trap cleanup EXIT
trap 'exit 130' INT TERM
build/bin/halvorn3d &
shell_pid=$!
if timeout 30 xdotool search --sync --limit 1 --name '^Halvorn 3D$' >/dev/null 2>&1; then
  sleep 1.5
  import -window root build/screenshot.png && echo "Screenshot of the first frame: $(pwd)/build/screenshot.png"
fi
echo "Halvorn 3D runs on display $DISPLAY; press Ctrl-C to stop."
wait "$shell_pid"
