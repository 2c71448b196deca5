// SPDX-License-Identifier: GPL-3.0-or-later
// The box's label takes its text as plain text before the text is set, so that Qt never looks
// at it as rich text; the details are plain text in the box already.
#include "messagebox.h"

namespace duskvale {

MessageBox::MessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(icon, title, QString(), NoButton, parent) {
    setTextFormat(Qt::PlainText);
    setText(Breakable(text));
}

MessageBox::MessageBox(Icon icon, const Message& message, QWidget* parent)
    : MessageBox(icon, message.title, message.text, parent) {
    if (!message.details.isEmpty()) setDetailedText(message.details);
}

void MessageBox::tell(Icon icon, const Message& message, QWidget* parent) {
    MessageBox box(icon, message, parent);
    box.addButton(Ok);
    box.exec();
}

QString Breakable(const QString& text) {
    constexpr int kLongestRun = 24;
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun + 8);
    int run = 0;
    for (const QChar c : text) {
        out += c;
        if (c.isSpace()) {
            run = 0;
            continue;
        }
        ++run;
        if (c.isHighSurrogate()) continue;
        if (c == u'/' || c == u'\\' || run >= kLongestRun) {
            out += QChar(0x200B);
            run = 0;
        }
    }
    return out;
}

}  // namespace duskvale
