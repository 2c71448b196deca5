// SPDX-License-Identifier: GPL-3.0-or-later
// ZSNES states (.zst, .zs1 to .zs9): a header, then the emulator's variables in a fixed order with
// nothing that names or sizes them, so the layout is told from the header and the file's length.
//
// A V143 state ("ZSNES Save State File V143", 0x1A, 0x8F; ZSNES 1.43 to 2.1) holds, in order:
//   28  header
//   44  65816 registers and timers; byte 36 is the sound processor switch (0 or 1)
//   P   PPU registers: 3019 bytes up to ZSNES 2.0, 3049 bytes from 2.1 on
//   131072 work RAM, then 65536 video RAM
//   67180 sound processor and DSP state, only while the switch is 1
//   chip state and cartridge SRAM, never for this game's cartridge (no chip, no SRAM)
//   220 further CPU and timing variables
//   7168 a 64x56 16-bit thumbnail, only when the emulator ran in 16-bit colour
// So a V143 state of this game is 72 + P + 196608 + 67180 * switch + 220 (+ 7168) bytes long:
// eight lengths in all, no two alike, each giving P and so where work RAM begins (72 + P). A
// length that is none of them, or a switch that disagrees with it, is another layout (another
// version, a cartridge with a chip or SRAM) and is refused rather than guessed at.
//
// A V0.6 state ("... V0.6", 0x1A, 0x3C; ZSNES 0.60 to 1.42) is read by ZSNES itself with the
// 3019-byte PPU block and ends after the chips, so its work RAM begins at 3091 whatever follows;
// the file must reach past work RAM and video RAM.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <QStringList>

#include <array>

namespace duskvale {

namespace {

constexpr QByteArrayView kV143 = "ZSNES Save State File V143";
constexpr QByteArrayView kV06 = "ZSNES Save State File V0.6";
constexpr qint64 kHeaderAndCpu = 28 + 44;
constexpr qint64 kSoundSwitchOffset = 36;
constexpr qint64 kVideoRam = 65536;
constexpr qint64 kSoundState = 67180;
constexpr qint64 kLateVariables = 220;
constexpr qint64 kThumbnail = 64 * 56 * 2;

struct Version {
    const char* name;
    qint64 ppuBytes;
};
constexpr std::array<Version, 2> kVersions = {{{"ZSNES 1.51 or 2.0", 3019}, {"ZSNES 2.1", 3049}}};

qint64 WramOffset(const Version& version) { return kHeaderAndCpu + version.ppuBytes; }

qint64 V143Length(const Version& version, bool sound, bool thumbnail) {
    return WramOffset(version) + kWramSize + kVideoRam + (sound ? kSoundState : 0) +
           kLateVariables + (thumbnail ? kThumbnail : 0);
}

class Zsnes final : public Format {
public:
    QString name() const override { return QStringLiteral("ZSNES"); }
    const FileType* files() const override {
        // Slot 0 is ".zst"; the dialog offers every name that begins ".zs", wider than these.
        //: The Load dialog's file type; %1 stands for its patterns.
        static const FileType type{QT_TRANSLATE_NOOP("LoadDialog", "Zsnes Savestates(%1)"),
                                   {QStringLiteral("*.zst"), QStringLiteral("*.zs[1-9]")},
                                   "The save states of ZSNES, slot 0 to slot 9.",
                                   {QStringLiteral("*.zs*")},
                                   "application/x-zsnes-savestate"};
        return &type;
    }

    bool claims(QByteArrayView content) const override {
        return content.startsWith(kV143) || content.startsWith(kV06);
    }

    Refusable<Placement> place(QByteArrayView content) const override {
        const qint64 size = content.size();
        if (content.startsWith(kV06)) {
            const qint64 needed = WramOffset(kVersions[0]) + kWramSize + kVideoRam;
            if (size < needed) {
                return Broken(
                    QStringLiteral("It is a ZSNES V0.6 state cut short: it holds %1 bytes, and its "
                                   "game memory alone reaches to byte %2.")
                        .arg(Count(size), Count(needed)));
            }
            return Placement{QStringLiteral("ZSNES 0.60 to 1.42"), WramOffset(kVersions[0])};
        }

        const bool sound = size > kSoundSwitchOffset && content[kSoundSwitchOffset] == 1;
        const bool switchKnown =
            size > kSoundSwitchOffset && (content[kSoundSwitchOffset] == 0 || sound);
        QStringList known;
        for (const Version& version : kVersions) {
            QStringList lengths;
            for (const bool withSound : {true, false}) {
                for (const bool thumbnail : {true, false}) {
                    const qint64 length = V143Length(version, withSound, thumbnail);
                    lengths << Count(length);
                    if (switchKnown && withSound == sound && length == size)
                        return Placement{QString::fromLatin1(version.name), WramOffset(version)};
                }
            }
            known << QStringLiteral("%1 (work RAM at byte %2; %3 bytes)")
                         .arg(QString::fromLatin1(version.name), Count(WramOffset(version)),
                              lengths.join(QStringLiteral(", ")));
        }
        return Broken(QStringLiteral(
                          "Its layout is not one this editor knows: a ZSNES V143 state of %1 bytes "
                          "with the sound processor %2. The editor knows the V143 states of this "
                          "game's cartridge written by %3; and V0.6 states of ZSNES 0.60 to 1.42.")
                          .arg(Count(size),
                               !switchKnown ? QStringLiteral("switch unreadable")
                               : sound      ? QStringLiteral("on")
                                            : QStringLiteral("off"),
                               known.join(QStringLiteral(" and "))));
    }
};

}  // namespace

const Format& ZsnesFormat() {
    static const Zsnes format;
    return format;
}

}  // namespace duskvale
