// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where the editor talks to the operating system about files. StateFile opens a
// save state through FileAccess, asks the open file what it is, reads or writes bytes at given
// offsets, syncs and closes; a file that is replaced whole is written as a new file beside it,
// given the old one's owner, permissions, access list and extended attributes, synced and
// renamed over it (where the file system refuses that, renamed in once the old one is aside).
// The backups live in a PrivateFolder: each folder of it is held open and
// reached from the one above without following a link, so that what is done there stays there
// whatever another user renames or links around it. Tests put their own FileAccess in its
// place to make any step fail.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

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

class OpenFile {
public:
    virtual ~OpenFile() = default;
    virtual bool status(FileStatus& out) = 0;
    // Reads up to size bytes at offset, fewer only at the end of the file; -1 on failure.
    virtual qint64 readAt(qint64 offset, char* data, qint64 size) = 0;
    // Writes all size bytes at offset, or fails.
    virtual bool writeAt(qint64 offset, const char* data, qint64 size) = 0;
    // Asks the system to put what was written onto the disk.
    virtual bool sync() = 0;
    virtual bool close() = 0;
    // Gives the file these permission bits, and this owner and group where the system has them.
    virtual bool setPermissions(quint32 permissions) = 0;
    virtual bool setOwner(quint64 owner, quint64 group) = 0;
    // Gives the file the permission bits and access list of from. False when the system could
    // not store them all; permissionsUnsupported then tells whether the file system keeps no
    // permissions of its own (so that what it shows is all a file there can have).
    virtual bool copyPermissionsFrom(OpenFile& from, bool& permissionsUnsupported) = 0;
    // Gives the file every extended attribute of from but the access lists, which
    // copyPermissionsFrom carries; false with the ones that could not be set in errorString.
    virtual bool copyAttributesFrom(OpenFile& from) = 0;
    // The system's handle of the open file, for copying between two of them; -1 where none.
    virtual int handle() const = 0;
    // The system's reason for the last failure.
    virtual QString errorString() const = 0;
};

// A folder of the user's own, open, that others cannot write; what is done in it is done
// through the open folder, never through a name that a link could lead elsewhere.
class PrivateFolder {
public:
    virtual ~PrivateFolder() = default;
    // The folder name in this one, made readable and writable by the user alone when missing
    // (and closed to others who may read it); nullptr with the reason when it is a link, not a
    // folder, not the user's, or others may write it.
    virtual std::unique_ptr<PrivateFolder> folder(const QString& name, QString& error) = 0;
    // The names in it, read from the folder alone.
    virtual QStringList names() = 0;
    // A regular file of the user's in it, opened for reading without following a link;
    // nullptr with the reason otherwise.
    virtual std::unique_ptr<OpenFile> open(const QString& name, QString& error) = 0;
    // A new file under name, readable and writable by the user alone, open for reading and
    // writing; fails when anything has that name.
    virtual std::unique_ptr<OpenFile> create(const QString& name, QString& error) = 0;
    // Renames from over to within the folder.
    virtual bool rename(const QString& from, const QString& to, QString& error) = 0;
    // Removes name when it is a regular file of the user's: never a link, a folder or another
    // user's file.
    virtual bool remove(const QString& name, QString& error) = 0;
    // Puts the folder, and so a rename in it, onto the disk.
    virtual bool sync(QString& error) = 0;
    // The folder's name, for messages.
    virtual QString path() const = 0;
};

class FileAccess {
public:
    enum class Mode { Read, ReadWrite };

    virtual ~FileAccess() = default;
    // The status of the named file without opening it, so that a FIFO or a device is never
    // opened; false with the system's reason when there is no such file.
    virtual bool statusOf(const QString& path, FileStatus& out, QString& error) = 0;
    // The status of the name itself: a symbolic link is not followed.
    virtual bool linkStatusOf(const QString& path, FileStatus& out, QString& error) = 0;
    // The file a name finally leads to, every symbolic link on the way followed, as an absolute
    // name; false with the system's reason for a dangling link or a loop.
    virtual bool resolve(const QString& path, QString& target, QString& error) = 0;
    // The names in a folder that begin with prefix and end with suffix, without . and ..,
    // read from the folder alone (no file's status is asked); empty when it cannot be read.
    virtual QStringList namesIn(const QString& folder, QByteArrayView prefix = {},
                                QByteArrayView suffix = {}) = 0;
    // The user the editor runs as, as FileStatus::owner gives it.
    virtual quint64 userId() = 0;
    // Opens an existing file: never creates, truncates or blocks. For writing, only a regular
    // file, and where there are links, the file the name itself is, never one a link leads to.
    // nullptr with the system's reason on failure.
    virtual std::unique_ptr<OpenFile> open(const QString& path, Mode mode, QString& error) = 0;
    // Creates a new, empty file in the folder of path, readable and writable by the user alone,
    // open for writing, under a fresh name that LeftoverPattern matches and that fits the file
    // system's limit however long path's name is; its name goes to tempPath. nullptr with the
    // system's reason on failure.
    virtual std::unique_ptr<OpenFile> createBeside(const QString& path, QString& tempPath,
                                                   QString& error) = 0;
    // Renames from over to in one step: to names either its old file or the new one, never
    // neither. refusedOver tells that a failure is the file system's refusal to rename over an
    // existing file at all (as FAT through some FUSE drivers answers), which moving to's file
    // aside first gets around.
    virtual bool replace(const QString& from, const QString& to, QString& error,
                         bool& refusedOver) = 0;
    virtual bool remove(const QString& path, QString& error) = 0;
    // Puts the folder of path, and so a rename in it, onto the disk.
    virtual bool syncFolder(const QString& path, QString& error) = 0;
    // The folder base, reached as its name leads and made where missing, and then each of
    // parts below it as PrivateFolder::folder makes and checks them; nullptr with the reason.
    virtual std::unique_ptr<PrivateFolder> privateFolder(const QString& base,
                                                         const QStringList& parts,
                                                         QString& error) = 0;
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
