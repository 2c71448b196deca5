// SPDX-License-Identifier: GPL-3.0-or-later
// The file steps of a load and a save, in their order, through FileAccess; they ask the user
// nothing, and give back what they found as a Problem. A read takes the whole file and its
// status before and after, and reads again while the file changes under it. A save first
// follows the name to the file it finally leads to, keeps a backup of the state the first time
// it is written in a run, whenever another program saved it since, and before it writes into a
// state that is one of its copies too (a hard link to one), and looks at the file's bytes once
// more just before it writes; a step that needs the user's yes stops before writing with the
// question, and the caller runs it again with the answer: an in-place save writes a few bytes
// into the open file and then makes sure the name still leads to that file, holding them,
// putting the file back only where it differs from what was loaded by the editor's own bytes
// alone; a replacing save makes the new file beside the target with everything the old one
// carried, and renames it over the target (or, where the file system will not rename over a
// file, moves the old one aside first, and removes it once the new one has its name). Bytes decide whether a file changed, never time
// stamps.
#pragma once

#include "backups.h"
#include "fileaccess.h"
#include "state/messages/problem.h"
#include "state/valuesource.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace duskvale {

class StateFile {
public:
    explicit StateFile(FileAccess& files, Backups backups = Backups());

    struct Contents {
        QByteArray raw;
        FileStatus status;
    };
    // Reads the whole named file, never a FIFO or a device. A file that changes during the read
    // is read again after a pause, a few times.
    Result<Contents> read(const QString& path);

    // Whether the named file holds exactly these bytes.
    bool holds(const QString& path, const QByteArray& raw);

    // The file a save of path writes, every symbolic link followed.
    Result<QString> target(const QString& path);

    // What a write step came to. A step that needs the user's yes writes nothing and gives the
    // question; asked again with the question's kind among the answers, it goes on past it.
    // Changed: the file no longer holds what the save started from; nothing was written.
    using Outcome = ValueSource::Outcome;
    // The kinds of the questions the user said yes to for this save.
    using Answers = ValueSource::Answers;

    // target is what target() gave; expected the bytes the save was built on. Offsets and bytes
    // to write:
    using Edits = std::vector<std::pair<qint64, char>>;
    Outcome writeInPlace(const QString& target, const QByteArray& expected, const Edits& edits,
                         const Answers& answers);
    // cause says for the questions why the file is replaced whole (ReplacesCompressed,
    // ReplacesPacked or ReplacesFromBackup), compression names the compression where it is one.
    Outcome replace(const QString& target, const QByteArray& expected, const QByteArray& raw,
                    Kind cause, const QString& compression, const Answers& answers);

    // The file the window shows, which is never taken for a leftover.
    void setOpenFile(const QString& path) { openFile_ = path; }
    // The next write of target keeps a backup first, although one was kept in this run.
    void backUpAgain(const QString& target) { covered_.remove(target); }
    const Backups& backups() const { return backups_; }
    FileAccess& files() { return files_; }

private:
    // A save's failed write of target, its account what failed (what, where given) and the
    // system's reason, with why the system refused it where the file, its folder (for a write
    // that makes a new file beside it) or the failure's kind (a full disk) show it.
    Outcome refused(Kind kind, const FileError& why, const QString& target, bool newFile,
                    const QString& what = {});
    // The question to ask when the backup could not be kept and the user has not yet said yes.
    std::optional<Problem> keepBackup(const QString& target, const QByteArray& bytes,
                                      const Answers& answers);
    // The target open for writing, found to be the file the name leads to and to hold
    // expected, and its status; or why the write goes no further (refused, a question, or
    // Changed).
    struct Held {
        std::unique_ptr<OpenFile> file;
        FileStatus opened;
    };
    Expected<Held, Outcome> openHolding(const QString& target, const QByteArray& expected,
                                        const Answers& answers);
    // Whether the name target leads to the file of status opened.
    bool leadsTo(const QString& target, const FileStatus& opened);
    // One read of an open file: its contents, the problem that ends the read, or nothing when
    // the file changed while it was read.
    std::optional<Result<Contents>> readOpen(OpenFile& file, const QString& path);
    bool stillHolds(const QString& target, OpenFile& file, const FileStatus& opened,
                    const QByteArray& expected);
    // Removes the files a crashed save left beside target (opened is its status): only those
    // of the pattern, the user's, regular, of one name, a day old, and open nowhere; once a
    // run for each folder, reading its names alone.
    void removeLeftovers(const QString& target, const FileStatus& opened);
    // Closes and removes a new file that is not to stay.
    void discard(FileAccess::NewFile& made);
    // A replace's failure once the new file was made: it is removed, and the old one stays.
    Outcome fail(FileAccess::NewFile& made, const QString& what, const FileError& why,
                 const QString& target);
    // The new file, made beside target with everything the old one (of status) carried,
    // written with raw, synced and renamed over target once the old one still holds expected.
    Outcome putInPlace(FileAccess::NewFile& made, OpenFile& old, const FileStatus& status,
                       const QString& target, const QByteArray& expected, const QByteArray& raw);
    // Puts the new file at tempPath in target's place where the file system will not rename a
    // file over another (refusal says how it refused): the old file is moved aside under a name
    // of the editor's own, the new one renamed into its place, and only then the old one
    // removed; when the new one cannot be renamed in, the old one gets its name back.
    Outcome replaceAside(const QString& tempPath, const QString& target, const QByteArray& raw,
                         const QString& refusal);

    FileAccess& files_;
    Backups backups_;
    // For each target, the bytes of which a copy is kept or that this run wrote: a save over
    // any others keeps a copy first.
    QHash<QString, QByteArray> covered_;
    QString openFile_;
    QSet<QString> cleaned_;  // the folders looked at for leftovers in this run
};

}  // namespace duskvale
