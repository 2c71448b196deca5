// SPDX-License-Identifier: GPL-3.0-or-later
// The family is looked for in the list of installed families, which the font database reads at
// start anyway. Asking the database for a family by name would have the font system resolve
// aliases, and a family it does not have would have it search for substitutes, each a good
// part of the start-up.
#include "windowfont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

namespace duskvale {

QFont WindowFont() {
    const QStringList installed = QFontDatabase::families();
    QString family = QApplication::font().family();
    for (const QString& wanted :
         {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")}) {
        // A family that more than one foundry makes is listed as "Family [Foundry]".
        const QString withFoundry = wanted + QStringLiteral(" [");
        if (std::any_of(installed.begin(), installed.end(), [&](const QString& name) {
                return name == wanted || name.startsWith(withFoundry);
            })) {
            family = wanted;
            break;
        }
    }
    QFont font(family);
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

ApplicationFontWhile::ApplicationFontWhile(const QFont& font) : saved_(QApplication::font()) {
    QApplication::setFont(font);
}

ApplicationFontWhile::~ApplicationFontWhile() { QApplication::setFont(saved_); }

}  // namespace duskvale
