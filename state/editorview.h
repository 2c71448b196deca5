// SPDX-License-Identifier: GPL-3.0-or-later
// What Process needs of the editor window: the fields' texts and selections, the health bar,
// the busy pointer, and a way to tell or ask the user. The real window and the tests' stand-in
// both offer it; setting a text runs that field's change event before setText returns. The busy
// pointer and the way file names are quoted are shared by Process and the file steps it uses.
#pragma once

#include "fieldmap.h"

#include <QDir>
#include <QString>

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
    // text is what the user reads first, in plain words; details, when not empty, is the
    // technical account behind it, shown on request.
    virtual void showProblem(const QString& title, const QString& text, const QString& details) = 0;
    // The file on disk is no longer the one that was loaded: what should Save do?
    virtual ChangedFileChoice askFileChanged(const QString& text) = 0;
    // Saving would replace the file in a way the user may not want: go on?
    virtual bool confirmReplace(const QString& text) = 0;
};

// Shows the busy pointer for as long as it lives.
class BusyPointer {
public:
    explicit BusyPointer(EditorView& view) : view_(view) { view_.setBusy(true); }
    ~BusyPointer() { view_.setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    EditorView& view_;
};

// A file's name as the messages quote it, in the system's own separators.
inline QString Quoted(const QString& fileName) {
    return QStringLiteral("\u201C%1\u201D").arg(QDir::toNativeSeparators(fileName));
}

}  // namespace duskvale
