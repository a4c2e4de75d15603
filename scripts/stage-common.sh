# Shared by the CI stages in scripts/test-stages/: each builds, in its own folder under build/,
# only what it runs, with clang and a sanitizer, and without the plug-in or the benchmarks.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

use_build_cache
stage_jobs="$CMAKE_BUILD_PARALLEL_LEVEL"

# Every sanitizer stops at its first report and the run exits nonzero.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# stage_build <folder> <targets> [cmake arguments...]: sets stage_dir to the build folder.
stage_build() {
    stage_dir="$TAMBRILO_ROOT/build/$1"
    local targets="$2" log
    shift 2
    log="$(mktemp)"
    # shellcheck disable=SC2086
    if ! { CC=clang CXX=clang++ cmake -S "$TAMBRILO_ROOT" -B "$stage_dir" -DCMAKE_BUILD_TYPE=Release \
               -DTAMBRILO_BUILD_PLUGIN=OFF -DTAMBRILO_BUILD_BENCH=OFF "$@" \
           && cmake --build "$stage_dir" -j "$stage_jobs" --target $targets; } >"$log" 2>&1; then
        tail -n 60 "$log"
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}
