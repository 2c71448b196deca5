// SPDX-License-Identifier: GPL-3.0-or-later
// Each surface's own rule applied to a plain text: the pictures of the control characters for
// one-line surfaces, Qt's escaping for tooltips, doubled ampersands for menu entries.
#include "plaintext.h"

#include <QTextDocument>

namespace duskvale {

QString OneLine(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            c = QChar(char16_t(0x2421));
        else if ((u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029 ||
                 // The embeddings, overrides and isolates of bidirectional text, which would
                 // turn around what follows the text on its line.
                 (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            c = QChar(char16_t(0xFFFD));
    }
    return out;
}

QString ToolTipText(const QString& text) {
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString MenuText(const QString& text) { return OneLine(text).replace(u'&', QStringLiteral("&&")); }

}  // namespace duskvale
