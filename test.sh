#!/usr/bin/env bash
# Installs what is missing, builds, starts one Xvfb (1280x1024x24) with openbox and runs every
# test tier (pure, gl, x11) through CTest, then each file reader's fuzz target for a short while
# (HV_FUZZ_SECONDS each, 20 by default, 0 to leave them out; see scripts/fuzz.sh). Exits with the
# tests' result.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
source scripts/xsession.sh
# Qt wants a private runtime folder; without one it warns in every test.
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
hv_start_x 1280x1024x24
trap 'hv_stop_x; rm -rf "$XDG_RUNTIME_DIR"' EXIT
set +e
ctest --test-dir build --output-on-failure -j 2 "$@"
rc=$?
fuzz_seconds="${HV_FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" -gt 0 ]; then
  scripts/fuzz.sh "$fuzz_seconds" || rc=1
fi
exit $rc
