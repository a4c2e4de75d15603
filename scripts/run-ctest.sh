#!/usr/bin/env bash
# ctest with a pool of virtual X displays, one for each test running at a time: usage
#   scripts/run-ctest.sh <jobs> <ctest arguments...>
# The tests that draw ask CTest for one display each (tests/CMakeLists.txt); CTest gives every
# running test a display of its own, and scripts/with-own-display.sh points DISPLAY at it.
set -euo pipefail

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
    exec 3>"$work/display-$n"
    Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    pids+=("$!")
    exec 3>&-
done

for n in $(seq 1 "$jobs"); do
    for _ in $(seq 1 250); do
        [ -s "$work/display-$n" ] && break
        sleep 0.02
    done
    number="$(tr -d '[:space:]' <"$work/display-$n")"
    if [ -z "$number" ]; then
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
