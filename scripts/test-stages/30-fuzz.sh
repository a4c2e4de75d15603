#!/usr/bin/env bash
# Bounded libFuzzer run on the host-state reader, under ASan and UBSan, from a seed corpus of
# real states that the fuzz build writes itself.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../common.sh"
source "$here/../stage-common.sh"

seconds="${TAMBRILO_FUZZ_SECONDS:-60}"
stage_build fuzz "tambrilo_state_fuzzer tambrilo_state_seeds" \
    -DTAMBRILO_BUILD_TESTS=OFF -DTAMBRILO_BUILD_FUZZER=ON "-DTAMBRILO_SANITIZERS=address;undefined"
build="$stage_dir"

corpus="$build/corpus"
mkdir -p "$corpus"
xvfb-run -a "$build/tests/fuzz/tambrilo_state_seeds" "$corpus"

# Findings land in the build folder, never in the source tree.
cd "$build"
xvfb-run -a "$build/tests/fuzz/tambrilo_state_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=16384 -dict="$TAMBRILO_ROOT/tests/fuzz/state.dict" -print_final_stats=1 "$corpus"
