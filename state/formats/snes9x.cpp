// SPDX-License-Identifier: GPL-3.0-or-later
// Snes9x snapshots (the standalone program's .000 to .009 after gzip is undone, and the libretro
// core's state as it stands): a header, then named blocks that each give their own length, so
// the work RAM is found by walking the blocks to the one named RAM.
//
//   14  "#!s9xsnp:" + four version digits + "\n"; the version is 1 to 14 (Snes9x 1.63 writes 12,
//       the newest libretro fork 14); Snes9x refuses a version above its own
//   then blocks, each an 11-byte header and its data:
//       3   name, capital letters and digits (NAM, CPU, REG, PPU, DMA, VRA, RAM, SRA, ...)
//       1   ':'
//       6   the data's length in decimal digits; or, past 999999 bytes, "------" with the
//           length as a big-endian u32 in header bytes 6 to 9
//       1   ':'
//       N   data; Snes9x refuses a block of length 0
// The blocks must fill the content exactly, the last one ending at its last byte. Exactly one
// block is named RAM and holds exactly 131072 bytes: the work RAM, which begins at its data.
#include "bytes.h"
#include "format.h"
#include "units.h"

namespace duskvale {

namespace {

constexpr QByteArrayView kMagic = "#!s9xsnp";
constexpr qint64 kHeaderSize = 14;
constexpr int kNewestVersion = 14;
constexpr qint64 kBlockHeaderSize = 11;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNameChar(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); }

constexpr QStringView kClaim = u"a Snes9x snapshot";

// The data's length from the block header at the start of block, or -1 when it is not one.
qint64 BlockLength(QByteArrayView block) {
    if (!IsNameChar(block[0]) || !IsNameChar(block[1]) || !IsNameChar(block[2]) ||
        block[3] != ':' || block[10] != ':')
        return -1;
    if (block[4] == '-' && block[5] == '-') return Be32(block, 6);
    qint64 length = 0;
    for (qint64 i = 4; i < 10; ++i) {
        if (!IsDigit(block[i])) return -1;
        length = length * 10 + (block[i] - '0');
    }
    return length;
}

// The snapshot's version from its header, or the reason the header is not one.
Refusable<int> ReadVersion(QByteArrayView content) {
    if (content.size() < kHeaderSize) {
        return Claimed(kClaim, QStringLiteral("it ends inside its 14-byte header"));
    }
    int version = 0;
    bool headerOk = content[8] == ':' && content[13] == '\n';
    for (qint64 i = 9; i < 13; ++i) {
        headerOk = headerOk && IsDigit(content[i]);
        version = version * 10 + (content[i] - '0');
    }
    if (!headerOk) {
        return Claimed(kClaim, QStringLiteral("its header is not \"#!s9xsnp:\" followed by a "
                                              "four-digit version and a line end"));
    }
    if (version < 1 || version > kNewestVersion) {
        return Claimed(kClaim, QStringLiteral("its version is %1, and the editor knows the "
                                              "versions 1 to %2 that Snes9x has written")
                                   .arg(version)
                                   .arg(kNewestVersion));
    }
    return version;
}

// The length of the block at `at`, once its header and its data lie within the content and
// its data is not empty, or the reason.
Refusable<qint64> ReadBlock(QByteArrayView content, qint64 at) {
    const qint64 size = content.size();
    if (size - at < kBlockHeaderSize) {
        return Claimed(kClaim,
                       QStringLiteral("it ends inside the header of a block at byte %1").arg(Count(at)));
    }
    const QByteArrayView block = content.sliced(at);
    const qint64 length = BlockLength(block);
    const QString name = Printable(block.first(3));
    if (length < 0) {
        return Claimed(kClaim, QStringLiteral("the bytes at %1 are not a block header (a "
                                              "three-letter name and a length between colons)")
                                   .arg(Count(at)));
    }
    if (length == 0) {
        return Claimed(kClaim,
                       QStringLiteral("its %1 block is empty, which Snes9x does not load").arg(name));
    }
    if (length > size - at - kBlockHeaderSize) {
        return Claimed(kClaim, QStringLiteral("its %1 block of %2 bytes runs past the end of "
                                              "the state, so it is cut short or damaged")
                                   .arg(name, Count(length)));
    }
    return length;
}

class Snes9x final : public Format {
public:
    QString name() const override { return QStringLiteral("Snes9x"); }
    const FileType* files() const override {
        //: The Load dialog's file type; %1 stands for its patterns.
        static const FileType type{
            QT_TRANSLATE_NOOP("LoadDialog", "Snes9x Snapshots (%1)"),
            {QStringLiteral("*.00[0-9]"), QStringLiteral("*.s9x")},
            "The snapshots of Snes9x, and the bare states of its 2010 core."};
        return &type;
    }

    bool claims(QByteArrayView content) const override { return content.startsWith(kMagic); }

    Refusable<Placement> place(QByteArrayView content) const override {
        const Refusable<int> version = ReadVersion(content);
        if (!version) return version.problem();
        qint64 wram = -1;
        for (qint64 at = kHeaderSize; at < content.size();) {
            const Refusable<qint64> length = ReadBlock(content, at);
            if (!length) return length.problem();
            if (content.sliced(at).startsWith("RAM")) {
                if (wram >= 0) {
                    return Claimed(kClaim, QStringLiteral("it holds two RAM blocks"));
                }
                if (*length != kWramSize) {
                    return Claimed(kClaim,
                                   QStringLiteral("its RAM block holds %1 bytes, not the %2 "
                                                  "of the game memory")
                                       .arg(Count(*length), Count(kWramSize)));
                }
                wram = at + kBlockHeaderSize;
            }
            at += kBlockHeaderSize + *length;
        }
        if (wram < 0) {
            return Claimed(kClaim,
                           QStringLiteral("it has no RAM block, which holds the game memory"));
        }
        return Placement{QStringLiteral("Snes9x, snapshot version %1").arg(*version), wram};
    }
};

}  // namespace

const Format& Snes9xFormat() {
    static const Snes9x format;
    return format;
}

}  // namespace duskvale
