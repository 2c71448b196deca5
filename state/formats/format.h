// SPDX-License-Identifier: GPL-3.0-or-later
// A save state reaches the field map in three steps. A Codec turns the file's bytes into the
// emulator's own content (undoing gzip or RZIP, or taking the bytes as they are); a Container,
// where the content is one (RetroArch's), gives the core's state inside it; a Format then says
// where the game's work RAM lies in that core's state. A format whose state keeps the game's
// memory packed (Mesen-S compresses its state inside its own blob) unpacks it while placing, and
// the work RAM's offset is then in the unpacked bytes. A save goes back the same way: the edited
// bytes packed into the core's state again by the format where it unpacked them, put back into
// the container, then encoded by the codec that decoded it. Each emulator's format is one such
// unit; no unit asks another, at most one of each list claims any bytes, and Process knows them
// only through Layers, Place and Pack.
#pragma once

#include "filetypes.h"
#include "refusal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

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
    // How the emulator names the files of these states; nullptr where another unit's type
    // names them too.
    virtual const FileType* files() const = 0;
    // Whether the content claims to be of this format (its magic). Once a format claims the
    // content, no other format is asked: a broken state is refused, never taken for another. No
    // two formats claim the same content.
    virtual bool claims(QByteArrayView content) const = 0;
    // Where the whole work RAM lies in the content, or a Layout refusal with the reason, in a
    // sentence, when the content does not hold together or its layout is not one known for
    // certain.
    virtual Refusable<Placement> place(QByteArrayView content) const = 0;
    // The content again, of the same size, holding `unpacked`: what place() unpacked from
    // `content`, edited. Asked only for a placement that came with unpacked bytes; a refusal with
    // the reason in a sentence when they cannot be packed into it. A format that unpacks nothing
    // leaves the bytes as they are.
    virtual Refusable<QByteArray> pack(QByteArrayView content, QByteArrayView unpacked) const {
        Q_UNUSED(content);
        return unpacked.toByteArray();
    }
};

// Where a container keeps the core's state: its offset and length in the content.
struct Core {
    qint64 at = 0;
    qint64 size = 0;
};

class Container {
public:
    virtual ~Container() = default;
    // The container's name as the list of known formats gives it: "RetroArch".
    virtual QString name() const = 0;
    // How the front end names the files of these states.
    virtual const FileType* files() const = 0;
    // Where in it the core's state lies, for the messages: "its MEM block".
    virtual QString coreBlock() const = 0;
    // Whether the content claims to be this container (its magic).
    virtual bool claims(QByteArrayView content) const = 0;
    // The core's state in the content, or a Layout refusal with the reason in a sentence.
    virtual Refusable<Core> open(QByteArrayView content) const = 0;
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
    // The content, at most kMaxStateBytes; a Damaged refusal with the reason in a sentence when
    // the stream is damaged, cut short, followed by other data, or its lengths disagree.
    virtual Refusable<QByteArray> decode(QByteArrayView raw) const = 0;
    // The file's new bytes: content compressed as original was (same container, same stream
    // layout, headers kept); a refusal with the reason when compression fails.
    virtual Refusable<QByteArray> encode(QByteArrayView original, QByteArrayView content) const = 0;
};

// Every codec, the one for uncompressed files last (it claims any bytes that no other does).
std::span<const Codec* const> Codecs();
// Every format of a core's state, and every container of one; in the order the list of known
// formats names them.
std::span<const Format* const> Formats();
std::span<const Container* const> Containers();
// The names of the formats and containers, as the messages list them.
QStringList KnownFormats();

// The codec that claims the bytes (always one).
const Codec& CodecFor(QByteArrayView raw);
// The format that claims the content, or nullptr.
const Format* FormatFor(QByteArrayView content);

// The title a SNES game's ROM image gives in its internal header, when the bytes are one (with
// or without a copier's header); nullopt for any other bytes.
std::optional<QString> GameImageTitle(QByteArrayView bytes);

// What a decoded content is made of: the container it is in, if any, the core's state in it (the
// whole content without one), and the format that claims that state, or nullptr when none does.
struct Layers {
    const Container* container = nullptr;
    Core core;
    const Format* format = nullptr;
    // The emulator as the user knows it: the container's name, else the format's.
    QString name() const;
};
// The content's layers; a Layout refusal when its container does not hold together.
Refusable<Layers> LayersOf(QByteArrayView content);
// Where the work RAM lies in the content (or in what the format unpacked), through its
// container; asked only of layers with a format.
Refusable<Placement> Place(const Layers& layers, QByteArrayView content);
// The content holding the edited `unpacked` memory, of the same size; asked only where Place
// unpacked it.
Refusable<QByteArray> Pack(const Layers& layers, QByteArrayView content, QByteArrayView unpacked);

}  // namespace duskvale
