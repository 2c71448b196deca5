// SPDX-License-Identifier: GPL-3.0-or-later
// The window's title, made so that a window manager that cuts a long title in its middle keeps
// what a player looks for first: the modified mark, then the place's name, then the way the
// values are reached ("live"), then the editor's name. A long name is shortened here, in its
// middle, keeping its end, where a state's extension and slot number stand.
#pragma once

#include <QString>

namespace duskvale {

// How many characters the title's start holds for the name, and for the way with its
// separator, before the window manager's cut: openbox keeps about the first 16 of the title of
// the window's width at 96 dpi.
constexpr qsizetype kTitleStartLength = 15;
// The shortest a name is made for the way's sake.
constexpr qsizetype kShortestTitleName = 8;

// name, or its start and end joined by an ellipsis within length characters; the end keeps
// the extension with its slot ("….state3", "….state.auto") whole.
QString ShortName(const QString& name, qsizetype length);

// The title as QWidget::setWindowTitle takes it: "[*]" where the modified mark goes, any "[*]"
// of the name doubled. way is empty for a file, otherwise the short word of how the values are
// reached ("live", "live via usb2snes"). An empty name gives the editor's name alone.
QString WindowTitle(const QString& name, const QString& way, const QString& editor);

// The short word for a running game, reached through via where it names one.
QString LiveWay(const QString& via = {});

}  // namespace duskvale
