# shellcheck shell=bash
# Shared settings of the setup and build scripts.
TAMBRILO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TAMBRILO_CACHE="${TAMBRILO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tambrilo}"
JUCE_DEB_VERSION="8.0.6+ds-2"
FONTSOURCE_VERSION="5.3.0"
# The JUCE tree depends on our own patches too, so their hash is part of its folder name.
# A missing patch folder counts as no patches (under pipefail a failing find would end the caller).
juce_patch_hash() {
    local patches="$TAMBRILO_ROOT/scripts/juce-patches"
    if [ -d "$patches" ]; then
        find "$patches" -name '*.patch' -type f -print0 | LC_ALL=C sort -z | xargs -0 -r cat
    fi | sha1sum | cut -c1-10
}
TAMBRILO_JUCE_DIR="$TAMBRILO_CACHE/juce-$JUCE_DEB_VERSION-$(juce_patch_hash)"
TAMBRILO_FONT_DIR="$TAMBRILO_CACHE/fonts-$FONTSOURCE_VERSION"
export TAMBRILO_CACHE TAMBRILO_JUCE_DIR TAMBRILO_FONT_DIR

# Build settings of the scripts that build: ccache in the project's cache with paths relative
# to the checkout (so worktrees share hits), and every core unless the caller says otherwise.
use_build_cache() {
    export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
    export CCACHE_DIR="${CCACHE_DIR:-$TAMBRILO_CACHE/ccache}"
    export CCACHE_BASEDIR="$TAMBRILO_ROOT"
    # JUCE builds its juceaide tool with -g; without this the checkout's folder is hashed too.
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
}
