// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where the editor talks to the operating system about files. StateFile opens a
// save state through FileAccess, asks the open file what it is, reads or writes bytes at given
// offsets, syncs and closes; a file that is replaced whole is written as a new file beside it,
// given the old one's owner, permissions, access list and extended attributes, synced and
// renamed over it (where the file system refuses that, renamed in once the old one is aside).
// The backups live in a PrivateFolder: each folder of it is held open and
// reached from the one above without following a link, so that what is done there stays there
// whatever another user renames or links around it. Tests put their own FileAccess in its
// place to make any step fail. Every call that can fail gives a FileResult: its value, or a
// FileError.
#pragma once

#include "state/formats/expected.h"

#include <QByteArrayView>
#include <QDebug>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace duskvale {

struct FileStatus {
    bool regular = false;
    bool directory = false;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modifiedNs = 0;
    quint64 links = 1;        // names (hard links) the file has
    quint32 permissions = 0;  // the system's permission bits
    quint64 owner = 0;
    quint64 group = 0;
    bool link = false;  // a symbolic link itself, from linkStatusOf only
    bool acl = false;   // the file has an access list beyond its permission bits

    friend bool operator==(const FileStatus&, const FileStatus&) = default;
};

// What kept a call of the seam from being done, the one shape of every failure of the file
// layer: what the caller may act on (is), the system's reason in its own words, or the seam's
// own sentence where it refused by itself (a link, another user's file), and the step, the call
// that failed, for the log.
struct FileError {
    enum class Is {
        Other,        // the reason tells
        RefusedOver,  // the file system will not rename over an existing file at all
        Unsupported,  // the file system keeps no permissions of its own
        Exists,       // a new file's name is taken already
        NoRoom,       // the disk, or the user's share of it, is full
    } is = Is::Other;
    QString reason;
    const char* step = "";
};
// The failure of step for reason.
inline FileError Failure(const char* step, QString reason,
                         FileError::Is is = FileError::Is::Other) {
    return {is, std::move(reason), step};
}
// "step: reason", for the log; inline, as the running game's module logs it too.
inline QDebug operator<<(QDebug debug, const FileError& error) {
    const QDebugStateSaver saver(debug);
    debug.noquote().nospace() << error.step << ": " << error.reason;
    return debug;
}

// A call's value, or why there is none.
template <class T>
using FileResult = Expected<T, FileError>;
// A call that gives nothing but whether it was done.
using FileDone = FileResult<Done>;

class OpenFile;
class PrivateFolder;
using OpenedFile = FileResult<std::unique_ptr<OpenFile>>;
using OpenedFolder = FileResult<std::unique_ptr<PrivateFolder>>;

class OpenFile {
public:
    virtual ~OpenFile() = default;
    virtual FileResult<FileStatus> status() = 0;
    // Reads up to size bytes at offset, fewer only at the end of the file.
    virtual FileResult<qint64> readAt(qint64 offset, char* data, qint64 size) = 0;
    // Writes all size bytes at offset, or fails.
    virtual FileDone writeAt(qint64 offset, const char* data, qint64 size) = 0;
    // Asks the system to put what was written onto the disk.
    virtual FileDone sync() = 0;
    virtual FileDone close() = 0;
    // Gives the file these permission bits, and this owner and group where the system has them.
    virtual FileDone setPermissions(quint32 permissions) = 0;
    virtual FileDone setOwner(quint64 owner, quint64 group) = 0;
    // Gives the file the permission bits and access list of from. Fails when the system could
    // not store them all; Unsupported then tells that the file system keeps no permissions of
    // its own (so that what it shows is all a file there can have).
    virtual FileDone copyPermissionsFrom(OpenFile& from) = 0;
    // Gives the file every extended attribute of from but the access lists, which
    // copyPermissionsFrom carries; fails with the ones that could not be set in its reason.
    virtual FileDone copyAttributesFrom(OpenFile& from) = 0;
    // The system's handle of the open file, for copying between two of them; -1 where none.
    virtual int handle() const = 0;
};

// A folder of the user's own, open, that others cannot write; what is done in it is done
// through the open folder, never through a name that a link could lead elsewhere.
class PrivateFolder {
public:
    virtual ~PrivateFolder() = default;
    // The folder name in this one, made readable and writable by the user alone when missing
    // (and closed to others who may read it); fails when it is a link, not a folder, not the
    // user's, or others may write it.
    virtual OpenedFolder folder(const QString& name) = 0;
    // The names in it, read from the folder alone.
    virtual FileResult<QStringList> names() = 0;
    // A regular file of the user's in it, opened for reading without following a link.
    virtual OpenedFile open(const QString& name) = 0;
    // A new file under name, readable and writable by the user alone, open for reading and
    // writing; fails when anything has that name.
    virtual OpenedFile create(const QString& name) = 0;
    // Renames from over to within the folder.
    virtual FileDone rename(const QString& from, const QString& to) = 0;
    // Removes name when it is a regular file of the user's: never a link, a folder or another
    // user's file.
    virtual FileDone remove(const QString& name) = 0;
    // Puts the folder, and so a rename in it, onto the disk.
    virtual FileDone sync() = 0;
    // The folder's name, for messages.
    virtual QString path() const = 0;
};

class FileAccess {
public:
    enum class Mode { Read, ReadWrite };
    // A file createBeside made, open, and its name.
    struct NewFile {
        std::unique_ptr<OpenFile> file;
        QString path;
    };

    virtual ~FileAccess() = default;
    // The status of the named file without opening it, so that a FIFO or a device is never
    // opened; fails with the system's reason when there is no such file.
    virtual FileResult<FileStatus> statusOf(const QString& path) = 0;
    // The status of the name itself: a symbolic link is not followed.
    virtual FileResult<FileStatus> linkStatusOf(const QString& path) = 0;
    // The file a name finally leads to, every symbolic link on the way followed, as an absolute
    // name; fails with the system's reason for a dangling link or a loop.
    virtual FileResult<QString> resolve(const QString& path) = 0;
    // The names in a folder that begin with prefix and end with suffix, without . and ..,
    // read from the folder alone (no file's status is asked); fails when it cannot be read.
    virtual FileResult<QStringList> namesIn(const QString& folder, QByteArrayView prefix = {},
                                            QByteArrayView suffix = {}) = 0;
    // The user the editor runs as, as FileStatus::owner gives it.
    virtual quint64 userId() = 0;
    // Opens an existing file: never creates, truncates or blocks. For writing, only a regular
    // file, and where there are links, the file the name itself is, never one a link leads to.
    virtual OpenedFile open(const QString& path, Mode mode) = 0;
    // Creates a new, empty file in the folder of path, readable and writable by the user alone,
    // open for writing, under a fresh name that LeftoverPattern matches and that fits the file
    // system's limit however long path's name is.
    virtual FileResult<NewFile> createBeside(const QString& path) = 0;
    // Renames from over to in one step: to names either its old file or the new one, never
    // neither. RefusedOver tells that a failure is the file system's refusal to rename over an
    // existing file at all (as FAT through some FUSE drivers answers), which moving to's file
    // aside first gets around.
    virtual FileDone replace(const QString& from, const QString& to) = 0;
    virtual FileDone remove(const QString& path) = 0;
    // Puts the folder of path, and so a rename in it, onto the disk.
    virtual FileDone syncFolder(const QString& path) = 0;
    // The folder base, reached as its name leads and made where missing, and then each of
    // parts below it as PrivateFolder::folder makes and checks them.
    virtual OpenedFolder privateFolder(const QString& base, const QStringList& parts) = 0;
    // Waits this long, as before reading again a file that changed while it was read.
    virtual void pause(int ms) = 0;
};

// The shape of the name of a file createBeside makes beside NAME, and nowhere else:
// ".NAME.duskvale-XXXXXXXX.part", X a lower-case hex digit.
struct NewFileName {
    static constexpr QLatin1StringView kBefore{"."};
    static constexpr QLatin1StringView kMark{".duskvale-"};
    static constexpr int kDigits = 8;
    static constexpr QLatin1StringView kEnding{".part"};
    // How much longer than NAME it is.
    static constexpr qsizetype kAdded = kBefore.size() + kMark.size() + kDigits + kEnding.size();
};

// What the names of createBeside's files match, so that ones a crash left behind can be told
// from any other file.
QString LeftoverPattern();

// The operating system's own files.
FileAccess& NativeFiles();

}  // namespace duskvale
