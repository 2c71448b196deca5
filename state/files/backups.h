// SPDX-License-Identifier: GPL-3.0-or-later
// The copies of save states as they were before the editor first wrote them in a run, kept in a
// store of the user's alone. Each state has a folder of its own under the user's data folder,
// named after the state's file and its full name; each copy in it is named by the time it was
// kept, and only the newest twenty stay. A file "source" in the folder gives the state's full
// name.
#pragma once

#include "fileaccess.h"
#include "state/messages/problem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace duskvale {

class Backups {
public:
    static constexpr int kKept = 20;

    // The user's store: $XDG_DATA_HOME/duskvale-editor/backups, ~/.local/share/... when that is
    // not set to an absolute folder, or the system's like of it. With no absolute home folder,
    // or one that does not exist, there is none, and every copy fails with the reason, so that
    // the user is asked.
    Backups();
    // Under root, which is made and checked as every folder in it.
    explicit Backups(const QString& root);
    // Backups that keep nothing, for a Process on files that are not the user's.
    static Backups None();

    // The folder the user's store is in, or empty with the reason.
    static QString DefaultRoot(QString* why = nullptr);

    // Keeps bytes as the newest copy of the state at path and drops the oldest beyond kKept,
    // never the one just kept. Gives the copy's full name; or the reason, of the kind
    // NoBackupStore, BackupStoreUnusable, BackupNotWritten or DiskFull, and then nothing of the
    // copy is left.
    Result<QString> keep(FileAccess& files, const QString& path, const QByteArray& bytes) const;

    struct Copy {
        QString name;    // in the state's folder
        QDateTime kept;  // in UTC
    };
    // The copies of the state at path, newest first; copies dated later than now come last.
    // The reason when the store cannot be read.
    Result<std::vector<Copy>> copiesOf(FileAccess& files, const QString& path) const;
    // Whether the file of status is also one of the copies of the state at path (a hard link
    // to one); false too when the store cannot be read.
    bool isCopy(FileAccess& files, const QString& path, const FileStatus& status) const;
    // The bytes of one of them, or the reason (Unreadable).
    Result<QByteArray> read(FileAccess& files, const QString& path, const Copy& copy) const;

    // The folder that holds the copies of the state at path.
    QString folderFor(const QString& path) const;

private:
    Backups(QString base, QStringList parts, QString unavailable);
    // The state's folder of the store; or the reason, of the kind NoBackupStore when there is
    // no store at all, BackupStoreUnusable when it cannot be used.
    Result<std::unique_ptr<PrivateFolder>> open(FileAccess& files, const QString& path) const;

    QString base_;         // reached as its name leads
    QStringList parts_;    // below base, each private; empty for None()
    QString unavailable_;  // why there is no store
    QString home_;         // the home folder base is in, which must exist; empty for none
};

}  // namespace duskvale
