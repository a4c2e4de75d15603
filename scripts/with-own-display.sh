#!/usr/bin/env bash
# Runs a test on an X display that no other test uses at the same time: windows, keyboard focus
# and what the screen shows never meet another test's. Under scripts/run-ctest.sh, CTest hands
# each running test one display of a pool started beforehand; run any other way, the test gets a
# display started for it alone, or the one in DISPLAY when that is set.
set -u

# CTest's allocation: CTEST_RESOURCE_GROUP_0_DISPLAYS="id:d<number>,slots:1".
if [ -n "${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}" ]; then
    id="${CTEST_RESOURCE_GROUP_0_DISPLAYS#id:d}"
    export DISPLAY=":${id%%,*}"
    exec "$@"
fi

if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

# shellcheck source=scripts/xvfb-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-common.sh"

fd_file="$(mktemp)"
trap 'rm -f "$fd_file"; [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null' EXIT

start_xvfb "$fd_file"
if ! display="$(xvfb_display "$fd_file" "$xvfb_pid")"; then
    echo "with-own-display: Xvfb did not start" >&2
    exit 1
fi

DISPLAY=":$display" "$@"
status=$?
exit "$status"
