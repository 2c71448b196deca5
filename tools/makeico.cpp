// SPDX-License-Identifier: GPL-3.0-or-later
// Turns a 32 x 32 PNG into the Windows icon the executable carries: one image of 8 bits per
// pixel with a 256-entry palette, and a 1-bit mask for the transparent pixels.
// Usage: makeico IN.png OUT.ico
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

namespace {

// Writes the low byte first whatever the host's byte order, as the ICO format needs: 256 becomes
// 00 01.
void Put16(QByteArray& out, quint16 v) {
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 2);
}
void Put32(QByteArray& out, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 3) return 2;
    const QImage source =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (source.size() != QSize(32, 32)) return 1;

    // Alpha is forced to 255 so that only colour shapes the palette; transparency is read from
    // source again further down.
    QImage opaque(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) opaque.setPixel(x, y, source.pixel(x, y) | 0xFF000000u);
    }
    QImage indexed =
        opaque.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::PreferDither);
    // The colour table can be shorter than 256 entries, so black fills it up to the count the
    // headers declare.
    QList<QRgb> palette = indexed.colorTable();
    palette.resize(256, qRgb(0, 0, 0));

    // The mask takes 32 bits, or 4 bytes, a row, which already meets the format's four-byte row
    // alignment.
    const int xorSize = 32 * 32, andSize = 32 * 4;
    QByteArray ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, 1);
    ico.append(char(32)).append(char(32)).append(char(0)).append(char(0));
    Put16(ico, 1);
    Put16(ico, 8);
    // Header, palette, pixels and mask: 40 + 1024 + 1024 + 128 = 2216 bytes.
    Put32(ico, quint32(40 + 256 * 4 + xorSize + andSize));
    // The image data starts after the 6-byte file header and one 16-byte directory entry.
    Put32(ico, 22);

    Put32(ico, 40);
    Put32(ico, 32);
    // Twice the icon's height, since the colour rows and mask rows are counted together.
    Put32(ico, 64);
    Put16(ico, 1);
    Put16(ico, 8);
    Put32(ico, 0);
    Put32(ico, quint32(xorSize + andSize));
    Put32(ico, 0);
    Put32(ico, 0);
    Put32(ico, 256);
    Put32(ico, 0);
    for (QRgb c : palette)
        ico.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    // Rows are stored bottom-up, here and in the mask.
    for (int y = 31; y >= 0; --y) {
        for (int x = 0; x < 32; ++x)
            ico.append(char(qAlpha(source.pixel(x, y)) < 128 ? 0 : indexed.pixelIndex(x, y)));
    }
    for (int y = 31; y >= 0; --y) {
        for (int byte = 0; byte < 4; ++byte) {
            unsigned char bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                // A set bit means transparent, leftmost pixel highest: x = 9 sets 0x40 in byte 1.
                if (qAlpha(source.pixel(byte * 8 + bit, y)) < 128) bits |= 0x80 >> bit;
            }
            ico.append(char(bits));
        }
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    return out.open(QIODevice::WriteOnly) && out.write(ico) == ico.size() ? 0 : 1;
}
