#!/usr/bin/env bash
# libFuzzer on everything that reads XML from outside (host state, slot blobs, preset files, and the
# framework's parser itself), under ASan and UBSan. First every committed regression input in
# tests/fuzz/regressions/ is run once, then a bounded run fuzzes from a seed corpus that the fuzz
# build writes itself. A crash, a timeout (an input taking over 10 s, as a parser that never
# returns does) or running out of memory, in either step, fails the stage.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../common.sh"
source "$here/../stage-common.sh"

seconds="${TAMBRILO_FUZZ_SECONDS:-60}"
stage_build fuzz "tambrilo_state_fuzzer tambrilo_state_seeds" \
    -DTAMBRILO_BUILD_TESTS=OFF -DTAMBRILO_BUILD_FUZZER=ON "-DTAMBRILO_SANITIZERS=address;undefined"
build="$stage_dir"
fuzzer="$build/tests/fuzz/tambrilo_state_fuzzer"
regressions="$TAMBRILO_ROOT/tests/fuzz/regressions"
limits=(-timeout=10 -rss_limit_mb=2048)

corpus="$build/corpus"
mkdir -p "$corpus"
xvfb-run -a "$build/tests/fuzz/tambrilo_state_seeds" "$corpus"

# Findings land in the build folder, never in the source tree.
cd "$build"

# Files given as arguments (without -runs) are run once each; the first failure ends the stage.
shopt -s nullglob
replay=("$regressions"/*)
shopt -u nullglob
if [ "${#replay[@]}" -eq 0 ]; then
    echo "fuzz: no regression inputs in $regressions" >&2
    exit 1
fi
echo "fuzz: replaying ${#replay[@]} regression inputs"
xvfb-run -a "$fuzzer" "${limits[@]}" "${replay[@]}"

# The regression inputs join the seeds (read only: new inputs go to the first folder).
xvfb-run -a "$fuzzer" -max_total_time="$seconds" "${limits[@]}" -max_len=16384 \
    -dict="$TAMBRILO_ROOT/tests/fuzz/state.dict" -print_final_stats=1 "$corpus" "$regressions"
