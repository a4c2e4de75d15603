# Shared settings of the setup and build scripts.
TAMBRILO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TAMBRILO_CACHE="${TAMBRILO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tambrilo}"
JUCE_DEB_VERSION="8.0.6+ds-2"
FONTSOURCE_VERSION="5.3.0"
# The JUCE tree depends on our own patches too, so their hash is part of its folder name.
juce_patch_hash() {
    find "$TAMBRILO_ROOT/scripts/juce-patches" -name '*.patch' -type f -print0 2>/dev/null \
        | LC_ALL=C sort -z | xargs -0 -r cat | sha1sum | cut -c1-10
}
TAMBRILO_JUCE_DIR="$TAMBRILO_CACHE/juce-$JUCE_DEB_VERSION-$(juce_patch_hash)"
TAMBRILO_FONT_DIR="$TAMBRILO_CACHE/fonts-$FONTSOURCE_VERSION"
export TAMBRILO_CACHE TAMBRILO_JUCE_DIR TAMBRILO_FONT_DIR
