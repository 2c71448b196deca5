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
#include <cerrno>
#include <cstring>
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

// Writes bytes whole under name, through a name of its own until they read back; false with
// the reason, and nothing left under either name.
bool WriteWhole(PrivateFolder& folder, const QString& name, const QByteArray& bytes,
                QString& error) {
    const QString temp = WritingName(name);
    const auto remove = [&](const QString& what) {
        QString why;
        if (!folder.remove(what, why))
            qCDebug(lcFiles) << "A file of the backup store stays:" << folder.path() << what << why;
    };
    if (folder.names().contains(temp)) remove(temp);  // what a run that stopped here left
    const std::unique_ptr<OpenFile> file = folder.create(temp, error);
    if (!file) return false;
    bool done = file->writeAt(0, bytes.constData(), bytes.size()) && file->sync();
    if (!done) {
        error = QStringLiteral("%1/%2: %3").arg(folder.path(), temp, file->errorString());
    } else {
        QByteArray back(bytes.size() + 1, Qt::Uninitialized);
        const qint64 got = file->readAt(0, back.data(), back.size());
        back.truncate(std::max<qint64>(got, 0));
        if (back != bytes) {
            done = false;
            error =
                got < 0
                    ? QStringLiteral("%1/%2: %3").arg(folder.path(), temp, file->errorString())
                    : QStringLiteral("%1/%2 did not read back as written").arg(folder.path(), temp);
        }
    }
    if (!file->close() && done) {
        done = false;
        error = QStringLiteral("%1/%2: %3").arg(folder.path(), temp, file->errorString());
    }
    if (done && folder.rename(temp, name, error)) {
        if (folder.sync(error)) return true;
        remove(name);
        return false;
    }
    remove(temp);
    return false;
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

std::unique_ptr<PrivateFolder> Backups::open(FileAccess& files, const QString& path, QString& error,
                                             Kind* why) const {
    const auto refused = [&](Kind kind) {
        if (why) *why = kind;
        return nullptr;
    };
    if (!unavailable_.isEmpty()) {
        error = unavailable_;
        return refused(Kind::NoBackupStore);
    }
    // The folders below a home are made where missing, never the home itself.
    FileStatus home;
    if (!home_.isEmpty() && !(files.statusOf(home_, home, error) && home.directory)) {
        error = QStringLiteral("there is no folder for backups: the home folder %1 does not exist")
                    .arg(home_);
        return refused(Kind::NoBackupStore);
    }
    std::unique_ptr<PrivateFolder> root = files.privateFolder(base_, parts_, error);
    std::unique_ptr<PrivateFolder> folder =
        root ? root->folder(QFileInfo(folderFor(path)).fileName(), error) : nullptr;
    if (!folder) return refused(Kind::BackupStoreUnusable);
    return folder;
}

bool Backups::keep(FileAccess& files, const QString& path, const QByteArray& bytes, QString& where,
                   QString& error, Kind* kind) const {
    if (parts_.isEmpty() && unavailable_.isEmpty()) return true;
    const std::unique_ptr<PrivateFolder> folder = open(files, path, error, kind);
    if (!folder) return false;
    // A write that failed: for want of room, as the system words it, or otherwise.
    const auto unwritten = [&] {
        if (kind) {
            *kind = error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))
                        ? Kind::DiskFull
                        : Kind::BackupNotWritten;
        }
        return false;
    };

    const QByteArray source = QFile::encodeName(QFileInfo(path).absoluteFilePath()) + '\n';
    {
        QString unread;
        const std::unique_ptr<OpenFile> note = folder->open(kSource, unread);
        if (!note) qCDebug(lcFiles) << "The backup store's note is written anew:" << unread;
        QByteArray now(source.size() + 1, Qt::Uninitialized);
        const qint64 got = note ? note->readAt(0, now.data(), now.size()) : -1;
        now.truncate(std::max<qint64>(got, 0));
        FileStatus status;
        if (now == source && note->status(status) && ToCloseToOthers(status) &&
            !note->setPermissions(status.permissions & 0700))
            qCDebug(lcFiles) << "The backup store's note stays open to others:"
                             << note->errorString();
        if (now != source && !WriteWhole(*folder, kSource, source, error)) return unwritten();
    }

    const QStringList names = folder->names();
    const QDateTime kept = QDateTime::currentDateTimeUtc();
    QString name = CopyName(path, kept, 1);
    for (int n = 2; names.contains(name) || names.contains(WritingName(name));
         ++n)
        name = CopyName(path, kept, n);
    if (!WriteWhole(*folder, name, bytes, error)) return unwritten();
    where = folder->path() + u'/' + name;

    std::vector<Copy> copies = Ordered(folder->names(), path);
    std::erase_if(copies, [&](const Copy& copy) { return copy.name == name; });
    QString why;
    const std::size_t drop = copies.size() + 1 > std::size_t(kKept) ? copies.size() + 1 - kKept : 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const QString& old = copies[i].name;
        if (i < drop) {
            if (!folder->remove(old, why))
                qCDebug(lcFiles) << "An old backup stays:" << folder->path() << old << why;
            continue;
        }
        // Those that earlier versions left readable by others are closed to them.
        FileStatus status;
        const std::unique_ptr<OpenFile> copy = folder->open(old, why);
        if (!copy) {
            qCDebug(lcFiles) << "A backup cannot be opened:" << folder->path() << old << why;
        } else if (copy->status(status) && ToCloseToOthers(status) &&
                   !copy->setPermissions(status.permissions & 0700)) {
            qCDebug(lcFiles) << "A backup stays open to others:" << folder->path() << old
                             << copy->errorString();
        }
    }
    return true;
}

std::vector<Backups::Copy> Backups::copiesOf(FileAccess& files, const QString& path,
                                             QString& error) const {
    if (parts_.isEmpty() && unavailable_.isEmpty()) return {};
    const std::unique_ptr<PrivateFolder> folder = open(files, path, error);
    if (!folder) return {};
    std::vector<Copy> copies = Ordered(folder->names(), path);
    std::reverse(copies.begin(), copies.end());
    return copies;
}

bool Backups::isCopy(FileAccess& files, const QString& path, const FileStatus& status) const {
    if (parts_.isEmpty() && unavailable_.isEmpty()) return false;
    QString why;
    const std::unique_ptr<PrivateFolder> folder = open(files, path, why);
    if (!folder) {
        qCDebug(lcFiles) << "The backup store of" << path << "cannot be read:" << why;
        return false;
    }
    for (const QString& name : folder->names()) {
        FileStatus copy;
        const std::unique_ptr<OpenFile> file = folder->open(name, why);
        if (!file)
            qCDebug(lcFiles) << "A backup cannot be opened:" << folder->path() << name << why;
        if (file && file->status(copy) && copy.device == status.device &&
            copy.inode == status.inode)
            return true;
    }
    return false;
}

bool Backups::read(FileAccess& files, const QString& path, const Copy& copy, QByteArray& bytes,
                   QString& error) const {
    const std::unique_ptr<PrivateFolder> folder = open(files, path, error);
    if (!folder) return false;
    const std::unique_ptr<OpenFile> file = folder->open(copy.name, error);
    if (!file) return false;
    FileStatus status;
    if (!file->status(status)) {
        error = file->errorString();
        return false;
    }
    if (!status.regular || status.size > kMaxStateBytes) {
        error = QStringLiteral("%1 is no copy of a save state").arg(copy.name);
        return false;
    }
    bytes = QByteArray(status.size + 1, Qt::Uninitialized);
    const qint64 got = file->readAt(0, bytes.data(), bytes.size());
    if (got != status.size) {
        error = got < 0 ? file->errorString()
                        : QStringLiteral("%1 changed while it was read").arg(copy.name);
        return false;
    }
    bytes.truncate(got);
    return true;
}

}  // namespace duskvale
