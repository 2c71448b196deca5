// SPDX-License-Identifier: GPL-3.0-or-later
// The window's one font, chosen from the installed families the font database lists, and the
// application font set to it while widgets are made that would otherwise lay out their text
// in a second face first.
#pragma once

#include <QFont>

namespace duskvale {

// Arial, or where it is missing one of its metric-compatible stand-ins, 8.25 points, regular;
// where none of the three is installed, the application's own family.
QFont WindowFont();

// Sets the application's font for as long as it lives.
class ApplicationFontWhile {
public:
    explicit ApplicationFontWhile(const QFont& font);
    ~ApplicationFontWhile();
    ApplicationFontWhile(const ApplicationFontWhile&) = delete;
    ApplicationFontWhile& operator=(const ApplicationFontWhile&) = delete;

private:
    const QFont saved_;
};

}  // namespace duskvale
