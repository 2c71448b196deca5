// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline.h"

#include <utility>

namespace duskvale {

// Carries a save state's bytes to a located work RAM, and edited memory back to file bytes.
// Decoding runs codec, layers and placement in that order, each reading what the step before
// stored in the DecodedState, and the first refusal ends it. Encoding takes its codec, original
// bytes and layers from that DecodedState, and returns a KnownState that spares a later decode of
// the same bytes.
Refusable<DecodedState> DecodeState(QByteArray raw, const KnownState& known) {
    DecodedState state;
    state.raw = std::move(raw);
    // Chosen from state.raw because raw has been moved from.
    state.codec = &CodecFor(state.raw);
    if (state.codec->inPlace()) {
        state.content = state.raw;
    } else if (!known.raw.isEmpty() && state.raw == known.raw) {
        // The same bytes decode to the same content.
        state.content = known.content;
    } else if (Refusable<QByteArray> content = state.codec->decode(state.raw)) {
        state.content = std::move(*content);
    } else {
        return content.problem();
    }

    Refusable<Layers> layers = LayersOf(state.content);
    if (!layers) return layers.problem();
    state.layers = *layers;
    if (!state.layers.format && !state.layers.container) {
        // What the user is told of these two is made from their kind alone.
        if (const std::optional<QString> title = GameImageTitle(state.content))
            return Refused(Refused::GameImage, {}, *title);
        return Refused(Refused::Unknown, {}, state.codec->name());
    }
    Refusable<Placement> placement = Place(state.layers, state.content);
    if (!placement) return placement.problem();
    state.placement = std::move(*placement);
    const qint64 wram = state.placement.wramOffset;
    // The whole work RAM must fit: with 100 bytes more than kWramSize, offsets 0 to 100 pass and
    // 101 is refused.
    if (wram < 0 || wram > state.memory().size() - kWramSize) {
        return Refused(Refused::Layout,
                       QStringLiteral("Its game memory would lie past the end of the %1 state.")
                           .arg(state.layers.name()),
                       state.layers.name());
    }
    return state;
}

Refusable<KnownState> EncodeState(const DecodedState& state, const QByteArray& memory) {
    // Unless the format unpacked it, memory is the entire content, not the work RAM alone.
    QByteArray content = memory;
    if (state.placement.unpacked) {
        Refusable<QByteArray> packed = Pack(state.layers, state.content, memory);
        if (!packed) return Refused(Refused::NotPacked, packed.problem().account);
        content = std::move(*packed);
    }
    // The original bytes go along because a codec may need their settings, as RZIP does its chunk
    // size.
    Refusable<QByteArray> raw = state.codec->encode(state.raw, content);
    if (!raw) return Refused(Refused::NotCompressed, raw.problem().account);
    // A file that would not read back as exactly the edited content is never written.
    const Refusable<QByteArray> check = state.codec->decode(*raw);
    if (!check || *check != content)
        return Refused(Refused::CompressedMisread, check ? QString() : check.problem().account);
    if (state.placement.unpacked) {
        const Refusable<Placement> again = Place(state.layers, content);
        // A moved work RAM would make the offsets from state.placement wrong for the new content.
        if (!again || again->unpacked != memory || again->wramOffset != state.placement.wramOffset)
            return Refused(Refused::PackedMisread, again ? QString() : again.problem().account);
    }
    return KnownState{std::move(*raw), std::move(content)};
}

}  // namespace duskvale
