// SPDX-License-Identifier: GPL-3.0-or-later
// The name is measured in characters, never cutting a surrogate pair; the separators and the
// way's word go through the translation under frmEditor, where the window's other texts are.
#include "windowtitle.h"

#include <QCoreApplication>

#include <algorithm>

namespace duskvale {
namespace {

constexpr QChar kEllipsis(0x2026);
// The end a shortened name keeps at least, the start it keeps at least, and the longest
// extension it keeps whole.
constexpr qsizetype kLeastEnd = 4;
constexpr qsizetype kLongestExtension = 12;
constexpr qsizetype kLeastStart = 3;

// Where the extension of name begins: its last dot, or for a name ending in ".auto" (RetroArch's
// "GAME.state.auto") the dot before that one; -1 where there is none short enough to keep.
qsizetype ExtensionStart(const QString& name) {
    qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) return -1;
    if (name.mid(dot + 1).compare(u"auto", Qt::CaseInsensitive) == 0) {
        const qsizetype before = name.lastIndexOf(u'.', dot - 1);
        if (before > 0) dot = before;
    }
    return name.size() - dot <= kLongestExtension ? dot : -1;
}

// Moves a cut off the second half of a surrogate pair, towards the ellipsis.
qsizetype Whole(const QString& text, qsizetype at, qsizetype step) {
    return at > 0 && at < text.size() && text[at].isLowSurrogate() ? at + step : at;
}

}  // namespace

QString ShortName(const QString& name, qsizetype length) {
    if (name.size() <= length) return name;
    const qsizetype extension = ExtensionStart(name);
    qsizetype end = std::max(kLeastEnd, extension < 0 ? 0 : name.size() - extension);
    // The end as long as the start, where the extension is short, as a game's name without one
    // ends in its region or version ("… (USA)", "… (Rev 1)").
    end = std::max(end, (length - 1) / 2);
    end = std::min(end, length - 1 - kLeastStart);
    const qsizetype start = length - 1 - end;
    const QString head = name.left(Whole(name, start, -1));
    const QString tail = name.mid(Whole(name, name.size() - end, 1));
    qsizetype blank = head.size();
    while (blank > 1 && head[blank - 1].isSpace()) --blank;
    return head.left(blank) + kEllipsis + tail;
}

QString WindowTitle(const QString& name, const QString& way, const QString& editor) {
    if (name.isEmpty()) return editor;
    const qsizetype room = kTitleStartLength - (way.isEmpty() ? 0 : way.size() + 3);
    QString shown = ShortName(name, std::max(room, kShortestTitleName));
    // A [*] of the name would be taken for the modified mark: it is parted by a zero-width
    // space, which shows nothing, since Qt's own escape, [*] written twice, is miscounted right
    // after the mark.
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*\u200B]"));
    if (way.isEmpty()) {
        //: The window's title with a file loaded: [*] is where Qt shows * while the window
        //: holds edits, %1 the file's name, %2 the editor's name. Keep [*] first and the
        //: file's name before the editor's, as a window manager cuts a long title in its middle.
        return QCoreApplication::translate("frmEditor", "[*]%1 \u2013 %2").arg(shown, editor);
    }
    //: The window's title with a running game: [*] as above, %1 the game's name, %2 the short
    //: word for the running game ("live"), %3 the editor's name.
    return QCoreApplication::translate("frmEditor", "[*]%1 \u2013 %2 \u2013 %3")
        .arg(shown, way, editor);
}

QString LiveWay(const QString& via) {
    //: In the window's title: the values are the running game's, not a file's.
    if (via.isEmpty()) return QCoreApplication::translate("frmEditor", "live");
    //: In the window's title: the running game's, reached through %1 (usb2snes, NWA).
    return QCoreApplication::translate("frmEditor", "live via %1").arg(via);
}

}  // namespace duskvale
