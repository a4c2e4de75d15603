#!/usr/bin/env bash
# Installs what is needed, builds the plug-in, installs it as ~/.vst3/TAMBRILO.vst3, then loads
# the installed bundle once in the demonstration host: it prints what a host sees of the
# plug-in, renders a generated test signal through it into a WAV file, and opens the editor in a
# window of its own to write a screenshot of it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=scripts/common.sh
source "$here/common.sh"

"$here/setup.sh"
use_build_cache

build="$TAMBRILO_ROOT/build/release"
cd "$TAMBRILO_ROOT"
cmake --preset release >/dev/null
cmake --build --preset release --target TAMBRILO_VST3 tambrilo_host

bundle="$(cat "$build/vst3-bundle-path.txt")"
if [ ! -d "$bundle" ]; then
    echo "run-main: the build made no bundle at '$bundle'" >&2
    exit 1
fi

# Copied beside the old bundle under a hidden name, then swapped in, so a host scanning the
# folder never sees a half-copied plug-in.
vst3_dir="$HOME/.vst3"
installed="$vst3_dir/TAMBRILO.vst3"
mkdir -p "$vst3_dir"
incoming="$vst3_dir/.TAMBRILO.vst3.incoming.$$"
outgoing="$vst3_dir/.TAMBRILO.vst3.outgoing.$$"
trap 'rm -rf "$incoming" "$outgoing"' EXIT
cp -a "$bundle" "$incoming"
if [ -e "$installed" ]; then
    mv -T "$installed" "$outgoing"
fi
mv -T "$incoming" "$installed"
rm -rf "$outgoing"
echo "run-main: installed $installed"

wav="$build/demo.wav"
png="$build/editor.png"
# The editor needs a display: the one in DISPLAY, or a virtual one started for the host.
host=("$here/with-own-display.sh" "$build/tools/host/tambrilo_host" "$installed" --wav "$wav" --editor-png "$png")
echo
"${host[@]}"
echo
echo "run-main: the plug-in is installed at $installed"
echo "run-main: the rendered test signal is $wav"
echo "run-main: a screenshot of the editor, opened in the host with the signal playing, is $png"
echo "run-main: the fonts' licences are in $build/fonts (OFL-*.txt) and in the bundle's Contents/Resources/licenses"
