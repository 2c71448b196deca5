// Save-state files for the tests: a run of patterned bytes that begins with the ZSNES
// signature, with the eight field bytes set as a test asks, written into a temporary folder.
#pragma once

#include "state/fieldmap.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <initializer_list>
#include <utility>

namespace testing {

using duskvale::Field;

// ZSNES writes states of this size.
constexpr int kStateSize = 276315;

inline QByteArray MakeState(std::initializer_list<std::pair<Field, int>> bytes = {},
                            int size = kStateSize,
                            const char* signature = "ZSNES Save State File V143") {
    QByteArray state(size, '\0');
    for (int i = 0; i < size; ++i) state[i] = char((i * 7 + 3) & 0xFF);
    const QByteArray head(signature);
    state.replace(0, std::min<qsizetype>(head.size(), size), head.left(size));
    const std::initializer_list<std::pair<Field, int>> defaults = {
        {Field::Lives, 2}, {Field::Hearts, 27}, {Field::Weapon, 3}, {Field::Health, 11},
        {Field::Throw, 1}, {Field::Whip, 2},    {Field::Stage, 14}, {Field::Enemy, 4}};
    for (const auto& [field, byte] : defaults) {
        if (duskvale::Spec(field).position <= size)
            state[duskvale::Spec(field).position - 1] = char(byte);
    }
    for (const auto& [field, byte] : bytes) state[duskvale::Spec(field).position - 1] = char(byte);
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

inline QByteArray Hash(const QString& path) {
    return QCryptographicHash::hash(ReadFile(path), QCryptographicHash::Sha256).toHex();
}

inline int ByteOf(const QByteArray& state, Field field) {
    return static_cast<unsigned char>(state[duskvale::Spec(field).position - 1]);
}

}  // namespace testing
