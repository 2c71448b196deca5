// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of codecs and formats that Process asks in turn, and the codec for files that are
// not compressed, whose content is the file's bytes as they stand.
#include "format.h"
#include "units.h"

#include <array>

namespace duskvale {

namespace {

class Plain final : public Codec {
public:
    QString name() const override { return {}; }
    bool claims(QByteArrayView) const override { return true; }
    bool inPlace() const override { return true; }
    bool decode(QByteArrayView raw, QByteArray& content, QString&) const override {
        content = raw.toByteArray();
        return true;
    }
    bool encode(QByteArrayView, QByteArrayView content, QByteArray& raw, QString&) const override {
        raw = content.toByteArray();
        return true;
    }
};

}  // namespace

const Codec& PlainCodec() {
    static const Plain codec;
    return codec;
}

std::span<const Codec* const> Codecs() {
    static const std::array<const Codec*, 3> codecs = {&GzipCodec(), &RzipCodec(), &PlainCodec()};
    return codecs;
}

std::span<const Format* const> Formats() {
    // Snes9x 2005's state has no magic: it is asked last, once every format with one has not
    // claimed the content.
    static const std::array<const Format*, 8> formats = {
        &ZsnesFormat(),     &Snes9xFormat(),   &Bsnes115Format(), &BsnesFormat(),
        &RetroArchFormat(), &MednafenFormat(), &MesenSFormat(),   &Snes9x2005Format()};
    return formats;
}

const Format* FormatFor(QByteArrayView content) {
    for (const Format* format : Formats())
        if (format->claims(content)) return format;
    return nullptr;
}

const Codec& CodecFor(QByteArrayView raw) {
    for (const Codec* codec : Codecs())
        if (codec->claims(raw)) return *codec;
    return PlainCodec();
}

}  // namespace duskvale
