// SPDX-License-Identifier: GPL-3.0-or-later
// The file steps of a load and a save, in their order, through FileAccess. A read takes the
// whole file and its status before and after, and reads again while the file changes under it.
// A save first follows the name to the file it finally leads to, keeps a backup of the state
// the first time it is written in a run, and looks at the file's bytes once more after every
// question and just before it writes: an in-place save writes a few bytes into the open file
// and then makes sure the name still leads to that file, holding them, putting the file back
// only where it differs from what was loaded by the editor's own bytes alone; a replacing save
// makes the new file beside the target with everything the old one carried, and renames it
// over the target. Bytes decide whether a file changed, never time stamps.
#pragma once

#include "backups.h"
#include "editorview.h"
#include "fileaccess.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

namespace duskvale {

class StateFile {
public:
    StateFile(EditorView& view, FileAccess& files, Backups backups = Backups());

    struct Contents {
        QByteArray raw;
        FileStatus status;
    };
    // Reads the whole named file, never a FIFO or a device; false with the reason in a
    // sentence. A file that changes during the read is read again after a pause, a few times.
    bool read(const QString& path, Contents& out, QString& reason);

    // Whether the named file holds exactly these bytes.
    bool holds(const QString& path, const QByteArray& raw);

    enum class Outcome {
        Written,
        Changed,   // the file no longer holds what the save started from; nothing was written
        Declined,  // the user said no to a question; nothing was written
        Failed,
        Lost,  // written, but into a file that is no longer the slot
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString text;  // for the user: what happened, what they can do
        QString details;
        QString warning;  // with Written: what the user should still know
    };

    // The file a save of path writes, every symbolic link followed; false with the message.
    bool target(const QString& path, QString& target, Result& refusal);

    // shownName is the name the user knows the state by, for the messages; target what
    // target() gave; expected the bytes the save was built on. Offsets and bytes to write:
    using Edits = std::vector<std::pair<qint64, char>>;
    Result writeInPlace(const QString& shownName, const QString& target, const QByteArray& expected,
                        const Edits& edits);
    // compression says why the file is replaced whole ("is gzip-compressed"), for the questions.
    Result replace(const QString& shownName, const QString& target, const QByteArray& expected,
                   const QByteArray& raw, const QString& compression);

    // The file the window shows, which is never taken for a leftover.
    void setOpenFile(const QString& path) { openFile_ = path; }
    // The next write of target keeps a backup first, although one was kept in this run.
    void backUpAgain(const QString& target) { backedUp_.remove(target); }
    const Backups& backups() const { return backups_; }
    FileAccess& files() { return files_; }

private:
    bool keepBackup(const QString& shownName, const QString& target, const QByteArray& bytes);
    bool stillHolds(const QString& target, OpenFile& file, const FileStatus& opened,
                    const QByteArray& expected);
    // Removes the files a crashed save left beside target (opened is its status): only those
    // of the pattern, the user's, regular, of one name, a day old, and open nowhere; once a
    // run for each folder, reading its names alone.
    void removeLeftovers(const QString& target, const FileStatus& opened);

    EditorView& view_;
    FileAccess& files_;
    Backups backups_;
    QSet<QString> backedUp_;  // the targets whose first write in this run is behind them
    QString openFile_;
    QSet<QString> cleaned_;  // the folders looked at for leftovers in this run
};

}  // namespace duskvale
