// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' kit. Save-state files: ZSNES states of this game's real layout (ZSNES 2.0, sound
// processor on, with a thumbnail: work RAM at byte 3091), patterned bytes elsewhere, with the
// eight field bytes set as a test asks, written into a temporary folder; the real states of
// tests/states and the rows of their manifest; a state decoded as the editor decodes it;
// little- and big-endian numbers written into bytes and read from them; the system's words for
// an error, as a refusal's reason gives them.
#pragma once

#include "state/fieldmap.h"
#include "state/formats/format.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

#ifdef Q_OS_WIN
// winbase.h alone, for the system's words: windows.h would bring winuser.h's macros (MessageBox)
// into every test.
#include <windef.h>
#include <winbase.h>
#endif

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

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifdef DUSKVALE_SOURCE_DIR
// One of the real states kept in tests/states.
inline QString StatePath(const QString& file) {
    return QStringLiteral(DUSKVALE_SOURCE_DIR "/tests/states/") + file;
}

// tests/states/manifest.json: its "states", and the "values" the test ROM put in each.
inline QJsonObject Manifest() {
    return QJsonDocument::fromJson(ReadFile(StatePath(QStringLiteral("manifest.json")))).object();
}

// A state of the manifest. Its work RAM lies at wramOffset in the decoded content, or, where the
// format packs the game's memory (packed), at wramOffset in the state unpacked from it.
struct ManifestState {
    QString file;
    QString compression;  // "none", or as "gzip ..." and "rzip ..." begin
    qint64 decodedSize = 0;
    qint64 wramOffset = -1;
    bool packed = false;
};

inline QList<ManifestState> ManifestStates() {
    QList<ManifestState> states;
    for (const QJsonValue entry : Manifest().value(QStringLiteral("states")).toArray()) {
        const QJsonObject state = entry.toObject();
        const QJsonValue plain = state.value(QStringLiteral("wram_offset"));
        const bool packed = plain.isNull();
        const QJsonValue offset =
            packed ? state.value(QStringLiteral("wram_offset_in_inner_zlib")) : plain;
        states.push_back({state.value(QStringLiteral("file")).toString(),
                          state.value(QStringLiteral("compression")).toString(),
                          state.value(QStringLiteral("decoded_size")).toInteger(),
                          offset.toInteger(-1), packed});
    }
    return states;
}
#endif

// A state as the editor decodes it: its codec, the content the codec gives, and the game's
// memory in it (the content itself, or the state its format unpacks from it; empty where no
// format places it).
struct DecodedState {
    const duskvale::Codec* codec = nullptr;
    QByteArray content;
    QByteArray memory;
    bool packed = false;
};

// Where a state's game memory lies once decoded and placed, as a load finds it.
inline duskvale::Refusable<duskvale::Placement> Placed(const QByteArray& content) {
    const duskvale::Refusable<duskvale::Layers> layers = duskvale::LayersOf(content);
    if (!layers) return layers.problem();
    if (!layers->format) return duskvale::Refused(duskvale::Refused::Layout, QStringLiteral("No format claims it."));
    return duskvale::Place(*layers, content);
}

inline DecodedState Decode(const QByteArray& raw) {
    const duskvale::Codec& codec = duskvale::CodecFor(raw);
    DecodedState decoded{&codec, {}, {}, false};
    const duskvale::Refusable<QByteArray> content = codec.decode(raw);
    if (!content) {
        qWarning() << "not decoded:" << content.account();
        return decoded;
    }
    decoded.content = *content;
    const duskvale::Refusable<duskvale::Placement> placed = Placed(decoded.content);
    if (!placed) return decoded;
    decoded.packed = bool(placed->unpacked);
    decoded.memory = decoded.packed ? *placed->unpacked : decoded.content;
    return decoded;
}

// The content a codec gives of raw; empty when it refuses.
inline QByteArray Decoded(const QByteArray& raw) { return Decode(raw).content; }

// The file raw's codec makes of content, compressed as like is; empty when it refuses.
inline QByteArray Encoded(const QByteArray& like, const QByteArray& content) {
    const duskvale::Refusable<QByteArray> raw = duskvale::CodecFor(like).encode(like, content);
    return raw ? *raw : QByteArray();
}

// Numbers in bytes: length little-endian bytes of value at at, in place or in a copy; the
// number they make; four bytes on their own; a copy with other bytes over those at at.
inline void SetLe(QByteArray& bytes, qsizetype at, quint64 value, int length) {
    for (int i = 0; i < length; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

inline QByteArray WithLe(QByteArray bytes, qsizetype at, quint64 value, int length) {
    SetLe(bytes, at, value, length);
    return bytes;
}

inline quint64 Le(const QByteArray& bytes, qsizetype at, int length) {
    quint64 value = 0;
    for (int i = length - 1; i >= 0; --i) value = value << 8 | quint8(bytes[at + i]);
    return value;
}

inline QByteArray Le32(quint32 value) { return WithLe(QByteArray(4, '\0'), 0, value, 4); }

inline QByteArray PutLe32(QByteArray bytes, qsizetype at, quint32 value) {
    return WithLe(std::move(bytes), at, value, 4);
}

inline QByteArray PutLe64(QByteArray bytes, qsizetype at, quint64 value) {
    return WithLe(std::move(bytes), at, value, 8);
}

inline QByteArray Put(QByteArray bytes, qsizetype at, QByteArrayView with) {
    return bytes.replace(at, with.size(), with.toByteArray());
}

inline QByteArray PutBe32(const QByteArray& bytes, qsizetype at, quint32 value) {
    const quint32 be = qToBigEndian(value);
    return Put(bytes, at, QByteArrayView(reinterpret_cast<const char*>(&be), 4));
}

// The system's words for an error, in the user's language, as a refusal's reason gives them.
// Windows tells a missing or a closed file in words of its own.
inline QString Reason(int error) {
#ifdef Q_OS_WIN
    const DWORD code = error == ENOENT   ? ERROR_FILE_NOT_FOUND
                       : error == EACCES ? ERROR_ACCESS_DENIED
                                         : 0;
    if (code != 0) {
        wchar_t* text = nullptr;
        const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                                FORMAT_MESSAGE_IGNORE_INSERTS,
                                            nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0,
                                            nullptr);
        const QString reason = QString::fromWCharArray(text, int(length)).trimmed();
        LocalFree(text);
        if (!reason.isEmpty()) return reason;
    }
#endif
    return QString::fromLocal8Bit(std::strerror(error));
}

inline QByteArray Hash(const QString& path) {
    return QCryptographicHash::hash(ReadFile(path), QCryptographicHash::Sha256).toHex();
}

inline int ByteOf(const QByteArray& state, Field field, qint64 wramOffset = kWramOffset) {
    return static_cast<unsigned char>(state[OffsetOf(field, wramOffset)]);
}

}  // namespace testing
