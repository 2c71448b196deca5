// SPDX-License-Identifier: GPL-3.0-or-later
// MessageBox is the one way a message reaches the user: its text and details are shown as plain
// text, never read as markup, so that a name in them is shown as it is and loads nothing. Long
// runs without a blank, such as a path, are given places to break.
#pragma once

#include "state/messages/messages.h"

#include <QMessageBox>

namespace duskvale {

class MessageBox : public QMessageBox {
    Q_OBJECT

public:
    // A box with the icon, the message's title, text and details, and no buttons yet: the
    // caller adds them (one OK when it adds none).
    MessageBox(Icon icon, const Message& message, QWidget* parent);
    MessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent);

    // Shows the box with its one OK button and waits until the user closes it.
    static void tell(Icon icon, const Message& message, QWidget* parent);
};

// The text with a zero-width space after each slash, and after every 24th character of a longer
// run without a blank: a message box wraps its text only at blanks, so that a long file name
// would otherwise run past its edge.
QString Breakable(const QString& text);

// What was copied out of a box that shows Breakable(text), without the breaks put in (a break
// the text holds itself stays); copied as it is where it is no part of that box's text.
QString Unbroken(const QString& copied, const QString& text);

}  // namespace duskvale
