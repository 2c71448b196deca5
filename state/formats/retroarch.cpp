// SPDX-License-Identifier: GPL-3.0-or-later
// RetroArch states (.state, after RZIP is undone): a container of tagged blocks around the core's
// own state. The blocks are walked to the MEM block, whose data is the core's state, for the
// core's format to place the work RAM inside it (and pack it again where it unpacked it); a bare
// core state is the core format's alone.
//
//   8   "RASTATE" + version byte 1; RetroArch refuses another version
//   then blocks, each:
//       4   tag: "MEM " the core's state as the core wrote it, "ACHV" achievements, "END " the
//           close; RetroArch skips any other tag
//       4   the data's length, u32 little-endian
//       N   data, padded to a multiple of 8 bytes
// Every block lies inside the content, exactly one is MEM, and an END block closes the content:
// nothing follows its data.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <optional>

namespace duskvale {

namespace {

constexpr QByteArrayView kMagic = "RASTATE";
constexpr char kVersion = 1;
constexpr qint64 kBlockHeaderSize = 8;

constexpr QStringView kClaim = u"a RetroArch save state";

qint64 Padded(qint64 length) { return (length + 7) & ~qint64(7); }

bool IsTag(QByteArrayView tag) {
    for (const char c : tag)
        if (c < 0x20 || c >= 0x7F) return false;
    return true;
}

class RetroArch final : public Container {
public:
    QString name() const override { return QStringLiteral("RetroArch"); }
    // Slot 0 has no number; the dialog offers a "0" too.
    const FileType* files() const override {
        //: The Load dialog's file type; %1 stands for its patterns.
        static const FileType type{QT_TRANSLATE_NOOP("LoadDialog", "RetroArch States (%1)"),
                                   {QStringLiteral("*.state"), QStringLiteral("*.state[1-9]"),
                                    QStringLiteral("*.state.auto")},
                                   "The save states of RetroArch, and its automatic one.",
                                   {QStringLiteral("*.state"), QStringLiteral("*.state[0-9]"),
                                    QStringLiteral("*.state.auto")}};
        return &type;
    }
    QString coreBlock() const override { return QStringLiteral("its MEM block"); }
    bool claims(QByteArrayView content) const override { return content.startsWith(kMagic); }
    Refusable<Core> open(QByteArrayView content) const override;
};

// The MEM block's data: where it lies in the container, and its length.
Refusable<Core> RetroArch::open(QByteArrayView content) const {
    const qint64 size = content.size();
    if (size < kBlockHeaderSize) {
        return Claimed(kClaim, QStringLiteral("it ends inside its 8-byte header"));
    }
    if (content[7] != kVersion) {
        return Claimed(kClaim, QStringLiteral("its container version is %1, and RetroArch writes "
                                              "only version 1")
                                   .arg(int(static_cast<unsigned char>(content[7]))));
    }

    std::optional<Core> core;
    bool closed = false;
    for (qint64 at = kBlockHeaderSize; at < size && !closed;) {
        if (size - at < kBlockHeaderSize) {
            return Claimed(
                kClaim,
                QStringLiteral("it ends inside the header of a block at byte %1").arg(Count(at)));
        }
        const QByteArrayView tag = content.sliced(at, 4);
        const qint64 length = Le32(content, at + 4);
        const qint64 data = at + kBlockHeaderSize;
        if (!IsTag(tag)) {
            return Claimed(kClaim,
                           QStringLiteral("the bytes at %1 are not a block header").arg(Count(at)));
        }
        if (length > size - data) {
            return Claimed(kClaim, QStringLiteral("its %1 block of %2 bytes runs past the end of "
                                                  "the file, so it is cut short or damaged")
                                       .arg(Printable(tag).trimmed(), Count(length)));
        }
        if (tag == "MEM ") {
            if (core) {
                return Claimed(kClaim, QStringLiteral("it holds two MEM blocks"));
            }
            core = Core{data, length};
        }
        closed = tag == "END ";
        if (closed && data + length < size) {
            return Claimed(
                kClaim,
                QStringLiteral("%1 bytes follow its END block").arg(Count(size - data - length)));
        }
        at = data + Padded(length);
    }
    if (!closed) {
        return Claimed(
            kClaim,
            QStringLiteral("it has no END block at its end, so it is cut short or damaged"));
    }
    if (!core) {
        return Claimed(kClaim, QStringLiteral("it has no MEM block, which holds the core's state"));
    }
    return *core;
}

}  // namespace

const Container& RetroArchContainer() {
    static const RetroArch container;
    return container;
}

}  // namespace duskvale
