// SPDX-License-Identifier: GPL-3.0-or-later
// bsnes 115 states (the libretro "bsnes" core of the v115 release and of its maintained line):
// the core's serializer blob, which RetroArch keeps in its MEM block or writes bare. The blob
// gives its own length but not the size of the cartridge's RAM that comes before the work RAM,
// so that size is read back from where the CPU's clock stands.
//
//   4    "BST1"
//   4    the blob's length, u32 little-endian (bsnes-mercury's blob, also "BST1", has its
//        serializer version 27 here, and Mednafen's older bsnes 4)
//   16   serializer version text, NUL-padded: "115" (the v115 release) or "115.1" (its
//        maintained line); each bsnes loads only its own
//   512  description
//   1    synchronize flag (0 or 1), byte 536
//   1    fast-PPU flag (0 or 1), byte 537; bsnes refuses a state whose flag is not its own
//   20   random-generator state, from 538
//   N    the cartridge's RAM, from 558 (0 bytes without it, 8192 for a cartridge of 8 KiB)
//   86   CPU registers and timing; the first u32 after the registers, at 606 + N, is the CPU
//        clock: 21477272 (NTSC) or 21281370 (PAL)
//   131072 work RAM, at 644 + N
//   then the sound processor, the PPU with its 64 KiB of video RAM, the DSP with its 64 KiB of
//   sound RAM, and any chips' state
// N is taken as the one size where the CPU clock stands at 606 + N and the work RAM and the
// 128 KiB of video and sound RAM that follow it fit in the blob's length. Cartridge RAM comes in
// whole KiB (bsnes gives a cartridge 1 KiB shifted left by its header's RAM size field, or what
// its board names: 2, 8, 32 KiB and so on), so only whole KiB are tried. The PPU keeps its own
// copy of the clock about 131460 bytes further on, which both rules keep out. A state where no
// N holds, or more than one, is refused rather than guessed at. The synchronize flag changes
// only what follows all this (without it, the threads' stacks are appended). bsnes itself
// checks the magic, the length field, the version text and the fast-PPU flag; not what follows,
// so a blob cut short would load into a broken game: its length must be the one its field gives.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <array>

namespace duskvale {

namespace {

constexpr QByteArrayView kMagic = "BST1";
constexpr qint64 kVersionAt = 8;
constexpr qint64 kVersionSize = 16;
constexpr qint64 kSynchronizeAt = 536;
constexpr qint64 kFastPpuAt = 537;
constexpr qint64 kCartridgeRamAt = 558;
constexpr qint64 kClockAt = kCartridgeRamAt + 48;  // + N, after the registers
constexpr qint64 kWramAt = kCartridgeRamAt + 86;   // + N
static_assert(kBst1LengthFloor == kWramAt + kWramSize);
constexpr qint64 kVideoAndSoundRam = 2 * 65536;
constexpr qint64 kKiB = 1024;
constexpr std::array<std::uint32_t, 2> kClocks = {21477272, 21281370};
constexpr std::array<const char*, 2> kVersions = {"115", "115.1"};

constexpr QStringView kClaim = u"a bsnes 115 save state";

bool IsClock(std::uint32_t value) {
    for (const std::uint32_t clock : kClocks)
        if (value == clock) return true;
    return false;
}

// The version text as bsnes compares it: up to the first NUL, with only NULs after it.
const char* VersionOf(QByteArrayView field) {
    for (const char* version : kVersions)
        if (HoldsPadded(field, version)) return version;
    return nullptr;
}

class Bsnes115 final : public Format {
public:
    QString name() const override { return QStringLiteral("bsnes"); }
    const FileType* files() const override {
        //: The Load dialog's file type; %1 stands for its patterns.
        static const FileType type{QT_TRANSLATE_NOOP("LoadDialog", "bsnes Core States (%1)"),
                                   {QStringLiteral("*.bst")},
                                   "The bare states of the bsnes cores."};
        return &type;
    }

    // Its length field is a length: at least the header and work RAM, and far above any
    // serializer version the other "BST1" blobs keep there.
    bool claims(QByteArrayView content) const override {
        return content.size() >= 8 && content.startsWith(kMagic) &&
               Le32(content, 4) >= kBst1LengthFloor;
    }

    Refusable<Placement> place(QByteArrayView content) const override {
        const qint64 size = content.size();
        const qint64 field = Le32(content, 4);
        if (size < field) {
            return Claimed(kClaim, QStringLiteral("it holds %1 bytes, fewer than the %2 its header "
                                                  "gives, so it is cut short")
                                       .arg(Count(size), Count(field)));
        }
        if (size > field) {
            return Claimed(kClaim,
                           QStringLiteral("it holds %1 bytes, more than the %2 its header gives")
                               .arg(Count(size), Count(field)));
        }
        const QByteArrayView versionField = content.sliced(kVersionAt, kVersionSize);
        const char* version = VersionOf(versionField);
        if (!version) {
            return Claimed(kClaim,
                           QStringLiteral("its serializer version \"%1\" is not 115 or 115.1")
                               .arg(Escaped(versionField)));
        }
        for (const qint64 at : {kSynchronizeAt, kFastPpuAt}) {
            if (content[at] != 0 && content[at] != 1) {
                return Claimed(kClaim, QStringLiteral("its %1 flag at byte %2 is %3, not 0 or 1")
                                           .arg(at == kSynchronizeAt ? QStringLiteral("synchronize")
                                                                     : QStringLiteral("fast-PPU"),
                                                Count(at))
                                           .arg(int(static_cast<unsigned char>(content[at]))));
            }
        }

        qint64 found = -1;
        int candidates = 0;
        for (qint64 n = 0; kWramAt + n + kWramSize + kVideoAndSoundRam <= size; n += kKiB) {
            if (!IsClock(Le32(content, kClockAt + n))) continue;
            ++candidates;
            found = n;
        }
        if (candidates == 0) {
            return Claimed(
                kClaim,
                QStringLiteral(
                    "the CPU clock (21477272 or 21281370) stands nowhere it could after the "
                    "cartridge's RAM, so where its game memory begins is not known"));
        }
        if (candidates > 1) {
            return Claimed(
                kClaim,
                QStringLiteral("the CPU clock stands in %1 places it could after the "
                               "cartridge's RAM, so where its game memory begins is not known")
                    .arg(candidates));
        }
        return Placement{QStringLiteral("bsnes %1").arg(QLatin1StringView(version)),
                         kWramAt + found};
    }
};

}  // namespace

const Format& Bsnes115Format() {
    static const Bsnes115 format;
    return format;
}

}  // namespace duskvale
