// SPDX-License-Identifier: GPL-3.0-or-later
// A SNES game's ROM image, told by the header inside it, so that a player who picked the game
// instead of a state is told so. The header stands at $7FC0 (LoROM) or $FFC0 (HiROM) of the ROM,
// which a copier's 512-byte header may precede (the file's length is then 512 more than a
// multiple of 1024):
//
//   21  title, ASCII or JIS X 0201, padded with spaces
//   1   map mode, $7FD5/$FFD5: 001s mmmm, speed s; mode 0 LoROM, 1 HiROM, 2 LoROM with S-DD1,
//       3 LoROM with SA-1, 5 ExHiROM
//   1   chip set
//   1   ROM size: 2^n KiB, n from 5 (one 32 KiB bank) to 13
//   ...
//   2   checksum complement, $7FDC/$FFDC, u16 little-endian
//   2   checksum, $7FDE/$FFDE; the two make $FFFF together
// A header is taken where its map mode fits the place it stands at (a LoROM mode at $7FC0, a HiROM
// one at $FFC0), its ROM size is one a cartridge has, and checksum and complement agree.
#include "bytes.h"
#include "format.h"

namespace duskvale {

namespace {

constexpr qint64 kCopierHeader = 512;
constexpr qint64 kTitleSize = 21;
constexpr qint64 kMapModeAt = 0x15;
constexpr qint64 kRomSizeAt = 0x17;
constexpr qint64 kComplementAt = 0x1C;
constexpr qint64 kChecksumAt = 0x1E;
constexpr qint64 kHeaderSize = 0x20;

unsigned Le16(QByteArrayView data, qint64 at) { return Byte(data, at) | Byte(data, at + 1) << 8; }

bool IsHeader(QByteArrayView rom, qint64 at, bool hiRom) {
    if (rom.size() < at + kHeaderSize) return false;
    const unsigned mode = Byte(rom, at + kMapModeAt);
    const unsigned map = mode & 0x0F;
    const bool fits = hiRom ? (map == 1 || map == 5) : (map == 0 || map == 2 || map == 3);
    const unsigned romSize = Byte(rom, at + kRomSizeAt);
    return (mode & 0xE0) == 0x20 && fits && romSize >= 5 && romSize <= 13 &&
           (Le16(rom, at + kComplementAt) ^ Le16(rom, at + kChecksumAt)) == 0xFFFF;
}

}  // namespace

std::optional<QString> GameImageTitle(QByteArrayView bytes) {
    const QByteArrayView rom =
        bytes.size() % 1024 == kCopierHeader ? bytes.sliced(kCopierHeader) : bytes;
    for (const auto& [at, hiRom] : {std::pair{qint64(0x7FC0), false}, {qint64(0xFFC0), true}}) {
        if (IsHeader(rom, at, hiRom)) return Printable(rom.sliced(at, kTitleSize)).trimmed();
    }
    return std::nullopt;
}

}  // namespace duskvale
