// SPDX-License-Identifier: GPL-3.0-or-later
// The eight values a headless view shows, one FIELD=VALUE each in the field map's order, as the
// emulator tools print them for the shell tests to read.
#pragma once

#include "tests/fakeview.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace testing {

inline constexpr std::pair<const char*, duskvale::Field> kShortNames[] = {
    {"Lives", duskvale::Field::Lives},   {"Hearts", duskvale::Field::Hearts},
    {"Weapon", duskvale::Field::Weapon}, {"Health", duskvale::Field::Health},
    {"Throw", duskvale::Field::Throw},   {"Whip", duskvale::Field::Whip},
    {"Stage", duskvale::Field::Stage},   {"Enemy", duskvale::Field::Enemy}};

inline QString Shown(const FakeView& view) {
    QStringList parts;
    for (const auto& [shortName, field] : kShortNames) {
        QString value;
        if (duskvale::Spec(field).kind == duskvale::FieldKind::Text) {
            value = view.text(field);
        } else if (const int index = view.selectedIndex(field); index >= 0) {
            value = QStringLiteral("%1 (%2)").arg(index).arg(
                QLatin1StringView(duskvale::Spec(field).entries[std::size_t(index)].data(),
                                  duskvale::Spec(field).entries[std::size_t(index)].size()));
        } else {
            value = QStringLiteral("none");
        }
        parts << QStringLiteral("%1=%2").arg(QLatin1StringView(shortName), value);
    }
    return parts.join(u' ');
}

}  // namespace testing
