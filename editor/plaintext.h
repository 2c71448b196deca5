// SPDX-License-Identifier: GPL-3.0-or-later
// Names that come from outside the editor, a file's, a game's or a backup's, are shown as the
// text they are on every surface: a widget that would read them as markup, a mnemonic or a
// line break gets them through these first.
#pragma once

#include <QString>

namespace duskvale {

// The text on one line: each control character (a line break, a tab, an escape) shown as its
// visible picture, e.g. U+240A for a line feed; a bidirectional override, embedding or isolate,
// which would turn the rest of the line around, as U+FFFD.
QString OneLine(const QString& text);
// A tooltip that shows the text as written: Qt reads a tooltip that looks like markup as rich
// text, so it is given escaped, its line breaks kept.
QString ToolTipText(const QString& text);
// A menu entry's text as written, on one line: '&' would mark the next letter as the access key.
QString MenuText(const QString& text);

}  // namespace duskvale
