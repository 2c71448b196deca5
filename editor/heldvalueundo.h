// SPDX-License-Identifier: GPL-3.0-or-later
// HeldValueUndo watches one text field: the window tells it when the field's change events
// begin and end and when its text is set to hold typing to a limit; Ctrl+Z in the field while
// it still shows that held text, or Undo in its context menu, brings back the text from before
// the key that was held.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace duskvale {

class HeldValueUndo final : public QObject {
public:
    // Watches the field's keys; a child of the field.
    explicit HeldValueUndo(QLineEdit& edit);

    // Around each change event of the field. changeEnds is true when the outermost one ended;
    // the field's text is then noted as its last.
    void changeBegins();
    bool changeEnds();
    // True inside the field's change event.
    bool inChange() const { return depth_ > 0; }
    // The text is about to be replaced by this one to hold what was typed to a limit.
    void holding(const QString& text);
    // Whether the field still shows the held text.
    bool undoable() const;
    // Brings back the text from before the held key while the field still shows the held text;
    // false, and the field left as it is, otherwise.
    bool undo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& edit_;
    int depth_ = 0;  // how deep the field's change events are nested
    QString last_;   // its text after the last one
    // When the last typed text was held to a limit: the text before it and the one held.
    bool held_ = false;
    QString beforeHeld_;
    QString heldText_;
};

}  // namespace duskvale
