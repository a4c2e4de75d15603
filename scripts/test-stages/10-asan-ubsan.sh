#!/usr/bin/env bash
# The whole unit test suite once more, under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../common.sh"
source "$here/../stage-common.sh"

stage_build asan-ubsan "tambrilo_tests tambrilo_realtime_tests" "-DTAMBRILO_SANITIZERS=address;undefined"
"$here/../run-ctest.sh" "$stage_jobs" --test-dir "$stage_dir" --output-on-failure --timeout 600
