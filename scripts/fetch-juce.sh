#!/usr/bin/env bash
# Fetches JUCE from Debian's source package with a private apt configuration
# (the machine's own apt sources are never touched), unpacks it with
# dpkg-source so Debian's system-library patches apply, then applies ours.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"

if [ -f "$TAMBRILO_JUCE_DIR/.complete" ]; then
    exit 0
fi

work="$TAMBRILO_CACHE/apt"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/etc/sources.list.d" "$work/etc/preferences.d" "$work/download"
echo "deb-src http://deb.debian.org/debian trixie main" > "$work/etc/sources.list"

apt_opts=(
    -o "Dir::Etc::SourceList=$work/etc/sources.list"
    -o "Dir::Etc::SourceParts=$work/etc/sources.list.d"
    -o "Dir::Etc::Preferences=$work/etc/preferences.d"
    -o "Dir::Etc::PreferencesParts=$work/etc/preferences.d"
    -o "Dir::State::Lists=$work/lists"
    -o "Dir::Cache=$work/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root"
)

cd "$work/download"
if ! ls juce_*.dsc >/dev/null 2>&1; then
    echo "setup: fetching JUCE $JUCE_DEB_VERSION source package"
    apt-get "${apt_opts[@]}" update -qq
    apt-get "${apt_opts[@]}" source --download-only "juce=$JUCE_DEB_VERSION" >/dev/null
fi

tmp="$TAMBRILO_JUCE_DIR.tmp"
rm -rf "$tmp"
dpkg-source --no-check -x "juce_$JUCE_DEB_VERSION.dsc" "$tmp" >/dev/null

for p in "$TAMBRILO_ROOT"/scripts/juce-patches/*.patch; do
    [ -e "$p" ] || continue
    echo "setup: applying $(basename "$p")"
    patch -d "$tmp" -p1 --forward --quiet < "$p"
done

rm -f "$TAMBRILO_CACHE"/juce_*.orig.tar.* "$TAMBRILO_CACHE"/juce_*.debian.tar.* "$TAMBRILO_CACHE"/juce_*.dsc
rm -rf "$TAMBRILO_JUCE_DIR"
mv "$tmp" "$TAMBRILO_JUCE_DIR"
touch "$TAMBRILO_JUCE_DIR/.complete"
echo "setup: JUCE ready in $TAMBRILO_JUCE_DIR"
