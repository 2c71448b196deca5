// SPDX-License-Identifier: GPL-3.0-or-later
// A save state's way through the formats, and back: the codec that claims the file's bytes
// decodes them into content, the container that claims the content gives the core's state in
// it, and the format of that state places the game's work RAM, where each byte of the game's
// memory then stands. Back, the edited memory is packed where the format unpacked it, put into
// the content and encoded by the same codec, and nothing comes out that does not read back as
// exactly the edit.
#pragma once

#include "format.h"

#include <QByteArray>

#include <cstdint>

namespace duskvale {

// Bytes already decoded, or just written and read back, with their content: a file that reads
// as exactly these bytes is not decoded again.
struct KnownState {
    QByteArray raw;
    QByteArray content;
};

// A save state's bytes, what they decode to, and where the game's work RAM lies in that.
struct DecodedState {
    QByteArray raw;
    const Codec* codec = nullptr;
    QByteArray content;
    Layers layers;
    Placement placement;
    // The bytes that hold the game's memory: the content, or what the format unpacked from it.
    const QByteArray& memory() const { return placement.unpacked ? *placement.unpacked : content; }
    // Where the byte at a work RAM address stands in memory().
    qint64 offsetOf(std::uint32_t address) const {
        return placement.wramOffset + qint64(address - kWramBase);
    }
    // Whether the memory's bytes are bytes of the file itself, to be written where they stand.
    bool inPlace() const { return codec->inPlace() && !placement.unpacked; }
};

// The file's bytes decoded and placed; a refusal when no codec, container or format takes
// them (Unknown, with the codec's name as subject, or GameImage with the game's title), or they
// do not hold together.
Refusable<DecodedState> DecodeState(QByteArray raw, const KnownState& known = {});
// The file's new bytes for the edited memory, with the content they decode to; a refusal when
// packing (NotPacked) or encoding (NotCompressed) fails, or the result does not read back
// (CompressedMisread, PackedMisread).
Refusable<KnownState> EncodeState(const DecodedState& state, const QByteArray& memory);

}  // namespace duskvale
