#!/usr/bin/env bash
# The whole test suite: installs what is needed, builds, runs every test on a virtual display of
# its own, then the extra stages in scripts/test-stages/ (sanitizer builds, the bounded fuzz run).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=scripts/common.sh
source "$here/common.sh"

"$here/setup.sh"
use_build_cache

log="$(mktemp)"
trap 'rm -f "$log"' EXIT

cd "$TAMBRILO_ROOT"
cmake --preset release >/dev/null
cmake --build --preset release
"$here/run-ctest.sh" "$CMAKE_BUILD_PARALLEL_LEVEL" --preset release 2>&1 | tee -a "$log"

for stage in "$here"/test-stages/*.sh; do
    [ -e "$stage" ] || continue
    echo "== $(basename "$stage" .sh)"
    bash "$stage" 2>&1 | tee -a "$log"
done

# One closing line over every ctest run above (a failing run has already stopped the script).
total="$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 \1/p' "$log" \
    | awk '{ all += $1; failed += $2 } END { printf "%d passed, %d failed", all - failed, failed }')"
echo "tests: $total"
