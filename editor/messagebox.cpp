// SPDX-License-Identifier: GPL-3.0-or-later
// The box's label takes its text as plain text before the text is set, so that Qt never looks
// at it as rich text; the details are plain text in the box already. What the user copies out
// of the label comes back onto the clipboard without the breaks the box put in.
#include "messagebox.h"

#include <QClipboard>
#include <QGuiApplication>

namespace duskvale {

namespace {

constexpr QChar kBreak(0x200B);

// Breakable's text, and for each of its characters whether it is a break put in.
QString WithBreaks(const QString& text, QList<bool>* added) {
    constexpr int kLongestRun = 24;
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun + 8);
    const auto put = [&](QChar c, bool isBreak) {
        out += c;
        if (added) added->append(isBreak);
    };
    int run = 0;
    for (const QChar c : text) {
        put(c, false);
        if (c.isSpace()) {
            run = 0;
            continue;
        }
        ++run;
        if (c.isHighSurrogate()) continue;
        if (c == u'/' || c == u'\\' || run >= kLongestRun) {
            put(kBreak, true);
            run = 0;
        }
    }
    return out;
}

}  // namespace

MessageBox::MessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(icon, title, QString(), NoButton, parent) {
    setTextFormat(Qt::PlainText);
    setText(Breakable(text));
    // A command or a name copied out of the box must work where it is pasted.
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::changed, this, [clipboard, text](QClipboard::Mode mode) {
        const QString copied = clipboard->text(mode);
        if (!copied.contains(kBreak)) return;
        const QString unbroken = Unbroken(copied, text);
        if (unbroken != copied) clipboard->setText(unbroken, mode);
    });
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

QString Breakable(const QString& text) { return WithBreaks(text, nullptr); }

QString Unbroken(const QString& copied, const QString& text) {
    QList<bool> added;
    QString shown = WithBreaks(text, &added);
    // A selection comes off the label with its no-break spaces as plain ones.
    shown.replace(QChar::Nbsp, u' ');
    const qsizetype at = shown.indexOf(copied);
    if (copied.isEmpty() || at < 0) return copied;
    QString out;
    out.reserve(copied.size());
    for (qsizetype i = at; i < at + copied.size(); ++i) {
        if (!added[i]) out += shown[i];
    }
    return out;
}

}  // namespace duskvale
