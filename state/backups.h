// SPDX-License-Identifier: GPL-3.0-or-later
// The copies of save states as they were before the editor first wrote them in a run. Each
// state has a folder of its own under the user's data folder, named after the state's file and
// its full name; each copy in it is named by the time it was kept, and only the newest twenty
// stay. A file "source" in the folder gives the state's full name.
#pragma once

#include <QByteArray>
#include <QString>

namespace duskvale {

class Backups {
public:
    static constexpr int kKept = 20;

    // Under root; by default $XDG_DATA_HOME/duskvale-editor/backups or the system's like of it.
    explicit Backups(QString root = DefaultRoot());

    static QString DefaultRoot();
    // Backups that keep nothing, for a Process on files that are not the user's.
    static Backups None();

    // Keeps bytes as the newest copy of the state at path and drops the oldest beyond kKept.
    // The copy's name goes to where; false with the system's reason.
    bool keep(const QString& path, const QByteArray& bytes, QString& where, QString& error) const;

    // The folder that holds the copies of the state at path.
    QString folderFor(const QString& path) const;

private:
    QString root_;  // empty for None()
};

}  // namespace duskvale
