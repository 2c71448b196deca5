// SPDX-License-Identifier: GPL-3.0-or-later
// The field's text after each outermost change event is kept as the text before the next key;
// a text set to hold that key's typing marks the field as held, until its next change event.
// Setting the held text has cleared the field's own undo, so while it is held Ctrl+Z, and the
// Undo of the field's context menu, bring back the text from before the key instead.
#include "heldvalueundo.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>

namespace duskvale {

namespace {

// The Undo item of a writable field's standard context menu, its first one; newer Qt names it.
QAction* UndoItem(const QMenu& menu) {
    if (auto* named = menu.findChild<QAction*>(QStringLiteral("edit-undo"))) return named;
    const QList<QAction*> items = menu.actions();
    return items.isEmpty() || items.first()->isSeparator() ? nullptr : items.first();
}

}  // namespace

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

bool HeldValueUndo::undoable() const { return held_ && edit_.text() == heldText_; }

bool HeldValueUndo::undo() {
    if (!undoable()) return false;
    edit_.setText(beforeHeld_);
    return true;
}

bool HeldValueUndo::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &edit_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo) && undo())
        return true;
    if (event->type() == QEvent::ContextMenu && undoable()) {
        // The field's own menu, as it would show it, with its Undo made this one.
        QMenu* menu = edit_.createStandardContextMenu();
        if (QAction* action = UndoItem(*menu)) {
            disconnect(action, &QAction::triggered, &edit_, nullptr);
            connect(action, &QAction::triggered, this, &HeldValueUndo::undo);
            action->setEnabled(true);
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace duskvale
