// SPDX-License-Identifier: GPL-3.0-or-later
// A copy goes into the state's folder of the private store under a name of its own, is synced
// and read back, and only then renamed to its time-stamped name; the note of the state's full
// name is written the same way whenever it does not hold that name. Then the copies beyond the
// newest twenty are removed, oldest first by the time their names record, a time later than
// now counting as older than any other; only names of that pattern for this state are ever
// removed. Names are built by their bytes and cut at a character's start within the system's
// limit on a name.
#include "backups.h"
#include "filelog.h"

#include "state/formats/format.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>

#include <algorithm>
#include <utility>

namespace duskvale {
namespace {

constexpr qsizetype kNameMax = 255;
// What a copy's name adds to the state's: "2026-12-22 09.30.00.123 UTC (12345) ", and the
// ".new" and dot of the name it is written under first.
constexpr qsizetype kCopyAdds = 36 + 5;
constexpr qsizetype kFolderAdds = 17;  // "-" and sixteen digits
const QString kSource = QStringLiteral("source");

// The file name of path, cut to at most limit bytes at the start of a character.
QString CutName(const QString& path, qsizetype limit) {
    QByteArray bytes = QFile::encodeName(QFileInfo(path).fileName());
    if (bytes.size() > limit) {
        qsizetype cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
        bytes.truncate(cut);
    }
    return QFile::decodeName(bytes);
}

QString CopyName(const QString& path, const QDateTime& kept, int n) {
    const QString stamp = kept.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz 'UTC'"));
    const QString name = CutName(path, kNameMax - kCopyAdds);
    return n < 2 ? QStringLiteral("%1 %2").arg(stamp, name)
                 : QStringLiteral("%1 (%2) %3").arg(stamp).arg(n).arg(name);
}

// The time a name of the editor's own for the state at path records; invalid for any other.
// The state's name is taken off the end first, as it may hold anything: a newline, or what
// reads as a copy's count.
QDateTime KeptAt(const QString& name, const QString& path, int* n = nullptr) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\d{4})-(\\d\\d)-(\\d\\d) (\\d\\d)\\.(\\d\\d)\\.(\\d\\d)\\.(\\d{3}) UTC"
                       "(?: \\((\\d{1,5})\\))?")));
    const QString tail = u' ' + CutName(path, kNameMax - kCopyAdds);
    if (!name.endsWith(tail)) return {};
    const QRegularExpressionMatch match = pattern.match(name.left(name.size() - tail.size()));
    if (!match.hasMatch()) return {};
    const auto part = [&](int i) { return match.capturedView(i).toInt(); };
    if (n) *n = match.capturedLength(8) > 0 ? part(8) : 1;
    return QDateTime(QDate(part(1), part(2), part(3)), QTime(part(4), part(5), part(6), part(7)),
                     QTimeZone::utc());
}

// The editor's copies in names, oldest first: those dated later than now first of all.
std::vector<Backups::Copy> Ordered(const QStringList& names, const QString& path) {
    std::vector<std::pair<Backups::Copy, int>> copies;
    for (const QString& name : names) {
        int n = 1;
        const QDateTime kept = KeptAt(name, path, &n);
        if (kept.isValid()) copies.push_back({{name, kept}, n});
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::sort(copies.begin(), copies.end(), [&](const auto& a, const auto& b) {
        const bool aLater = a.first.kept > now;
        const bool bLater = b.first.kept > now;
        if (aLater != bLater) return aLater;
        if (a.first.kept != b.first.kept) return a.first.kept < b.first.kept;
        return a.second < b.second;
    });
    std::vector<Backups::Copy> out;
    for (auto& copy : copies) out.push_back(std::move(copy.first));
    return out;
}

// Whether a file of the store that others may read is to be closed to them: not when it has
// another name too (a hard link, as tools that merge equal files make), which is another file's
// mode as well; the store's folders keep others out of it all the same.
bool ToCloseToOthers(const FileStatus& status) {
    return (status.permissions & 0077) != 0 && status.links == 1;
}

// The folders of the editor's own below the data folder that hold the store.
QStringList StoreParts() { return {QStringLiteral("duskvale-editor"), QStringLiteral("backups")}; }

// The name a file of the store is written under until it reads back.
QString WritingName(const QString& name) { return u'.' + name + QStringLiteral(".new"); }

// Removes a file of the store that is not to stay; where it stays, the log says why.
void RemoveFromStore(PrivateFolder& folder, const QString& name) {
    if (const FileDone removed = folder.remove(name); !removed)
        qCDebug(lcFiles) << "A file of the backup store stays:" << folder.path() << name
                         << removed.problem();
}

// The names in the store's folder; none, and the log says why, where it cannot be read.
QStringList NamesOf(PrivateFolder& folder) {
    FileResult<QStringList> names = folder.names();
    if (names) return *std::move(names);
    qCDebug(lcFiles) << "The backup store's folder is not read:" << folder.path()
                     << names.problem();
    return {};
}

// The bytes of a file of the store written, synced and read back as they are.
FileDone WriteChecked(PrivateFolder& folder, const QString& temp, OpenFile& file,
                      const QByteArray& bytes) {
    const auto failed = [&](const FileError& error) {
        return Failure(error.step, QStringLiteral("%1/%2: %3").arg(folder.path(), temp, error.reason),
                       error.is);
    };
    if (const FileDone put = file.writeAt(0, bytes.constData(), bytes.size()); !put)
        return failed(put.problem());
    if (const FileDone synced = file.sync(); !synced) return failed(synced.problem());
    QByteArray back(bytes.size() + 1, Qt::Uninitialized);
    const FileResult<qint64> got = file.readAt(0, back.data(), back.size());
    if (!got) return failed(got.problem());
    back.truncate(*got);
    if (back != bytes) {
        return Failure("readAt",
                       QStringLiteral("%1/%2 did not read back as written").arg(folder.path(), temp));
    }
    return Done{};
}

// Writes bytes whole under name, through a name of its own until they read back; fails with
// nothing left under either name.
FileDone WriteWhole(PrivateFolder& folder, const QString& name, const QByteArray& bytes) {
    const QString temp = WritingName(name);
    if (NamesOf(folder).contains(temp)) RemoveFromStore(folder, temp);  // what a run that stopped here left
    OpenedFile file = folder.create(temp);
    if (!file) return file.problem();
    FileDone done = WriteChecked(folder, temp, **file, bytes);
    if (const FileDone closed = (*file)->close(); !closed && done) {
        const FileError& error = closed.problem();
        done = Failure(error.step, QStringLiteral("%1/%2: %3").arg(folder.path(), temp, error.reason),
                       error.is);
    }
    if (done) done = folder.rename(temp, name);
    if (!done) {
        RemoveFromStore(folder, temp);
        return done;
    }
    if (FileDone synced = folder.sync(); !synced) {
        RemoveFromStore(folder, name);
        return synced;
    }
    return Done{};
}

}  // namespace

Backups::Backups(QString base, QStringList parts, QString unavailable)
    : base_(std::move(base)), parts_(std::move(parts)), unavailable_(std::move(unavailable)) {}

Backups::Backups() {
    QString why;
    base_ = DefaultRoot(&why);
    if (base_.isEmpty()) {
        unavailable_ = why;
        return;
    }
    // The two folders of the editor's own in the data folder are private, as all below them.
    parts_ = StoreParts();
    base_.chop((u'/' + parts_.join(u'/')).size());
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!qgetenv("XDG_DATA_HOME").startsWith('/')) home_ = QFile::decodeName(qgetenv("HOME"));
#endif
}

Backups::Backups(const QString& root)
    : base_(QFileInfo(root).absolutePath()), parts_{QFileInfo(root).fileName()} {}

Backups Backups::None() { return Backups(QString(), {}, QString()); }

QString Backups::DefaultRoot(QString* why) {
    QString data;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // As XDG has it: a data folder that is not absolute is no data folder; and without an
    // absolute home there is none, rather than one at the top of the file system.
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    if (xdg.startsWith('/')) {
        data = QFile::decodeName(xdg);
    } else if (home.startsWith('/')) {
        data = QFile::decodeName(home) + QStringLiteral("/.local/share");
    } else {
        if (why)
            *why = QStringLiteral(
                "there is no folder for backups: HOME is not set to an absolute folder");
        return {};
    }
#else
    data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        if (why) *why = QStringLiteral("there is no folder for backups: the system gives none");
        return {};
    }
#endif
    return QDir::cleanPath(data) + u'/' + StoreParts().join(u'/');
}

QString Backups::folderFor(const QString& path) const {
    const QByteArray full = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(full, QCryptographicHash::Sha256).toHex().left(16));
    QString root = base_;
    for (const QString& part : parts_) root += u'/' + part;
    return root + u'/' + CutName(path, kNameMax - kFolderAdds) + u'-' + digest;
}

Result<std::unique_ptr<PrivateFolder>> Backups::open(FileAccess& files,
                                                    const QString& path) const {
    if (!unavailable_.isEmpty()) return Problem(Kind::NoBackupStore, unavailable_);
    // The folders below a home are made where missing, never the home itself.
    if (!home_.isEmpty()) {
        const FileResult<FileStatus> home = files.statusOf(home_);
        if (!home) qCDebug(lcFiles) << "The home folder is not found:" << home_ << home.problem();
        if (!home || !home->directory) {
            return Problem(
                Kind::NoBackupStore,
                QStringLiteral("there is no folder for backups: the home folder %1 does not exist")
                    .arg(home_));
        }
    }
    OpenedFolder root = files.privateFolder(base_, parts_);
    if (!root) return Problem(Kind::BackupStoreUnusable, root.problem().reason);
    OpenedFolder folder = (*root)->folder(QFileInfo(folderFor(path)).fileName());
    if (!folder) return Problem(Kind::BackupStoreUnusable, folder.problem().reason);
    return std::move(*folder);
}

namespace {

// Closes to others a file of the store that earlier versions left readable by them.
void CloseToOthers(PrivateFolder& folder, const QString& name, OpenFile& file) {
    const FileResult<FileStatus> status = file.status();
    if (!status) {
        qCDebug(lcFiles) << "A file of the backup store has no status:" << folder.path() << name
                         << status.problem();
        return;
    }
    if (!ToCloseToOthers(*status)) return;
    if (const FileDone set = file.setPermissions(status->permissions & 0700); !set)
        qCDebug(lcFiles) << "A file of the backup store stays open to others:" << folder.path()
                         << name << set.problem();
}

// The note of the state's full name, written anew unless it holds exactly source.
FileDone WriteNote(PrivateFolder& folder, const QByteArray& source) {
    const OpenedFile note = folder.open(kSource);
    if (!note) {
        qCDebug(lcFiles) << "The backup store's note is written anew:" << note.problem();
        return WriteWhole(folder, kSource, source);
    }
    QByteArray now(source.size() + 1, Qt::Uninitialized);
    const FileResult<qint64> got = (*note)->readAt(0, now.data(), now.size());
    if (!got) qCDebug(lcFiles) << "The backup store's note is not read:" << got.problem();
    now.truncate(got ? *got : 0);
    if (now != source) return WriteWhole(folder, kSource, source);
    CloseToOthers(folder, kSource, **note);
    return Done{};
}

// Drops the oldest of copies beyond those kept, and closes the others to others.
void DropOldest(PrivateFolder& folder, const std::vector<Backups::Copy>& copies) {
    const std::size_t kept = std::size_t(Backups::kKept);
    const std::size_t drop = copies.size() + 1 > kept ? copies.size() + 1 - kept : 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const QString& old = copies[i].name;
        if (i < drop) {
            if (const FileDone removed = folder.remove(old); !removed)
                qCDebug(lcFiles) << "An old backup stays:" << folder.path() << old
                                 << removed.problem();
            continue;
        }
        const OpenedFile copy = folder.open(old);
        if (!copy) {
            qCDebug(lcFiles) << "A backup cannot be opened:" << folder.path() << old
                             << copy.problem();
            continue;
        }
        CloseToOthers(folder, old, **copy);
    }
}

}  // namespace

Result<QString> Backups::keep(FileAccess& files, const QString& path,
                              const QByteArray& bytes) const {
    if (parts_.isEmpty() && unavailable_.isEmpty()) return QString();
    Result<std::unique_ptr<PrivateFolder>> opened = open(files, path);
    if (!opened) return opened.problem();
    PrivateFolder& folder = **opened;
    // A write that failed: for want of room, or otherwise.
    const auto unwritten = [&](const FileError& error) {
        const bool full = error.is == FileError::Is::NoRoom;
        return Problem(full ? Kind::DiskFull : Kind::BackupNotWritten, error.reason);
    };

    const QByteArray source = QFile::encodeName(QFileInfo(path).absoluteFilePath()) + '\n';
    if (const FileDone noted = WriteNote(folder, source); !noted) return unwritten(noted.problem());

    const QStringList names = NamesOf(folder);
    const QDateTime kept = QDateTime::currentDateTimeUtc();
    QString name = CopyName(path, kept, 1);
    for (int n = 2; names.contains(name) || names.contains(WritingName(name)); ++n)
        name = CopyName(path, kept, n);
    if (const FileDone written = WriteWhole(folder, name, bytes); !written)
        return unwritten(written.problem());

    std::vector<Copy> copies = Ordered(NamesOf(folder), path);
    std::erase_if(copies, [&](const Copy& copy) { return copy.name == name; });
    DropOldest(folder, copies);
    return folder.path() + u'/' + name;
}

Result<std::vector<Backups::Copy>> Backups::copiesOf(FileAccess& files, const QString& path) const {
    if (parts_.isEmpty() && unavailable_.isEmpty()) return std::vector<Copy>();
    const Result<std::unique_ptr<PrivateFolder>> folder = open(files, path);
    if (!folder) return folder.problem();
    std::vector<Copy> copies = Ordered(NamesOf(**folder), path);
    std::reverse(copies.begin(), copies.end());
    return copies;
}

bool Backups::isCopy(FileAccess& files, const QString& path, const FileStatus& status) const {
    if (parts_.isEmpty() && unavailable_.isEmpty()) return false;
    const Result<std::unique_ptr<PrivateFolder>> folder = open(files, path);
    if (!folder) {
        qCDebug(lcFiles) << "The backup store of" << path
                         << "cannot be read:" << folder.problem().account;
        return false;
    }
    PrivateFolder& store = **folder;
    for (const QString& name : NamesOf(store)) {
        const OpenedFile file = store.open(name);
        if (!file) {
            qCDebug(lcFiles) << "A backup cannot be opened:" << store.path() << name
                             << file.problem();
            continue;
        }
        const FileResult<FileStatus> copy = (*file)->status();
        if (!copy)
            qCDebug(lcFiles) << "A backup has no status:" << store.path() << name << copy.problem();
        if (copy && copy->device == status.device && copy->inode == status.inode) return true;
    }
    return false;
}

Result<QByteArray> Backups::read(FileAccess& files, const QString& path, const Copy& copy) const {
    const Result<std::unique_ptr<PrivateFolder>> folder = open(files, path);
    if (!folder) return Problem(Kind::Unreadable, folder.problem().account);
    const OpenedFile file = (*folder)->open(copy.name);
    if (!file) return Problem(Kind::Unreadable, file.problem().reason);
    const FileResult<FileStatus> status = (*file)->status();
    if (!status) return Problem(Kind::Unreadable, status.problem().reason);
    if (!status->regular || status->size > kMaxStateBytes)
        return Problem(Kind::Unreadable, QStringLiteral("%1 is no copy of a save state").arg(copy.name));
    QByteArray bytes(status->size + 1, Qt::Uninitialized);
    const FileResult<qint64> got = (*file)->readAt(0, bytes.data(), bytes.size());
    if (!got) return Problem(Kind::Unreadable, got.problem().reason);
    if (*got != status->size)
        return Problem(Kind::Unreadable, QStringLiteral("%1 changed while it was read").arg(copy.name));
    bytes.truncate(*got);
    return bytes;
}

}  // namespace duskvale
