// SPDX-License-Identifier: GPL-3.0-or-later
// Mesen-S states (the libretro core, 0.4.0): the core's blob, which RetroArch keeps in its MEM
// block or writes bare. The emulator's state lies zlib-compressed inside the blob, so placing
// inflates it (never past what its header gives, nor past kMaxStateBytes) and walks its blocks to
// the work RAM; packing deflates the edited state again and writes it back in the blob's place.
//
//   3    "MSS"
//   4    emulator version, u32 little-endian: 0x000400 (0.4.0); the core refuses a newer one
//   4    format version, u32: 8
//   40   the ROM's SHA-1 in hexadecimal, or 40 'X' (the core does not check it)
//   1    Game Boy mode: 0 for a SNES game; a Game Boy game's state holds no SNES work RAM
//   4+N  the ROM file's name, after its length as a u32
//   4    the decoded state's size, u32; then 4, the zlib stream's length, u32
//   C    the zlib stream, deflated at level 1
//   then zeros: the core gives RetroArch one fixed state size, a multiple of 1024 bytes, and
//   pads every state to it.
// The decoded state is 8 or 9 blocks, each a u32 length and its data, that fill it exactly:
// CPU, memory manager, PPU, DMA, internal registers, cartridge, controllers, sound and, for a
// game that has one, the MSU-1. The memory manager's block begins with a block of its clocks,
// then the count of the work RAM's bytes (131072) and the work RAM itself. The standalone
// emulator writes a screenshot after the Game Boy byte and no padding; it is told apart and
// refused. Packing never changes the blob's size: a state that no longer fits is refused.
#include "bytes.h"
#include "format.h"
#include "units.h"
#include "zlibstream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace duskvale {

namespace {

constexpr QByteArrayView kMagic = "MSS";
constexpr std::uint32_t kEmulatorVersion = 0x000400;
constexpr std::uint32_t kFormatVersion = 8;
constexpr qint64 kHashAt = 11;
constexpr qint64 kHashSize = 40;
constexpr qint64 kGameBoyAt = 51;
constexpr qint64 kNameAt = 52;
constexpr qint64 kPadding = 1024;
constexpr qint64 kFewestBlocks = 8;
constexpr qint64 kMostBlocks = 9;
constexpr std::uint32_t kWramCount = 131072;
// The core deflates its state at level 1, and so does a save.
constexpr int kLevel = Z_BEST_SPEED;

constexpr QStringView kClaim = u"a Mesen-S save state";

QString Version(std::uint32_t version) {
    return QStringLiteral("%1.%2.%3")
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}

bool IsHashCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'X';
}

// The first byte from `from` on that is not zero, or the blob's size; compared a block at a time,
// as the padding is half the blob.
qint64 FirstNonZero(QByteArrayView blob, qint64 from) {
    static const char zeros[4096] = {};
    qint64 at = from;
    while (at < blob.size()) {
        const qint64 block = std::min<qint64>(sizeof zeros, blob.size() - at);
        if (std::memcmp(blob.data() + at, zeros, size_t(block)) != 0) break;
        at += block;
    }
    while (at < blob.size() && blob[at] == '\0') ++at;
    return at;
}

struct Header {
    qint64 sizesAt;  // where the decoded size and the stream's length stand
    qint64 decoded;
    QByteArrayView stream;
};

// The header's fields before the ROM's name: the size that holds them, the versions, the ROM's
// fingerprint and the Game Boy mode, and no screenshot in the name's place; the reason where one
// does not hold.
std::optional<Refused> CheckIdentity(QByteArrayView blob) {
    const auto refuse = [&](const QString& what) { return Claimed(kClaim, what); };
    if (blob.size() < kNameAt + 4)
        return refuse(QStringLiteral("it ends inside its %1-byte header").arg(kNameAt + 4));
    if (const std::uint32_t version = Le32(blob, 3); version != kEmulatorVersion) {
        return refuse(QStringLiteral("its emulator version is %1, and the editor knows only "
                                     "Mesen-S %2")
                          .arg(Version(version), Version(kEmulatorVersion)));
    }
    if (const std::uint32_t version = Le32(blob, 7); version != kFormatVersion) {
        return refuse(QStringLiteral("its format version is %1, and the editor knows only format "
                                     "%2 (Mesen-S %3)")
                          .arg(version)
                          .arg(kFormatVersion)
                          .arg(Version(kEmulatorVersion)));
    }
    for (const char c : blob.sliced(kHashAt, kHashSize)) {
        if (!IsHashCharacter(c))
            return refuse(QStringLiteral("its ROM fingerprint is not 40 hexadecimal digits"));
    }
    if (const unsigned gameBoy = Byte(blob, kGameBoyAt); gameBoy != 0) {
        return refuse(gameBoy == 1 ? QStringLiteral("it holds a Game Boy game, which has no "
                                                    "SNES work RAM")
                                   : QStringLiteral("its Game Boy mode byte is %1, where Mesen-S "
                                                    "writes 0 or 1")
                                         .arg(gameBoy));
    }
    const qint64 nameLength = Le32(blob, kNameAt);
    if ((nameLength == 256 || nameLength == 512) && blob.size() >= kNameAt + 8 &&
        (Le32(blob, kNameAt + 4) == 239 || Le32(blob, kNameAt + 4) == 478)) {
        return refuse(
            QStringLiteral("it holds a screenshot, as the standalone emulator writes, "
                           "and the editor knows only the libretro core's states"));
    }
    return std::nullopt;
}

// The blob's header, up to and with the zlib stream, once every field holds, or the reason.
Refusable<Header> ReadHeader(QByteArrayView blob) {
    if (std::optional<Refused> problem = CheckIdentity(blob)) return *std::move(problem);
    const qint64 size = blob.size();
    const auto refuse = [&](const QString& what) { return Claimed(kClaim, what); };
    const qint64 nameLength = Le32(blob, kNameAt);
    const qint64 sizesAt = kNameAt + 4 + nameLength;
    if (sizesAt + 8 > size) {
        return refuse(QStringLiteral("its ROM name of %1 bytes runs past the end of its %2 bytes, "
                                     "so it is cut short or damaged")
                          .arg(Count(nameLength), Count(size)));
    }
    const qint64 decoded = Le32(blob, sizesAt);
    const qint64 compressed = Le32(blob, sizesAt + 4);
    const qint64 streamAt = sizesAt + 8;
    if (compressed > size - streamAt) {
        return refuse(QStringLiteral("its compressed state of %1 bytes runs past the end of its "
                                     "%2 bytes, so it is cut short or damaged")
                          .arg(Count(compressed), Count(size)));
    }
    if (decoded < kWramSize || decoded > kMaxStateBytes || decoded > compressed * kMostInflation) {
        return refuse(QStringLiteral("its header gives a decoded size of %1 bytes for %2 "
                                     "compressed ones, which no state of its can have")
                          .arg(Count(decoded), Count(compressed)));
    }
    if (size % kPadding != 0) {
        return refuse(QStringLiteral("it holds %1 bytes, where the core pads every state to a "
                                     "multiple of %2, so it is cut short or has bytes added")
                          .arg(Count(size), Count(kPadding)));
    }
    if (const qint64 at = FirstNonZero(blob, streamAt + compressed); at < size) {
        return refuse(QStringLiteral("byte %1, after its compressed state, is not the zero "
                                     "that pads it")
                          .arg(Count(at)));
    }
    return Header{sizesAt, decoded, blob.sliced(streamAt, compressed)};
}

// Where the work RAM lies in the decoded state, or the reason.
Refusable<qint64> WramIn(QByteArrayView state) {
    const qint64 size = state.size();
    qint64 managerAt = -1;
    qint64 managerLength = 0;
    qint64 blocks = 0;
    for (qint64 at = 0; at < size; ++blocks) {
        if (blocks == kMostBlocks) {
            return Claimed(kClaim,
                           QStringLiteral("its state holds more than %1 blocks").arg(kMostBlocks));
        }
        const qint64 length = size - at >= 4 ? qint64(Le32(state, at)) : -1;
        if (length < 0 || length > size - at - 4) {
            return Claimed(
                kClaim,
                QStringLiteral("block %1 of its state runs past the state's end").arg(blocks + 1));
        }
        if (blocks == 1) {
            managerAt = at + 4;
            managerLength = length;
        }
        at += 4 + length;
    }
    if (blocks < kFewestBlocks) {
        return Claimed(kClaim,
                       QStringLiteral("its state holds %1 blocks, where a SNES game's holds %2 "
                                      "or %3")
                           .arg(blocks)
                           .arg(kFewestBlocks)
                           .arg(kMostBlocks));
    }
    const qint64 clocks = Le32(state, managerAt);
    const qint64 countAt = managerAt + 4 + clocks;
    if (clocks > managerLength - 8 - kWramSize || Le32(state, countAt) != kWramCount) {
        return Claimed(kClaim,
                       QStringLiteral("its memory manager's block does not hold the %1 bytes "
                                      "of work RAM after its clocks")
                           .arg(Count(kWramCount)));
    }
    return countAt + 4;
}

class MesenS final : public Format {
public:
    QString name() const override { return QStringLiteral("Mesen-S"); }
    const FileType* files() const override {
        //: The Load dialog's file type; %1 stands for its patterns.
        static const FileType type{QT_TRANSLATE_NOOP("LoadDialog", "Mesen-S Core States (%1)"),
                                   {QStringLiteral("*.mss")},
                                   "The bare states of the Mesen-S core."};
        return &type;
    }

    bool claims(QByteArrayView content) const override { return content.startsWith(kMagic); }

    Refusable<Placement> place(QByteArrayView content) const override {
        const Refusable<Header> header = ReadHeader(content);
        if (!header) return header.problem();
        QByteArray state(qsizetype(header->decoded), Qt::Uninitialized);
        Inflater inflater(Wrapper::Zlib);
        QString why;
        if (!inflater.exact(header->stream, state.data(), state.size(),
                            QStringLiteral("compressed state"),
                            QStringLiteral("that its header gives"), why)) {
            why[0] = why[0].toLower();
            why.chop(1);
            return Claimed(kClaim, why);
        }
        const Refusable<qint64> wram = WramIn(state);
        if (!wram) return wram.problem();
        return Placement{QStringLiteral("Mesen-S %1").arg(Version(kEmulatorVersion)), *wram,
                         std::move(state)};
    }

    Refusable<QByteArray> pack(QByteArrayView content, QByteArrayView unpacked) const override {
        const Refusable<Header> header = ReadHeader(content);
        if (!header) return header.problem();
        if (unpacked.size() > kMaxStateBytes) {
            return Broken(QStringLiteral("Its state is larger than %1 bytes, more than any state.")
                              .arg(Count(kMaxStateBytes)));
        }
        QString problem;
        Deflater deflater(Wrapper::Zlib, kLevel);
        if (!deflater.ready(problem)) return Broken(problem);
        const qsizetype streamAt = qsizetype(header->sizesAt) + 8;
        const qsizetype room = content.size() - streamAt;
        QByteArray blob(content.size(), '\0');
        std::memcpy(blob.data(), content.data(), size_t(header->sizesAt));
        qsizetype written = 0;
        switch (deflater.deflate(unpacked, blob.data() + streamAt, room, written, problem)) {
            case Deflater::Result::Failed:
                return Broken(problem);
            case Deflater::Result::Full:
                return Broken(
                    QStringLiteral(
                        "Its edited state, compressed again, does not fit in the %1 "
                        "bytes that the core's fixed state size of %2 bytes leaves for it.")
                        .arg(Count(room), Count(content.size())));
            case Deflater::Result::Done:
                break;
        }
        PutLe32(blob.data() + header->sizesAt, std::uint32_t(unpacked.size()));
        PutLe32(blob.data() + header->sizesAt + 4, std::uint32_t(written));
        return blob;
    }
};

}  // namespace

const Format& MesenSFormat() {
    static const MesenS format;
    return format;
}

}  // namespace duskvale
