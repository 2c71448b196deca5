#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the icon's SVG into the hicolor PNG sizes and the Windows icon, all kept in
# data/icons/ under the program's name; the install renames them to the application id. The
# 32 x 32 PNG, whose pixels the program carries, is then stored uncompressed and unfiltered, so
# that the build reads them with a CMake script (cmake/iconpixels.cmake) and runs nothing it
# built. Run it after changing the SVG; it needs rsvg-convert (Debian librsvg2-bin),
# ImageMagick's convert, python3 and the build's makeico.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons="$root/data/icons"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$icons/hicolor/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$icons/duskvale-editor.svg" -o "$icons/hicolor/${size}x${size}/duskvale-editor.png"
done
small="$icons/hicolor/32x32/duskvale-editor.png"
convert "$small" -depth 8 RGBA:- | python3 -c '
import struct, sys, zlib
side, pixels = 32, sys.stdin.buffer.read()
assert len(pixels) == side * side * 4
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + pixels[y * side * 4:(y + 1) * side * 4] for y in range(side))
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
                        + chunk(b"IDAT", zlib.compress(rows, 0)) + chunk(b"IEND", b""))
' >"$small.part"
mv "$small.part" "$small"
cmake --build "$root/build" --target makeico
QT_QPA_PLATFORM=offscreen "$root/build/makeico" "$small" "$icons/duskvale-editor.ico"
