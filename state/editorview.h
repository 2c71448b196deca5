// SPDX-License-Identifier: GPL-3.0-or-later
// What Process needs of the editor window: the fields' texts and selections, the health bar,
// the busy pointer, and a way to tell or ask the user. The real window and the tests' stand-in
// both offer it; setting a text runs that field's change event before setText returns.
#pragma once

#include "fieldmap.h"
#include "state/messages/messages.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace duskvale {

enum class ChangedFileChoice { Reload, SaveAnyway, Cancel };

class EditorView {
public:
    virtual ~EditorView() = default;

    virtual QString text(Field field) const = 0;
    virtual void setText(Field field, const QString& text) = 0;
    // -1 when nothing is selected.
    virtual int selectedIndex(Field field) const = 0;
    // -1 clears the selection; an index that is no entry's is refused and changes nothing.
    virtual bool setSelectedIndex(Field field, int index) = 0;
    virtual void setHealthBar(int value) = 0;
    virtual void setBusy(bool busy) = 0;
    // The message's text is what the user reads first, in plain words; its details, when not
    // empty, the technical account behind it, shown on request.
    virtual void showProblem(const Message& message) = 0;
    // The file on disk is no longer the one that was loaded: what should Save do?
    virtual ChangedFileChoice askFileChanged(const Message& question) = 0;
    // Saving would replace the file in a way the user may not want, or without a backup: go on?
    virtual bool confirmReplace(const Message& question) = 0;
    // Which of the choices, each a name from outside shown as plain text; nothing when the user
    // cancels. A view that cannot ask picks none.
    virtual std::optional<qsizetype> pickOne(const Message& question, const QStringList& choices) {
        (void)question;
        (void)choices;
        return std::nullopt;
    }
    // Gives the field the keyboard focus, as after a message about its value.
    virtual void focusField(Field field) { (void)field; }
};

}  // namespace duskvale
