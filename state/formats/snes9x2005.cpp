// SPDX-License-Identifier: GPL-3.0-or-later
// Snes9x 2005 states (the libretro "snes9x2005" core, Snes9x 1.36): the emulator's structures
// copied out as they lie in memory, with no header, no magic and no lengths, bare or in
// RetroArch's MEM block. The work RAM stands at a fixed offset, so the work is in telling such
// a state from any other file of its length.
//
//   128    the CPU's state: at 56, 64, 72, 80, 88 and 96 the 64-bit numbers Cycles, NextEvent,
//          V_Counter, MemSpeed, MemSpeedx2 and FastROMSpeed; WhichEvent, a byte, at 9
//   192    the CPU's registers: program bank at 144, data bank at 145; at 168 and 172 the same
//          banks shifted 16 bits to the left, as u32
//   PPU and DMA state, then 65536 bytes of video RAM, then the work RAM at 68684, then cartridge
//   RAM (131072), the I/O registers (32768), the sound processor with its 64 KiB of RAM, SA-1,
//   SPC7110 and clock chip state: 562192 bytes in all from a 64-bit x86 build, and the core
//   loads exactly its own size and nothing else (a 32-bit or ARM build lays the structures out
//   otherwise, with other sizes and offsets)
// Beyond its length, a state is claimed only when what the emulator keeps in those fields is
// there: a memory access speed of 6, 8 or 12 master cycles, twice it beside it, a ROM access
// speed of 6 or 8, a scanline counter below 312 (the lines of a PAL frame), an event number of
// 0 to 4, and both shifted banks equal to their banks. Of random bytes, the three speeds alone
// pass once in about 10^57 files; a false claim takes a file of exactly 562192 bytes that holds
// those numbers in those places, such as one made to look like this state.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <array>
#include <optional>

namespace duskvale {

namespace {

constexpr qint64 kSize = 562192;
constexpr qint64 kWramOffset = 68684;
constexpr qint64 kWhichEventAt = 9;
constexpr qint64 kVCounterAt = 72;
constexpr qint64 kMemSpeedAt = 80;
constexpr qint64 kMemSpeedx2At = 88;
constexpr qint64 kFastRomSpeedAt = 96;
constexpr qint64 kProgramBankAt = 144;
constexpr qint64 kDataBankAt = 145;
constexpr qint64 kShiftedProgramBankAt = 168;
constexpr qint64 kShiftedDataBankAt = 172;
constexpr std::uint64_t kLines = 312;
constexpr std::uint8_t kLastEvent = 4;
constexpr std::array<std::uint64_t, 3> kMemSpeeds = {6, 8, 12};
constexpr std::array<std::uint64_t, 2> kRomSpeeds = {6, 8};

template <std::size_t N>
bool OneOf(std::uint64_t value, const std::array<std::uint64_t, N>& values) {
    for (const std::uint64_t each : values)
        if (value == each) return true;
    return false;
}

// What in content is not as the emulator keeps it, or nullopt when all of it is.
std::optional<QString> Misfit(QByteArrayView content) {
    if (content.size() != kSize)
        return QStringLiteral("it holds %1 bytes, not %2").arg(Count(content.size()), Count(kSize));
    const std::uint64_t memSpeed = Le64(content, kMemSpeedAt);
    if (!OneOf(memSpeed, kMemSpeeds) || Le64(content, kMemSpeedx2At) != 2 * memSpeed ||
        !OneOf(Le64(content, kFastRomSpeedAt), kRomSpeeds))
        return QStringLiteral("its memory speeds are not 6, 8 or 12 cycles");
    if (Le64(content, kVCounterAt) >= kLines)
        return QStringLiteral("its scanline counter is past the last line of a frame");
    if (std::uint8_t(content[kWhichEventAt]) > kLastEvent)
        return QStringLiteral("its next event is none of the five the CPU knows");
    const auto shifted = [&](qint64 bank, qint64 at) {
        return Le32(content, at) == std::uint32_t(std::uint8_t(content[bank])) << 16;
    };
    if (!shifted(kProgramBankAt, kShiftedProgramBankAt) ||
        !shifted(kDataBankAt, kShiftedDataBankAt))
        return QStringLiteral("its shifted bank registers disagree with its banks");
    return std::nullopt;
}

class Snes9x2005 final : public Format {
public:
    QString name() const override { return QStringLiteral("Snes9x 2005"); }
    const FileType* files() const override {
        //: The Load dialog's file type; %1 stands for its patterns.
        static const FileType type{QT_TRANSLATE_NOOP("LoadDialog", "Snes9x 2005 Core States (%1)"),
                                   {QStringLiteral("*.bin")},
                                   "The bare states of the Snes9x 2005 core."};
        return &type;
    }

    bool claims(QByteArrayView content) const override { return !Misfit(content); }

    Refusable<Placement> place(QByteArrayView content) const override {
        if (const std::optional<QString> misfit = Misfit(content)) {
            return Broken(
                QStringLiteral("It claims to be a Snes9x 2005 save state, but %1.").arg(*misfit));
        }
        return Placement{QStringLiteral("Snes9x 2005, 64-bit x86 build"), kWramOffset};
    }
};

}  // namespace

const Format& Snes9x2005Format() {
    static const Snes9x2005 format;
    return format;
}

}  // namespace duskvale
