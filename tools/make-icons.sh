#!/usr/bin/env bash
# Renders the icon's SVG into the hicolor PNG sizes and the Windows icon, all kept in
# data/icons/. Run it after changing the SVG; it needs rsvg-convert (Debian librsvg2-bin) and
# the makeico tool of the build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons="$root/data/icons"
id=org.example.DuskvaleEditor
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$icons/hicolor/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$icons/duskvale-editor.svg" -o "$icons/hicolor/${size}x${size}/$id.png"
done
cmake --build "$root/build" --target makeico
QT_QPA_PLATFORM=offscreen "$root/build/makeico" "$icons/hicolor/32x32/$id.png" "$icons/duskvale-editor.ico"
