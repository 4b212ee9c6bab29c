#!/usr/bin/env bash
# Runs a command on a private Xvfb display with openbox, then stops both. For tests that start
# the shell itself: each gets a display no earlier program has drawn on.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/xsession.sh"
hv_start_x 1280x1024x24 || exit 1
"$@"
rc=$?
hv_stop_x
exit $rc
