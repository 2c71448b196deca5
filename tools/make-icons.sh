#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the icon's SVG into the hicolor PNG sizes and the Windows icon, all kept in
# data/icons/ under the program's name; the install renames them to the application id. Run it
# after changing the SVG; it needs rsvg-convert (Debian librsvg2-bin) and the build's makeico.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons="$root/data/icons"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$icons/hicolor/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$icons/duskvale-editor.svg" -o "$icons/hicolor/${size}x${size}/duskvale-editor.png"
done
cmake --build "$root/build" --target makeico
QT_QPA_PLATFORM=offscreen "$root/build/makeico" "$icons/hicolor/32x32/duskvale-editor.png" "$icons/duskvale-editor.ico"
