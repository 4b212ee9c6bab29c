#!/usr/bin/env bash
# Installs what is missing, builds, starts one Xvfb (1280x1024x24) with openbox and runs every
# test tier (pure, gl, x11) through CTest. Exits with the tests' result.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
source scripts/xsession.sh
hv_start_x 1280x1024x24
trap hv_stop_x EXIT
set +e
ctest --test-dir build --output-on-failure -j 2 "$@"
rc=$?
exit $rc
