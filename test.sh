#!/usr/bin/env bash
# Installs what is missing, builds, checks the sources' layout against .clang-format
# (scripts/check_format.sh; HV_CHECK_FORMAT=0 leaves it out), starts one Xvfb (1280x1024x24) with
# openbox and runs every test tier (pure, gl, x11) through CTest, then each file reader's fuzz
# target for a short while (HV_FUZZ_SECONDS each, 20 by default, 0 to leave them out; see
# scripts/fuzz.sh). Exits non-zero when a test fails or a source is not laid out as it should be.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
# A layout fault fails the run, but the tests still run and tell their own result.
format_rc=0
if [ "${HV_CHECK_FORMAT:-1}" != 0 ]; then
  scripts/check_format.sh || format_rc=1
fi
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
[ $format_rc -eq 0 ] || rc=1
exit $rc
