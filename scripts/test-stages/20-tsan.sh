#!/usr/bin/env bash
# The concurrency tests (suites named *Concurrency*) under ThreadSanitizer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../common.sh"
source "$here/../stage-common.sh"

stage_build tsan tambrilo_tests -DTAMBRILO_SANITIZERS=thread
xvfb-run -a -s "-screen 0 1280x1024x24" "$stage_dir/tests/tambrilo_tests" --gtest_filter='*Concurrency*'
