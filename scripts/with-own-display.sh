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

fd_file="$(mktemp)"
trap 'rm -f "$fd_file"; [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null' EXIT

# The server picks a free display number itself and writes it to the given descriptor.
exec 3>"$fd_file"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-

for _ in $(seq 1 250); do
    [ -s "$fd_file" ] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "with-own-display: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.02
done

display="$(tr -d '[:space:]' <"$fd_file")"
if [ -z "$display" ]; then
    echo "with-own-display: Xvfb reported no display" >&2
    exit 1
fi

DISPLAY=":$display" "$@"
status=$?
exit "$status"
