#!/usr/bin/env bash
# The interface fonts are the SIL OFL fonts of the fontsource packages; their
# latin WOFF2 files become the TrueType files that the plug-in embeds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"

if [ -f "$TAMBRILO_FONT_DIR/.complete" ]; then
    exit 0
fi

tmp="$TAMBRILO_FONT_DIR.tmp"
rm -rf "$tmp"
mkdir -p "$tmp/pack"
cd "$tmp/pack"
echo "setup: fetching fonts $FONTSOURCE_VERSION"
npm pack --silent "@fontsource/montserrat@$FONTSOURCE_VERSION" "@fontsource/jost@$FONTSOURCE_VERSION" >/dev/null

convert_font() {
    local pkg="$1" weight="$2" out="$3"
    mkdir -p "$tmp/$pkg"
    tar -xzf "fontsource-$pkg-$FONTSOURCE_VERSION.tgz" -C "$tmp/$pkg"
    cp "$tmp/$pkg/package/files/$pkg-latin-$weight-normal.woff2" "$tmp/$out.woff2"
    woff2_decompress "$tmp/$out.woff2" >/dev/null
    rm "$tmp/$out.woff2"
}

convert_font montserrat 700 MontserratBold
convert_font montserrat 500 MontserratMedium
convert_font montserrat 300 MontserratLight
convert_font jost 900 JostBlack

cp "$tmp/montserrat/package/LICENSE" "$tmp/OFL-Montserrat.txt"
cp "$tmp/jost/package/LICENSE" "$tmp/OFL-Jost.txt"
rm -rf "$tmp/pack" "$tmp/montserrat" "$tmp/jost"

rm -rf "$TAMBRILO_FONT_DIR"
mv "$tmp" "$TAMBRILO_FONT_DIR"
touch "$TAMBRILO_FONT_DIR/.complete"
echo "setup: fonts ready in $TAMBRILO_FONT_DIR"
