// SPDX-License-Identifier: GPL-3.0-or-later
// Save-state files for the tests: ZSNES states of this game's real layout (ZSNES 2.0, sound
// processor on, with a thumbnail: work RAM at byte 3091), patterned bytes elsewhere, with the
// eight field bytes set as a test asks, written into a temporary folder; and any state decoded,
// encoded and placed as a load and a save do it.
#pragma once

#include "state/fieldmap.h"
#include "state/formats/format.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <initializer_list>
#include <utility>

namespace testing {

using duskvale::Field;

// Where ZSNES 1.51 and 2.0 put work RAM, and how long their states of this game are.
constexpr qint64 kWramOffset = 3091;
constexpr int kStateSize = 274267;
// ZSNES 2.1 has a PPU block 30 bytes longer.
constexpr qint64 kWramOffset21 = 3121;
constexpr int kStateSize21 = 274297;

inline qint64 OffsetOf(Field field, qint64 wramOffset = kWramOffset) {
    return wramOffset + (duskvale::Spec(field).address - duskvale::kWramBase);
}

inline QByteArray MakeState(std::initializer_list<std::pair<Field, int>> bytes = {},
                            int size = kStateSize,
                            const char* signature = "ZSNES Save State File V143\x1a\x8f",
                            qint64 wramOffset = kWramOffset) {
    QByteArray state(size, '\0');
    for (int i = 0; i < size; ++i) state[i] = char((i * 7 + 3) & 0xFF);
    const QByteArray head(signature);
    state.replace(0, std::min<qsizetype>(head.size(), size), head.left(size));
    if (size > 36) state[36] = 1;  // the sound processor's switch: on
    const std::initializer_list<std::pair<Field, int>> defaults = {
        {Field::Lives, 2}, {Field::Hearts, 27}, {Field::Weapon, 3}, {Field::Health, 11},
        {Field::Throw, 1}, {Field::Whip, 2},    {Field::Stage, 14}, {Field::Enemy, 4}};
    for (const auto& [field, byte] : defaults) {
        if (OffsetOf(field, wramOffset) < size) state[OffsetOf(field, wramOffset)] = char(byte);
    }
    for (const auto& [field, byte] : bytes) state[OffsetOf(field, wramOffset)] = char(byte);
    return state;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

#ifdef DUSKVALE_SOURCE_DIR
// One of the real states kept in tests/states.
inline QString StatePath(const QString& file) {
    return QStringLiteral(DUSKVALE_SOURCE_DIR "/tests/states/") + file;
}
#endif

// bytes with the little-endian u32 value at offset at.
inline QByteArray PutLe32(QByteArray bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray Hash(const QString& path) {
    return QCryptographicHash::hash(ReadFile(path), QCryptographicHash::Sha256).toHex();
}

// The content a state's codec decodes it to; empty where it does not decode.
inline QByteArray Decoded(const QByteArray& raw) {
    const duskvale::Result<QByteArray> content = duskvale::CodecFor(raw).decode(raw);
    return content ? *content : QByteArray();
}

// The file the codec of like makes of content, compressed as like was; empty where it cannot.
inline QByteArray Encoded(const QByteArray& like, const QByteArray& content) {
    const duskvale::Result<QByteArray> raw = duskvale::CodecFor(like).encode(like, content);
    return raw ? *raw : QByteArray();
}

// Where a state's game memory lies once decoded and placed, as a load finds it.
inline duskvale::Result<duskvale::Placement> Placed(const QByteArray& content) {
    const duskvale::Result<duskvale::Layers> layers = duskvale::LayersOf(content);
    if (!layers) return layers.problem();
    if (!layers->format) return duskvale::Problem(duskvale::Kind::Unknown);
    return duskvale::Place(*layers, content);
}

inline int ByteOf(const QByteArray& state, Field field, qint64 wramOffset = kWramOffset) {
    return static_cast<unsigned char>(state[OffsetOf(field, wramOffset)]);
}

}  // namespace testing
