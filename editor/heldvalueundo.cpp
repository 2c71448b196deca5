// SPDX-License-Identifier: GPL-3.0-or-later
// The field's text after each outermost change event is kept as the text before the next key;
// a text set to hold that key's typing marks the field as held, until its next change event.
#include "heldvalueundo.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace duskvale {

HeldValueUndo::HeldValueUndo(QLineEdit& edit) : QObject(&edit), edit_(edit) {
    edit.installEventFilter(this);
}

void HeldValueUndo::changeBegins() {
    if (depth_++ == 0) held_ = false;
}

bool HeldValueUndo::changeEnds() {
    if (--depth_ > 0) return false;
    last_ = edit_.text();
    return true;
}

void HeldValueUndo::holding(const QString& text) {
    if (!held_) beforeHeld_ = last_;
    held_ = true;
    heldText_ = text;
}

bool HeldValueUndo::undo() {
    if (!held_ || edit_.text() != heldText_) return false;
    edit_.setText(beforeHeld_);
    return true;
}

bool HeldValueUndo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &edit_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo) && undo())
        return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace duskvale
