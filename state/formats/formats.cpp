// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of codecs, containers and formats, the codec for files that are not compressed,
// whose content is the file's bytes as they stand, and the steps from a decoded content to its
// work RAM and back: the container, where one claims the content, opened to the core's state;
// the format that claims that state placing the work RAM in it; and, for a save, the format's
// packed state put back where the container kept it, which must keep its length.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <array>
#include <cstring>

namespace duskvale {

namespace {

// Its claims() accepts whatever bytes it is given, so it serves as the fallback and must never be
// asked ahead of another codec. encode() ignores the original, since there is no stream layout to
// keep.
class Plain final : public Codec {
public:
    QString name() const override { return {}; }
    bool claims(QByteArrayView) const override { return true; }
    bool inPlace() const override { return true; }
    Refusable<QByteArray> decode(QByteArrayView raw) const override { return raw.toByteArray(); }
    Refusable<QByteArray> encode(QByteArrayView, QByteArrayView content) const override {
        return content.toByteArray();
    }
};

}  // namespace

const Codec& PlainCodec() {
    static const Plain codec;
    return codec;
}

std::span<const Codec* const> Codecs() {
    // The pointers stay valid because each unit's accessor hands out one long-lived object by
    // reference.
    static const std::array<const Codec*, 3> codecs = {&GzipCodec(), &RzipCodec(), &PlainCodec()};
    return codecs;
}

std::span<const Format* const> Formats() {
    // FormatFor takes the first format that claims the content, so order would decide between two
    // that both did; their claims must therefore not overlap. KnownFormats lists the names in this
    // order too.
    static const std::array<const Format*, 7> formats = {
        &ZsnesFormat(),    &Snes9xFormat(), &Bsnes115Format(),  &BsnesFormat(),
        &MednafenFormat(), &MesenSFormat(), &Snes9x2005Format()};
    return formats;
}

std::span<const Container* const> Containers() {
    static const std::array<const Container*, 1> containers = {&RetroArchContainer()};
    return containers;
}

std::span<const FileType* const> FileTypes() {
    // BsnesFormat() is in Formats() but not here. Nothing checks these pointers, so a unit whose
    // files() gives nullptr must stay out of this list.
    static const std::array<const FileType*, 7> types = {
        ZsnesFormat().files(),     Snes9xFormat().files(),   RetroArchContainer().files(),
        MednafenFormat().files(),  Bsnes115Format().files(), MesenSFormat().files(),
        Snes9x2005Format().files()};
    return types;
}

QStringList KnownFormats() {
    QStringList names;
    for (const Format* format : Formats()) names << format->name();
    for (const Container* container : Containers()) names << container->name();
    return names;
}

const Codec& CodecFor(QByteArrayView raw) {
    // The plain codec is skipped by address, so the result does not hang on its place in the list.
    for (const Codec* codec : Codecs())
        if (codec != &PlainCodec() && codec->claims(raw)) return *codec;
    return PlainCodec();
}

const Format* FormatFor(QByteArrayView content) {
    for (const Format* format : Formats())
        if (format->claims(content)) return format;
    return nullptr;
}

QString Layers::name() const {
    if (container) return container->name();
    return format ? format->name() : QString();
}

// The layers hold offsets and pointers, not bytes, so Place and Pack must be given the same
// content that was passed here.
Refusable<Layers> LayersOf(QByteArrayView content) {
    Layers layers;
    // Without a container the core is the whole content, which lets the slices here and in Pack
    // work the same way in both cases.
    layers.core = Core{0, content.size()};
    for (const Container* container : Containers()) {
        if (!container->claims(content)) continue;
        Refusable<Core> core = container->open(content);
        if (!core) {
            Refused problem = core.problem();
            problem.subject = container->name();
            return problem;
        }
        layers.container = container;
        layers.core = *core;
        break;
    }
    // The range from open() must lie within the content, as sliced() requires. A null format is
    // not refused here: PlaceCore does that for a container, and without one the caller has to
    // check.
    layers.format = FormatFor(content.sliced(layers.core.at, layers.core.size));
    return layers;
}

namespace {

Refusable<Placement> PlaceCore(const Layers& layers, QByteArrayView content) {
    const Container* container = layers.container;
    // The format is used unchecked on this path, so a bare content that no format claims must not
    // get here.
    if (!container) return layers.format->place(content);
    if (!layers.format) {
        return Broken(QStringLiteral("It is a %1 save state, but the core's state in %2 is of no "
                                     "emulator core this editor knows.")
                          .arg(container->name(), container->coreBlock()));
    }
    Refusable<Placement> placed =
        layers.format->place(content.sliced(layers.core.at, layers.core.size));
    if (!placed) {
        return Broken(
            QStringLiteral("It is a %1 save state, but the core's state in %2 does not "
                           "hold together. %3")
                .arg(container->name(), container->coreBlock(), placed.problem().account));
    }
    placed->format = QStringLiteral("%1 (%2)").arg(container->name(), placed->format);
    // The format counted from the start of the core, so the core's own offset is added: a bsnes
    // 115 state with 8192 bytes of cartridge RAM gives 644 + 8192 = 8836, and with the core at 100
    // that becomes 8936. An offset into unpacked bytes has nothing to do with the container and
    // stays as it is.
    if (!placed->unpacked) placed->wramOffset += layers.core.at;
    return placed;
}

}  // namespace

Refusable<Placement> Place(const Layers& layers, QByteArrayView content) {
    Refusable<Placement> placed = PlaceCore(layers, content);
    if (placed) return placed;
    // PlaceCore's refusals get their subject here, whichever of its paths they came from.
    Refused problem = placed.problem();
    problem.subject = layers.name();
    return problem;
}

Refusable<QByteArray> Pack(const Layers& layers, QByteArrayView content, QByteArrayView unpacked) {
    const QByteArrayView core = content.sliced(layers.core.at, layers.core.size);
    Refusable<QByteArray> state = layers.format->pack(core, unpacked);
    // Without a container the packed state is already the whole content; its length is not
    // compared here.
    if (!state || !layers.container) return state;
    // The container's bytes around the core are kept as they were, so a state of another length
    // would not fit its place, and a longer one could make the copy below run past the buffer.
    if (state->size() != core.size()) {
        return Broken(
            QStringLiteral("The core's state, packed again, holds %1 bytes, where %2 "
                           "holds %3.")
                .arg(Count(state->size()), layers.container->coreBlock(), Count(core.size())));
    }
    // A copy of its own, so the caller's content is untouched and only the core's range differs in
    // the result.
    QByteArray packed = content.toByteArray();
    std::memcpy(packed.data() + layers.core.at, state->constData(), size_t(state->size()));
    return packed;
}

}  // namespace duskvale
