#!/usr/bin/env bash
# The whole unit test suite once more, under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../common.sh"
source "$here/../stage-common.sh"

stage_build asan-ubsan "tambrilo_tests tambrilo_realtime_tests" "-DTAMBRILO_SANITIZERS=address;undefined"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$stage_dir" -j "$stage_jobs" --output-on-failure --timeout 600
