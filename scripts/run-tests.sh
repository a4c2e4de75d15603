#!/usr/bin/env bash
# The whole test suite: installs what is needed, builds, and runs every test under a virtual display.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"

"$here/setup.sh"

jobs="$(nproc)"
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"
export CCACHE_DIR="${CCACHE_DIR:-$TAMBRILO_CACHE/ccache}"
export CCACHE_BASEDIR="$TAMBRILO_ROOT"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

cd "$TAMBRILO_ROOT"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset release -j "$jobs"

for stage in "$here"/test-stages/*.sh; do
    [ -e "$stage" ] || continue
    echo "== $(basename "$stage" .sh)"
    bash "$stage"
done
