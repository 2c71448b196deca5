// SPDX-License-Identifier: GPL-3.0-or-later
// Mesen-S blobs for the tests, made with zlib itself: the state inside a blob, inflated; a blob
// with a real one's header around a state of the test's choosing; and a blob padded so tightly
// that its state, deflated again at the core's level, no longer fits.
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

namespace testing {

// The u32 at `at`, or 0 past the end.
inline quint32 Le32At(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | quint8(at + i < bytes.size() ? bytes.at(at + i) : '\0');
    return value;
}

// Where a bare Mesen-S blob's sizes stand: after its 52 bytes of header and the ROM's name.
inline qsizetype MesenSizesAt(const QByteArray& blob) { return 56 + Le32At(blob, 52); }

inline QByteArray MesenState(const QByteArray& blob) {
    const qsizetype at = MesenSizesAt(blob);
    uLongf size = Le32At(blob, at);
    const qsizetype compressed = Le32At(blob, at + 4);
    if (at + 8 + compressed > blob.size()) return {};
    QByteArray state(qsizetype(size), '\0');
    if (uncompress(reinterpret_cast<Bytef*>(state.data()), &size,
                   reinterpret_cast<const Bytef*>(blob.constData() + at + 8),
                   uLong(compressed)) != Z_OK)
        return {};
    return state;
}

// `state` deflated by zlib at `level` behind the header of `blob`, padded with zeros to `size`
// bytes (the blob's own size when 0).
inline QByteArray MesenBlob(const QByteArray& blob, const QByteArray& state, int level = 1,
                            qsizetype size = 0) {
    const qsizetype at = MesenSizesAt(blob);
    uLongf length = compressBound(uLong(state.size()));
    QByteArray stream(qsizetype(length), '\0');
    compress2(reinterpret_cast<Bytef*>(stream.data()), &length,
              reinterpret_cast<const Bytef*>(state.data()), uLong(state.size()), level);
    stream.truncate(qsizetype(length));
    QByteArray sizes(8, '\0');
    qToLittleEndian<quint32>(quint32(state.size()), sizes.data());
    qToLittleEndian<quint32>(quint32(stream.size()), sizes.data() + 4);
    return (blob.left(at) + sizes + stream).leftJustified(size > 0 ? size : blob.size(), '\0');
}

// The real blob's state with its work RAM (at 66) made of words, which zlib's best level packs
// far tighter than level 1, deflated at level 9 and padded to the next multiple of 1024: a save,
// which deflates at the core's level 1, needs more room than the blob has. The eight fields keep
// the real state's bytes.
inline QByteArray TightMesenBlob(const QByteArray& blob) {
    QByteArray state = MesenState(blob);
    const QByteArray fields = state.mid(66, 0x1400);
    static const char* const words[] = {"castle ", "whip ",  "heart ", "stage ",
                                        "bat ",    "night ", "holy ",  "water "};
    QByteArray text;
    quint32 seed = 1;
    while (text.size() < 0x20000) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % 8];
    }
    state.replace(66, 0x20000, text.left(0x20000));
    for (const int address : {0x7C, 0x86, 0x8E, 0x90, 0x92, 0x587, 0x13F2, 0x13F4})
        state[66 + address] = fields[address];
    const QByteArray tight = MesenBlob(blob, state, 9, 1);
    return tight.leftJustified((tight.size() + 1023) / 1024 * 1024, '\0');
}

}  // namespace testing
