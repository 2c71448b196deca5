// SPDX-License-Identifier: GPL-3.0-or-later
// RetroArch states (.state, after RZIP is undone): a container of tagged blocks around the core's
// own state. The blocks are walked to the MEM block, and the core's state in it is handed to the
// other formats, which place the work RAM inside it; a bare core state is theirs alone.
//
//   8   "RASTATE" + version byte 1; RetroArch refuses another version
//   then blocks, each:
//       4   tag: "MEM " the core's state as the core wrote it, "ACHV" achievements, "END " the
//           close; RetroArch skips any other tag
//       4   the data's length, u32 little-endian
//       N   data, padded to a multiple of 8 bytes
// Every block lies inside the content, exactly one is MEM, and an END block closes the content:
// nothing follows its data. The work RAM's offset is the MEM data's offset plus the offset the
// core's format gives inside it.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <optional>

namespace duskvale {

namespace {

constexpr QByteArrayView kMagic = "RASTATE";
constexpr char kVersion = 1;
constexpr qint64 kBlockHeaderSize = 8;

QString Claimed(const QString& what) {
    return QStringLiteral("It claims to be a RetroArch save state, but %1.").arg(what);
}

qint64 Padded(qint64 length) { return (length + 7) & ~qint64(7); }

bool IsTag(QByteArrayView tag) {
    for (const char c : tag)
        if (c < 0x20 || c >= 0x7F) return false;
    return true;
}

class RetroArch final : public Format {
public:
    QString name() const override { return QStringLiteral("RetroArch"); }

    bool claims(QByteArrayView content) const override { return content.startsWith(kMagic); }

    std::optional<Placement> place(QByteArrayView content, QString& problem) const override {
        const qint64 size = content.size();
        if (size < kBlockHeaderSize) {
            problem = Claimed(QStringLiteral("it ends inside its 8-byte header"));
            return std::nullopt;
        }
        if (content[7] != kVersion) {
            problem = Claimed(QStringLiteral("its container version is %1, and RetroArch writes "
                                             "only version 1")
                                  .arg(int(static_cast<unsigned char>(content[7]))));
            return std::nullopt;
        }

        std::optional<QByteArrayView> core;
        qint64 coreAt = 0;
        bool closed = false;
        for (qint64 at = kBlockHeaderSize; at < size && !closed;) {
            if (size - at < kBlockHeaderSize) {
                problem = Claimed(QStringLiteral("it ends inside the header of a block at byte %1")
                                      .arg(Count(at)));
                return std::nullopt;
            }
            const QByteArrayView tag = content.sliced(at, 4);
            const qint64 length = Le32(content, at + 4);
            const qint64 data = at + kBlockHeaderSize;
            if (!IsTag(tag)) {
                problem = Claimed(
                    QStringLiteral("the bytes at %1 are not a block header").arg(Count(at)));
                return std::nullopt;
            }
            if (length > size - data) {
                problem = Claimed(QStringLiteral("its %1 block of %2 bytes runs past the end of "
                                                 "the file, so it is cut short or damaged")
                                      .arg(Printable(tag).trimmed(), Count(length)));
                return std::nullopt;
            }
            if (tag == "MEM ") {
                if (core) {
                    problem = Claimed(QStringLiteral("it holds two MEM blocks"));
                    return std::nullopt;
                }
                core = content.sliced(data, length);
                coreAt = data;
            }
            closed = tag == "END ";
            if (closed && data + length < size) {
                problem = Claimed(QStringLiteral("%1 bytes follow its END block")
                                      .arg(Count(size - data - length)));
                return std::nullopt;
            }
            at = data + Padded(length);
        }
        if (!closed) {
            problem = Claimed(
                QStringLiteral("it has no END block at its end, so it is cut short or damaged"));
            return std::nullopt;
        }
        if (!core) {
            problem = Claimed(QStringLiteral("it has no MEM block, which holds the core's state"));
            return std::nullopt;
        }

        for (const Format* format : Formats()) {
            if (format == this || !format->claims(*core)) continue;
            QString inner;
            const std::optional<Placement> placed = format->place(*core, inner);
            if (!placed) {
                if (!inner.isEmpty()) inner[0] = inner[0].toLower();
                problem = QStringLiteral(
                              "It is a RetroArch save state, but the core's state in "
                              "its MEM block does not hold together: %1")
                              .arg(inner);
                return std::nullopt;
            }
            return Placement{QStringLiteral("RetroArch (%1)").arg(placed->format),
                             coreAt + placed->wramOffset};
        }
        problem = QStringLiteral(
            "It is a RetroArch save state, but the core's state in its MEM "
            "block is of no emulator core this editor knows.");
        return std::nullopt;
    }
};

}  // namespace

const Format& RetroArchFormat() {
    static const RetroArch format;
    return format;
}

}  // namespace duskvale
