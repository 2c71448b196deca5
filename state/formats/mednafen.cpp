// SPDX-License-Identifier: GPL-3.0-or-later
// Mednafen states (.mc0 to .mc9 and the autosave .mca, after gzip is undone): a header, a preview
// picture, then named sections of named records. The sections and records are walked to the one
// that holds the SNES work RAM, which depends on the emulation module that wrote the state.
//
//   32  header: "MDFNSVST", u64 save time, u32 Mednafen version (0x102900 is 1.29.0; Mednafen
//       refuses one below 0x900), u32 total length whose top bit flags big-endian variables (the
//       work RAM is bytes, alike either way), u32 preview width, u32 preview height; all
//       little-endian
//   W*H*3  the preview picture
//   then sections up to the total length, which is the content's length:
//       32  name, NUL-padded; Mednafen refuses a state with two sections of one name
//       4   the section's length, u32 little-endian
//       then records filling the section exactly: u8 name length, name, u32 little-endian size,
//       data; Mednafen skips a record whose size is not the one it expects
// Module snes_faust: section "SNES", record "WRAM" of exactly 131072 bytes: the work RAM.
// Module snes (an older bsnes): section "DATA", record "OmniCat" holding that bsnes's serializer
// blob: "BST1", u32 version 4, u32 ROM CRC32, 512 bytes of description, then the memory bus,
// whose first 131072 bytes are the work RAM, 524 bytes into the record, whatever the cartridge.
// Exactly one of the two records is present.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <QSet>

namespace duskvale {

namespace {

constexpr QByteArrayView kMagic = "MDFNSVST";
constexpr qint64 kHeaderSize = 32;
constexpr std::uint32_t kOldestVersion = 0x900;
constexpr std::uint32_t kLengthMask = 0x7FFFFFFF;
constexpr qint64 kSectionHeaderSize = 36;
constexpr std::uint32_t kBsnesVersion = 4;
constexpr qint64 kBsnesHeaderSize = 524;

constexpr QStringView kClaim = u"a Mednafen save state";

// Mednafen's version number holds its decimal digits as hexadecimal ones: 0x102900 is 1.29.0.
QString VersionName(std::uint32_t version) {
    return QStringLiteral("%1.%2.%3")
        .arg(QString::number(version >> 20, 16), QString::number((version >> 8) & 0xFFF, 16),
             QString::number(version & 0xFF, 16));
}

struct Found {
    qint64 wram = -1;
    const char* module = nullptr;
};

// Checks one record that may hold the work RAM; the problem when it cannot be placed.
std::optional<Refused> TakeRecord(QByteArrayView section, QByteArrayView record,
                                  QByteArrayView data, qint64 at, Found& found) {
    const bool faust = section == "SNES" && record == "WRAM";
    const bool bsnes = section == "DATA" && record == "OmniCat";
    if (!faust && !bsnes) return std::nullopt;
    if (found.module) {
        return Claimed(kClaim, QStringLiteral("it holds the game memory twice"));
    }
    if (faust) {
        if (data.size() != kWramSize) {
            return Claimed(kClaim,
                           QStringLiteral("its WRAM record holds %1 bytes, not the %2 of the "
                                          "game memory")
                               .arg(Count(data.size()), Count(kWramSize)));
        }
        found = {at, "snes_faust"};
        return std::nullopt;
    }
    if (data.size() < kBsnesHeaderSize + kWramSize) {
        return Claimed(kClaim,
                       QStringLiteral("its OmniCat record of %1 bytes is too short to hold the "
                                      "game memory")
                           .arg(Count(data.size())));
    }
    if (!data.startsWith("BST1")) {
        return Claimed(
            kClaim,
            QStringLiteral("its OmniCat record does not begin with the bsnes signature \"BST1\""));
    }
    if (const std::uint32_t version = Le32(data, 4); version != kBsnesVersion) {
        return Claimed(kClaim,
                       QStringLiteral("its OmniCat record is of bsnes state version %1, and "
                                      "the editor knows only version %2")
                           .arg(version)
                           .arg(kBsnesVersion));
    }
    found = {at + kBsnesHeaderSize, "snes"};
    return std::nullopt;
}

// The header's checks; the problem when the state is not one Mednafen would load, otherwise
// where the sections begin.
Refusable<qint64> ReadHeader(QByteArrayView content) {
    const qint64 size = content.size();
    if (size < kHeaderSize) {
        return Claimed(kClaim, QStringLiteral("it ends inside its 32-byte header"));
    }
    const std::uint32_t version = Le32(content, 16);
    if (version < kOldestVersion || version > kLengthMask) {
        return Claimed(kClaim, QStringLiteral("its version number 0x%1 is not one Mednafen writes")
                                   .arg(version, 0, 16));
    }
    if (const qint64 total = Le32(content, 20) & kLengthMask; total != size) {
        return Claimed(kClaim,
                       QStringLiteral("it holds %1 bytes where its header gives %2, so it "
                                      "is cut short or damaged")
                           .arg(Count(size), Count(total)));
    }
    const qint64 width = Le32(content, 24);
    const qint64 height = Le32(content, 28);
    if (width != 0 && height > (size - kHeaderSize) / 3 / width) {
        return Claimed(kClaim,
                       QStringLiteral("its preview picture of %1 by %2 pixels runs past "
                                      "the end of the state")
                           .arg(Count(width), Count(height)));
    }
    return kHeaderSize + width * height * 3;
}

// The records of the section named section, from begin to end, each checked by TakeRecord.
std::optional<Refused> ReadRecords(QByteArrayView content, QByteArrayView section, qint64 begin,
                                   qint64 end, Found& found) {
    for (qint64 r = begin; r < end;) {
        const qint64 nameSize = static_cast<unsigned char>(content[r]);
        const qint64 data = r + 1 + nameSize + 4;
        const qint64 dataSize = data <= end ? qint64(Le32(content, data - 4)) : 0;
        if (data > end || dataSize > end - data) {
            return Claimed(kClaim, QStringLiteral("a record at byte %1 runs past the end of "
                                                  "its section \"%2\"")
                                       .arg(Count(r), Printable(section)));
        }
        if (std::optional<Refused> problem =
                TakeRecord(section, content.sliced(r + 1, nameSize), content.sliced(data, dataSize),
                           data, found))
            return problem;
        r = data + dataSize;
    }
    return std::nullopt;
}

// The sections from at to the end of the content, each named once.
std::optional<Refused> ReadSections(QByteArrayView content, qint64 at, Found& found) {
    const qint64 size = content.size();
    QSet<QByteArray> sections;
    while (at < size) {
        if (size - at < kSectionHeaderSize) {
            return Claimed(kClaim,
                           QStringLiteral("it ends inside the header of a section at byte %1")
                               .arg(Count(at)));
        }
        QByteArrayView section = content.sliced(at, 32);
        if (const qsizetype nul = section.indexOf('\0'); nul >= 0) section = section.first(nul);
        const qint64 length = Le32(content, at + 32);
        const qint64 begin = at + kSectionHeaderSize;
        if (length > size - begin) {
            return Claimed(kClaim, QStringLiteral("its section \"%1\" of %2 bytes runs past the "
                                                  "end of the state")
                                       .arg(Printable(section), Count(length)));
        }
        if (sections.contains(section.toByteArray())) {
            return Claimed(kClaim, QStringLiteral("it holds the section \"%1\" twice, which "
                                                  "Mednafen refuses")
                                       .arg(Printable(section)));
        }
        sections.insert(section.toByteArray());
        if (std::optional<Refused> problem =
                ReadRecords(content, section, begin, begin + length, found))
            return problem;
        at = begin + length;
    }
    return std::nullopt;
}

class Mednafen final : public Format {
public:
    QString name() const override { return QStringLiteral("Mednafen"); }
    const FileType* files() const override {
        //: The Load dialog's file type; %1 stands for its patterns.
        static const FileType type{QT_TRANSLATE_NOOP("LoadDialog", "Mednafen States (%1)"),
                                   {QStringLiteral("*.mc[0-9]"), QStringLiteral("*.mca")},
                                   "The save states of Mednafen, and its automatic one."};
        return &type;
    }

    bool claims(QByteArrayView content) const override { return content.startsWith(kMagic); }

    Refusable<Placement> place(QByteArrayView content) const override {
        const Refusable<qint64> sections = ReadHeader(content);
        if (!sections) return sections.problem();
        Found found;
        if (std::optional<Refused> problem = ReadSections(content, *sections, found))
            return *std::move(problem);
        if (!found.module) {
            return Claimed(
                kClaim,
                QStringLiteral(
                    "it holds neither the WRAM record of the snes_faust module's SNES section nor "
                    "the OmniCat record of the snes module's DATA section, where the game memory "
                    "lies"));
        }
        return Placement{QStringLiteral("Mednafen %1 (%2)")
                             .arg(VersionName(Le32(content, 16)), QString::fromLatin1(found.module)),
                         found.wram};
    }
};

}  // namespace

const Format& MednafenFormat() {
    static const Mednafen format;
    return format;
}

}  // namespace duskvale
