// SPDX-License-Identifier: GPL-3.0-or-later
// bsnes-mercury states (the Accuracy, Balanced and Performance libretro cores, v094): the core's
// serializer blob, which RetroArch keeps in its MEM block or writes bare. The blob names nothing
// after its header, so the work RAM is placed by the header and the blob's length.
//
//   4    "BST1"
//   4    serializer version, u32 little-endian: 27 (v094); the core refuses any other
//   64   the ROM's SHA-256 in lowercase hexadecimal
//   512  description (zeros)
//   16   profile: "Accuracy", "Balanced" or "Performance", NUL-padded; the core refuses another
//   then from byte 600, in order: the cartridge's RAM, system, random, CPU state (10315 bytes),
//   then the work RAM (131072), then the rest of the system and any chips' state.
// The cartridge's RAM comes first and the blob does not record its size: the core takes it from
// the cartridge. So the work RAM lies at 10915 only for a cartridge without RAM or chips, and
// such a cartridge's blob has one length per profile (Accuracy 289684, Balanced 375848,
// Performance 320941 bytes). A shorter blob is cut short. A longer one is a cartridge with RAM or
// chips, whose work RAM lies further on by an amount the blob does not give; it is refused
// rather than guessed at.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <array>

namespace duskvale {

namespace {

constexpr QByteArrayView kMagic = "BST1";
constexpr std::uint32_t kVersion = 27;
constexpr qint64 kHashAt = 8;
constexpr qint64 kHashSize = 64;
constexpr qint64 kProfileAt = 584;
constexpr qint64 kProfileSize = 16;
constexpr qint64 kHeaderSize = 600;
constexpr qint64 kWramOffset = 10915;

struct Profile {
    const char* name;
    qint64 length;
};
constexpr std::array<Profile, 3> kProfiles = {
    {{"Accuracy", 289684}, {"Balanced", 375848}, {"Performance", 320941}}};

constexpr QStringView kClaim = u"a bsnes-mercury save state";

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

const Profile* ProfileOf(QByteArrayView field) {
    for (const Profile& profile : kProfiles)
        if (HoldsPadded(field, profile.name)) return &profile;
    return nullptr;
}

class Bsnes final : public Format {
public:
    QString name() const override { return QStringLiteral("bsnes-mercury"); }
    // Its bare states are named as bsnes 115's, whose unit gives the names.
    const FileType* files() const override { return nullptr; }

    // bsnes 115's blob also begins "BST1", with its length where this one has its version.
    bool claims(QByteArrayView content) const override {
        return content.startsWith(kMagic) &&
               (content.size() < 8 || Le32(content, 4) < kBst1LengthFloor);
    }

    Refusable<Placement> place(QByteArrayView content) const override {
        const qint64 size = content.size();
        if (size < kHeaderSize) {
            return Claimed(kClaim, QStringLiteral("it ends inside its 600-byte header"));
        }
        if (const std::uint32_t version = Le32(content, 4); version != kVersion) {
            return Claimed(kClaim,
                           QStringLiteral("its serializer version is %1, and the editor knows "
                                          "only version %2 (bsnes-mercury v094)")
                               .arg(version)
                               .arg(kVersion));
        }
        for (const char c : content.sliced(kHashAt, kHashSize)) {
            if (!IsLowerHex(c)) {
                return Claimed(kClaim,
                               QStringLiteral("its ROM fingerprint is not 64 hexadecimal digits"));
            }
        }
        const QByteArrayView field = content.sliced(kProfileAt, kProfileSize);
        const Profile* profile = ProfileOf(field);
        if (!profile) {
            return Claimed(kClaim, QStringLiteral("its profile \"%1\" is not Accuracy, Balanced or "
                                                  "Performance")
                                       .arg(Escaped(field)));
        }
        const QString which = QString::fromLatin1(profile->name);
        if (size < profile->length) {
            return Broken(
                QStringLiteral("It is a bsnes-mercury %1 save state cut short: it holds %2 "
                               "bytes, and a state of that profile holds at least %3.")
                    .arg(which, Count(size), Count(profile->length)));
        }
        if (size > profile->length) {
            return Broken(
                QStringLiteral(
                    "It is a bsnes-mercury %1 save state of %2 bytes, %3 more than a "
                    "cartridge without its own RAM or chips makes, and such a state does "
                    "not record where its game memory begins, so the editor does not guess.")
                    .arg(which, Count(size), Count(size - profile->length)));
        }
        return Placement{QStringLiteral("bsnes-mercury v094 %1").arg(which), kWramOffset};
    }
};

}  // namespace

const Format& BsnesFormat() {
    static const Bsnes format;
    return format;
}

}  // namespace duskvale
