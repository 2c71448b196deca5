// SPDX-License-Identifier: GPL-3.0-or-later
// Build step: decodes the window's 32 x 32 PNG icon once, at build time, and writes its pixels
// as a C++ array of 0xAARRGGBB words, which the editor wraps in an image at start without
// reading or decoding anything. Usage: iconpixels IN.png OUT.h
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) return 2;
    const QImage image =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(32, 32)) {
        std::fprintf(stderr, "iconpixels: %s is not a 32 x 32 image\n", argv[1]);
        return 1;
    }
    QByteArray out =
        "// Made by iconpixels from the 32 x 32 PNG icon; do not edit.\n"
        "#pragma once\n\n"
        "namespace duskvale {\n\n"
        "constexpr int kIconSide = 32;\n"
        "alignas(4) constexpr unsigned int kIconPixels[kIconSide * kIconSide] = {\n";
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out += (x % 8 == 0 ? "    " : " ") + QByteArray("0x") +
                   QByteArray::number(row[x], 16).rightJustified(8, '0') + ',';
            if (x % 8 == 7) out += '\n';
        }
    }
    out += "};\n\n}  // namespace duskvale\n";
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) return 1;
    return 0;
}
