#!/usr/bin/env bash
# ctest with a pool of virtual X displays, one for each test running at a time: usage
#   scripts/run-ctest.sh <jobs> <ctest arguments...>
# The tests that draw ask CTest for one display each (tests/CMakeLists.txt); CTest gives every
# running test a display of its own, and scripts/with-own-display.sh points DISPLAY at it.
set -euo pipefail
# shellcheck source=scripts/xvfb-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb-common.sh"

jobs="$1"
shift

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

ids=()
for n in $(seq 1 "$jobs"); do
    start_xvfb "$work/display-$n"
    pids+=("$xvfb_pid")
done

for n in $(seq 1 "$jobs"); do
    if ! number="$(xvfb_display "$work/display-$n" "${pids[$((n - 1))]}")"; then
        echo "run-ctest: a virtual display did not start" >&2
        exit 1
    fi
    ids+=("{ \"id\": \"d$number\", \"slots\": 1 }")
done

spec="$work/resources.json"
{
    printf '{ "version": { "major": 1, "minor": 0 },\n  "local": [ { "displays": [ '
    (IFS=,; printf '%s' "${ids[*]}")
    printf ' ] } ] }\n'
} >"$spec"

ctest --resource-spec-file "$spec" -j "$jobs" "$@"
