// SPDX-License-Identifier: GPL-3.0-or-later
// A save state reaches the field map in two steps. A Codec turns the file's bytes into the
// emulator's own content (undoing gzip or RZIP, or taking the bytes as they are); a Format then
// says where the game's work RAM lies in that content. A format whose content keeps the game's
// memory packed (Mesen-S compresses its state inside its own blob) unpacks it while placing, and
// the work RAM's offset is then in the unpacked bytes. A save goes back the same way: the edited
// bytes packed into the content again by the format where it unpacked them, then encoded by the
// codec that decoded it. Each emulator's format is one such unit, and Process knows them only
// through these two lists.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace duskvale {

// The SNES work RAM: $7E0000 to $7FFFFF.
inline constexpr std::uint32_t kWramBase = 0x7E0000;
inline constexpr qint64 kWramSize = 0x20000;

// No state of a known emulator comes near this, encoded or decoded; a larger file or content is
// refused before it is read or inflated.
inline constexpr qint64 kMaxStateBytes = qint64(16) << 20;

struct Placement {
    QString format;     // the emulator and version as the user knows them, e.g. "ZSNES 2.1"
    qint64 wramOffset;  // byte offset of $7E0000 in the decoded content, or in `unpacked`
    // The game's memory as the format unpacked it from the content, where it is not plain bytes
    // of the content; such a state is never written in place, but through the format's pack().
    std::optional<QByteArray> unpacked = std::nullopt;
};

class Format {
public:
    virtual ~Format() = default;
    // The emulator's name as the list of known formats gives it.
    virtual QString name() const = 0;
    // Whether the content claims to be of this format (its magic). Once a format claims the
    // content, no other format is asked: a broken state is refused, never taken for another.
    virtual bool claims(QByteArrayView content) const = 0;
    // Where the whole work RAM lies in the content, or nullopt with the reason, in a sentence,
    // when the content does not hold together or its layout is not one known for certain.
    virtual std::optional<Placement> place(QByteArrayView content, QString& problem) const = 0;
    // The content again, of the same size, holding `unpacked`: what place() unpacked from
    // `content`, edited. Asked only for a placement that came with unpacked bytes; false with the
    // reason in a sentence when they cannot be packed into it. A format that unpacks nothing
    // leaves the bytes as they are.
    virtual bool pack(QByteArrayView content, QByteArrayView unpacked, QByteArray& packed,
                      QString& problem) const {
        Q_UNUSED(content);
        Q_UNUSED(problem);
        packed = unpacked.toByteArray();
        return true;
    }
};

class Codec {
public:
    virtual ~Codec() = default;
    // The compression as the user knows it: "gzip", "RZIP"; empty for none.
    virtual QString name() const = 0;
    // Whether the file's bytes claim this compression (its magic).
    virtual bool claims(QByteArrayView raw) const = 0;
    // True when the content is the file's bytes themselves, so edits are written in place.
    virtual bool inPlace() const { return false; }
    // The content, at most kMaxStateBytes; false with the reason in a sentence when the stream
    // is damaged, cut short, followed by other data, or its lengths disagree.
    virtual bool decode(QByteArrayView raw, QByteArray& content, QString& problem) const = 0;
    // The file's new bytes: content compressed as original was (same container, same stream
    // layout, headers kept). false with the reason when compression fails.
    virtual bool encode(QByteArrayView original, QByteArrayView content, QByteArray& raw,
                        QString& problem) const = 0;
};

// Every codec, the one for uncompressed files last (it claims any bytes).
std::span<const Codec* const> Codecs();
// Every format, in the order they are asked.
std::span<const Format* const> Formats();

// The first format that claims the content, or nullptr.
const Format* FormatFor(QByteArrayView content);
// The first codec that claims the bytes (always one).
const Codec& CodecFor(QByteArrayView raw);

}  // namespace duskvale
