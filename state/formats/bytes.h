// SPDX-License-Identifier: GPL-3.0-or-later
// What the format and codec units share to read a state's content: fixed-width numbers taken out
// of it (or put into it) at an offset the caller has already bounds-checked, fields padded with
// NULs, the way counts and names from the content are put into the messages a user reads, alike
// in every locale, and the problem of a state that claims a format and does not hold together.
#pragma once

#include "refusal.h"

#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <utility>

namespace duskvale {

inline unsigned Byte(QByteArrayView data, qint64 at) {
    return static_cast<unsigned char>(data[at]);
}

inline std::uint32_t Le32(QByteArrayView data, qint64 at) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline std::uint32_t Be32(QByteArrayView data, qint64 at) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

inline std::uint64_t Le64(QByteArrayView data, qint64 at) {
    return std::uint64_t(Le32(data, at)) | std::uint64_t(Le32(data, at + 4)) << 32;
}

inline void PutLe32(char* to, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) to[i] = char((value >> (8 * i)) & 0xFF);
}

inline void PutLe64(char* to, std::uint64_t value) {
    PutLe32(to, std::uint32_t(value));
    PutLe32(to + 4, std::uint32_t(value >> 32));
}

// Whether a fixed-size field holds text and nothing but NULs after it.
inline bool HoldsPadded(QByteArrayView field, QByteArrayView text) {
    if (!field.startsWith(text)) return false;
    for (qint64 i = text.size(); i < field.size(); ++i)
        if (field[i] != '\0') return false;
    return true;
}

inline QString Count(qint64 count) { return QLocale::c().toString(count); }

// A text field of a file as it stands, for a message: the NULs that pad its end dropped, and
// every other byte that is not printable ASCII, a backslash and a quote written as C escapes.
inline QString Escaped(QByteArrayView field) {
    while (!field.isEmpty() && field.back() == '\0') field.chop(1);
    QString text;
    for (const char c : field) {
        if (c == '\\' || c == '"')
            text += QStringLiteral("\\%1").arg(QChar::fromLatin1(c));
        else if (c == '\0')
            text += QStringLiteral("\\0");
        else if (c >= 0x20 && c < 0x7F)
            text += QChar::fromLatin1(c);
        else
            text += QStringLiteral("\\x%1").arg(int(static_cast<unsigned char>(c)), 2, 16,
                                                QLatin1Char('0'));
    }
    return text;
}

// A name as the state spells it, each byte that is not printable ASCII shown as '?'.
inline QString Printable(QByteArrayView name) {
    QString text;
    for (const char c : name) text += (c >= 0x20 && c < 0x7F) ? QChar::fromLatin1(c) : u'?';
    return text;
}

// A state that claims a format and does not hold together as one; account says why.
inline Refused Broken(QString account) { return Refused{Refused::Layout, std::move(account)}; }

// The same, said as what the state claims to be ("a Snes9x snapshot") and what is wrong with it.
inline Refused Claimed(QStringView claim, const QString& what) {
    return Broken(QStringLiteral("It claims to be %1, but %2.").arg(claim, what));
}

}  // namespace duskvale
