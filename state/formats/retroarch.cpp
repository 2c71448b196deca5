// SPDX-License-Identifier: GPL-3.0-or-later
// RetroArch states (.state, after RZIP is undone): a container of tagged blocks around the core's
// own state. The blocks are walked to the MEM block, and the core's state in it is handed to the
// other formats, which place the work RAM inside it (and pack it again where they unpacked it);
// a bare core state is theirs alone.
//
//   8   "RASTATE" + version byte 1; RetroArch refuses another version
//   then blocks, each:
//       4   tag: "MEM " the core's state as the core wrote it, "ACHV" achievements, "END " the
//           close; RetroArch skips any other tag
//       4   the data's length, u32 little-endian
//       N   data, padded to a multiple of 8 bytes
// Every block lies inside the content, exactly one is MEM, and an END block closes the content:
// nothing follows its data. The work RAM's offset is the MEM data's offset plus the offset the
// core's format gives inside it, or, where that format unpacks the core's state, the offset in
// what it unpacked; packing it again must keep the MEM block's length.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <cstring>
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

// The core's state: the MEM block's data and where it lies in the container.
struct Core {
    QByteArrayView data;
    qint64 at;
};

std::optional<Core> CoreIn(QByteArrayView content, QString& problem) {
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

    std::optional<Core> core;
    bool closed = false;
    for (qint64 at = kBlockHeaderSize; at < size && !closed;) {
        if (size - at < kBlockHeaderSize) {
            problem = Claimed(
                QStringLiteral("it ends inside the header of a block at byte %1").arg(Count(at)));
            return std::nullopt;
        }
        const QByteArrayView tag = content.sliced(at, 4);
        const qint64 length = Le32(content, at + 4);
        const qint64 data = at + kBlockHeaderSize;
        if (!IsTag(tag)) {
            problem =
                Claimed(QStringLiteral("the bytes at %1 are not a block header").arg(Count(at)));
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
            core = Core{content.sliced(data, length), data};
        }
        closed = tag == "END ";
        if (closed && data + length < size) {
            problem = Claimed(
                QStringLiteral("%1 bytes follow its END block").arg(Count(size - data - length)));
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
    return core;
}

class RetroArch final : public Format {
public:
    QString name() const override { return QStringLiteral("RetroArch"); }

    bool claims(QByteArrayView content) const override { return content.startsWith(kMagic); }

    std::optional<Placement> place(QByteArrayView content, QString& problem) const override {
        const std::optional<Core> core = CoreIn(content, problem);
        if (!core) return std::nullopt;
        const Format* format = formatOf(core->data, problem);
        if (!format) return std::nullopt;
        QString inner;
        std::optional<Placement> placed = format->place(core->data, inner);
        if (!placed) {
            if (!inner.isEmpty()) inner[0] = inner[0].toLower();
            problem = QStringLiteral(
                          "It is a RetroArch save state, but the core's state in "
                          "its MEM block does not hold together: %1")
                          .arg(inner);
            return std::nullopt;
        }
        placed->format = QStringLiteral("RetroArch (%1)").arg(placed->format);
        if (!placed->unpacked) placed->wramOffset += core->at;
        return placed;
    }

    // The core's format packs its state, which keeps the MEM block's length.
    bool pack(QByteArrayView content, QByteArrayView unpacked, QByteArray& packed,
              QString& problem) const override {
        packed.clear();
        const std::optional<Core> core = CoreIn(content, problem);
        if (!core) return false;
        const Format* format = formatOf(core->data, problem);
        if (!format) return false;
        QByteArray state;
        if (!format->pack(core->data, unpacked, state, problem)) return false;
        if (state.size() != core->data.size()) {
            problem = QStringLiteral(
                          "The core's state, packed again, holds %1 bytes, where its MEM block "
                          "holds %2.")
                          .arg(Count(state.size()), Count(core->data.size()));
            return false;
        }
        packed = content.toByteArray();
        std::memcpy(packed.data() + core->at, state.constData(), size_t(state.size()));
        return true;
    }

private:
    const Format* formatOf(QByteArrayView core, QString& problem) const {
        for (const Format* format : Formats())
            if (format != this && format->claims(core)) return format;
        problem = QStringLiteral(
            "It is a RetroArch save state, but the core's state in its MEM "
            "block is of no emulator core this editor knows.");
        return nullptr;
    }
};

}  // namespace

const Format& RetroArchFormat() {
    static const RetroArch format;
    return format;
}

}  // namespace duskvale
