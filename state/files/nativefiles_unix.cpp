// SPDX-License-Identifier: GPL-3.0-or-later
// FileAccess on Linux and the other Unix systems, through POSIX calls. Existing files are opened
// without creating or truncating them, and without blocking, so that a FIFO never holds the
// editor up; a new file is only ever made under a fresh name beside the one it is to replace.
// Names go to the system as QFile::encodeName gives their bytes. Access lists and extended
// attributes are copied by libacl and libattr where the build found them, opened at the first
// copy so that starting the editor does not load them; where they are missing, a small loop over
// the attributes copies them on Linux. A private folder holds its descriptor and reaches
// everything in it with the *at calls and O_NOFOLLOW, checking each folder's owner and mode on
// the open descriptor.
#include "state/files/fileaccess.h"
#include "state/files/filelog.h"
#include "state/files/nativefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#if defined(DUSKVALE_HAVE_LIBACL) || defined(DUSKVALE_HAVE_LIBATTR)
#include <attr/error_context.h>
#include <dlfcn.h>
#endif
#ifdef DUSKVALE_HAVE_LIBACL
#include <acl/libacl.h>
#endif
#ifdef DUSKVALE_HAVE_LIBATTR
#include <attr/libattr.h>
#endif

namespace duskvale {
namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
// The failure of step for the system's last error.
FileError::Is IsOf(int error) {
    const bool full = error == ENOSPC
#ifdef EDQUOT
                      || error == EDQUOT
#endif
        ;
    return full ? FileError::Is::NoRoom : FileError::Is::Other;
}
FileError Errno(const char* step) {
    const int error = errno;
    return Failure(step, SystemReason(error), IsOf(error));
}
// The same, the reason after what (a name) and a colon.
FileError ErrnoAt(const char* step, const QString& what) {
    const int error = errno;
    return Failure(step, QStringLiteral("%1: %2").arg(what, SystemReason(error)), IsOf(error));
}

#if defined(DUSKVALE_HAVE_LIBACL) || defined(DUSKVALE_HAVE_LIBATTR)
// A function of a library opened when it is first asked for; null where the system lacks it.
template <typename Function>
Function* Opened(const char* library, const char* name) {
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<Function*>(::dlsym(handle, name)) : nullptr;
}
#endif

// One piece of a read or a write, called again while a signal interrupts it: its length, or
// the failure of step.
template <class Call>
FileResult<qint64> Retried(const char* step, Call call) {
    ssize_t chunk;
    do {
        chunk = call();
    } while (chunk < 0 && errno == EINTR);
    if (chunk < 0) return Errno(step);
    return qint64(chunk);
}

// A file system that cannot sync a folder says so in one of these ways.
bool CannotSync(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// A load asks for the status of a name and then opens it: the name is encoded once for both.
const QByteArray& Encoded(const QString& path) {
    thread_local QString lastPath;
    thread_local QByteArray lastEncoded;
    if (path != lastPath) {
        lastPath = path;
        lastEncoded = QFile::encodeName(path);
    }
    return lastEncoded;
}

using NativeStat = struct stat;
int StatPath(const QString& path, NativeStat& st) { return ::stat(Encoded(path).constData(), &st); }
int StatFd(int fd, NativeStat& st) { return ::fstat(fd, &st); }
qint64 ModifiedNs(const NativeStat& st) {
#ifdef __APPLE__
    return qint64(st.st_mtimespec.tv_sec) * 1'000'000'000 + st.st_mtimespec.tv_nsec;
#else
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
#endif
}
bool IsRegular(const NativeStat& st) { return S_ISREG(st.st_mode); }
bool IsDirectory(const NativeStat& st) { return S_ISDIR(st.st_mode); }

FileStatus ToStatus(const NativeStat& st) {
    FileStatus status;
    status.regular = IsRegular(st);
    status.directory = IsDirectory(st);
    status.size = qint64(st.st_size);
    status.device = quint64(st.st_dev);
    status.inode = quint64(st.st_ino);
    status.modifiedNs = ModifiedNs(st);
    status.links = quint64(st.st_nlink);
    status.permissions = quint32(st.st_mode & 07777);
    status.owner = quint64(st.st_uid);
    status.group = quint64(st.st_gid);
    return status;
}

class NativeFile final : public OpenFile {
public:
    explicit NativeFile(int fd) : fd_(fd) {}
    ~NativeFile() override {
        if (fd_ < 0) return;
        if (const FileDone closed = close(); !closed)
            qCDebug(lcFiles) << "A file left open does not close:" << closed.problem();
    }

    FileResult<FileStatus> status() override {
        NativeStat st{};
        if (StatFd(fd_, st) != 0) return Errno("fstat");
        FileStatus out = ToStatus(st);
#ifdef __linux__
        out.acl = ::fgetxattr(fd_, kAccessAcl, nullptr, 0) > 0;
#endif
        return out;
    }

    FileResult<qint64> readAt(qint64 offset, char* data, qint64 size) override {
        return InPieces(size, [&](qint64 done) {
            return Retried("pread", [&] {
                return ::pread(fd_, data + done, size_t(size - done), off_t(offset + done));
            });
        });
    }

    FileDone writeAt(qint64 offset, const char* data, qint64 size) override {
        const FileResult<qint64> put = InPieces(size, [&](qint64 done) {
            return Retried("pwrite", [&] {
                return ::pwrite(fd_, data + done, size_t(size - done), off_t(offset + done));
            });
        });
        if (!put) return put.problem();
        if (*put < size) return Failure("pwrite", SystemReason(EIO));
        return Done{};
    }

    FileDone sync() override {
        if (::fsync(fd_) != 0) return Errno("fsync");
        return Done{};
    }

    FileDone close() override {
        const int fd = fd_;
        fd_ = -1;
        // After a failed close the descriptor is gone all the same; it is never closed twice.
        if (::close(fd) != 0) return Errno("close");
        return Done{};
    }

    FileDone setPermissions(quint32 permissions) override {
        if (::fchmod(fd_, mode_t(permissions)) != 0) return Errno("fchmod");
        return Done{};
    }

    FileDone setOwner(quint64 owner, quint64 group) override {
        if (::fchown(fd_, uid_t(owner), gid_t(group)) != 0) return Errno("fchown");
        return Done{};
    }

    FileDone copyPermissionsFrom(OpenFile& from) override {
        const FileResult<FileStatus> source = from.status();
        if (!source) return source.problem();
#ifdef DUSKVALE_HAVE_LIBACL
        static const auto copy =
            Opened<decltype(::perm_copy_fd)>(DUSKVALE_LIBACL_NAME, "perm_copy_fd");
        if (copy) {
            Collected collected;
            if (copy(nullptr, from.handle(), nullptr, fd_, &collected) == 0) return Done{};
            return collected.failure("perm_copy_fd", Unsupported(collected.error));
        }
#endif
        if (::fchmod(fd_, mode_t(source->permissions)) != 0) return PermissionsFailure("fchmod");
#ifdef __linux__
        if (source->acl && !CopyAttribute(from.handle(), fd_, kAccessAcl))
            return PermissionsFailure("fsetxattr");
#endif
        return Done{};
    }

    FileDone copyAttributesFrom(OpenFile& from) override {
#if defined(DUSKVALE_HAVE_LIBATTR)
        static const auto copy =
            Opened<decltype(::attr_copy_fd)>(DUSKVALE_LIBATTR_NAME, "attr_copy_fd");
        if (copy) {
            Collected collected;
            if (copy(nullptr, from.handle(), nullptr, fd_, nullptr, &collected) == 0)
                return Done{};
            return collected.failure("attr_copy_fd", false);
        }
#endif
#if defined(__linux__)
        const ssize_t size = ::flistxattr(from.handle(), nullptr, 0);
        if (size < 0 && (errno == ENOTSUP || errno == ENOSYS)) return Done{};
        if (size < 0) return Errno("flistxattr");
        std::vector<char> names(size_t(size) + 1, '\0');
        const ssize_t got = ::flistxattr(from.handle(), names.data(), names.size() - 1);
        if (got < 0) return Errno("flistxattr");
        QStringList failed;
        for (const char* name = names.data(); name < names.data() + got;
             name += std::strlen(name) + 1) {
            // The access lists are the permissions' part; the kernel alone writes security.evm.
            if (std::strncmp(name, "system.posix_acl_", 17) == 0 ||
                std::strcmp(name, "security.evm") == 0)
                continue;
            if (!CopyAttribute(from.handle(), fd_, name))
                failed << QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(name),
                                                       SystemReason(errno));
        }
        if (failed.isEmpty()) return Done{};
        return Failure("fsetxattr", failed.join(QStringLiteral("; ")));
#else
        Q_UNUSED(from);
        return Done{};
#endif
    }

    int handle() const override { return fd_; }

private:
#ifdef __linux__
    static constexpr const char* kAccessAcl = "system.posix_acl_access";

    static bool CopyAttribute(int from, int to, const char* name) {
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0) return false;
        std::vector<char> value(size_t(size) + 1);
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        return got >= 0 && ::fsetxattr(to, name, value.data(), size_t(got), 0) == 0;
    }
#endif
    // A file system that keeps no permissions of its own says so in one of these ways.
    static bool Unsupported(int error) {
        return error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM;
    }
    static FileError PermissionsFailure(const char* step) {
        const int error = errno;
        return Failure(step, SystemReason(error),
                       Unsupported(error) ? FileError::Is::Unsupported : FileError::Is::Other);
    }
#if defined(DUSKVALE_HAVE_LIBACL) || defined(DUSKVALE_HAVE_LIBATTR)
    // What libacl and libattr report, as sentences with the system's reason.
    struct Collected : error_context {
        QStringList messages;
        int error = 0;
        Collected() : error_context{&Collected::add, nullptr, nullptr} {}
        static void add(error_context* context, const char* format, ...) {
            auto* self = static_cast<Collected*>(context);
            self->error = errno;
            char text[512];
            va_list args;
            va_start(args, format);
            std::vsnprintf(text, sizeof text, format, args);
            va_end(args);
            self->messages << QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(text),
                                                           SystemReason(self->error));
        }
        FileError failure(const char* step, bool unsupported) const {
            return Failure(step, messages.join(QStringLiteral("; ")),
                           unsupported ? FileError::Is::Unsupported : FileError::Is::Other);
        }
    };
#endif

    int fd_;
};

// A folder of the user's, held open; every name in it is reached through the descriptor.
class NativeFolder final : public PrivateFolder {
public:
    // Takes fd when it is a folder of the user's that others cannot write; else closes it.
    static OpenedFolder Checked(int fd, const QString& path) {
        NativeStat st{};
        FileError error = Failure("fstat", {});
        if (::fstat(fd, &st) != 0) {
            error = ErrnoAt("fstat", path);
        } else if (!S_ISDIR(st.st_mode)) {
            error.reason = QStringLiteral("%1 is not a folder").arg(path);
        } else if (st.st_uid != ::geteuid()) {
            error.reason = QStringLiteral("%1 belongs to another user (%2)").arg(path).arg(st.st_uid);
        } else if ((st.st_mode & 0022) != 0) {
            error.reason = QStringLiteral("%1 can be written by other users (mode %2)")
                               .arg(path)
                               .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        } else if ((st.st_mode & 0077) == 0 || ::fchmod(fd, 0700) == 0) {
            // One that others may read, as earlier versions made them, is closed to them first.
            return Unchecked(fd, path);
        } else {
            error = ErrnoAt("fchmod", path);
        }
        ::close(fd);
        return error;
    }
    static std::unique_ptr<PrivateFolder> Unchecked(int fd, const QString& path) {
        return std::unique_ptr<PrivateFolder>(new NativeFolder(fd, path));
    }
    ~NativeFolder() override { ::close(fd_); }

    OpenedFolder folder(const QString& name) override {
        const QByteArray encoded = QFile::encodeName(name);
        const QString path = path_ + u'/' + name;
        if (::mkdirat(fd_, encoded.constData(), 0700) != 0 && errno != EEXIST)
            return ErrnoAt("mkdirat", path);
        const int fd = ::openat(fd_, encoded.constData(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            return Failure("openat", errno == ELOOP || errno == ENOTDIR
                                         ? QStringLiteral("%1 is a link or not a folder").arg(path)
                                         : QStringLiteral("%1: %2").arg(path, SystemReason(errno)));
        }
        return Checked(fd, path);
    }

    FileResult<QStringList> names() override {
        QStringList out;
        if (!ForEachName(fd_, [&](const char* name) { out << QFile::decodeName(name); }))
            return ErrnoAt("readdir", path_);
        return out;
    }

    OpenedFile open(const QString& name) override {
        const int fd = ::openat(fd_, QFile::encodeName(name).constData(),
                                O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        const QString path = path_ + u'/' + name;
        if (fd < 0) {
            return Failure("openat", errno == ELOOP
                                         ? QStringLiteral("%1 is a link").arg(path)
                                         : QStringLiteral("%1: %2").arg(path, SystemReason(errno)));
        }
        NativeStat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(fd);
            return Failure("fstat", QStringLiteral("%1 is not a file of the user's").arg(path));
        }
        return OpenedFile(std::make_unique<NativeFile>(fd));
    }

    OpenedFile create(const QString& name) override {
        int fd;
        do {
            fd = ::openat(fd_, QFile::encodeName(name).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return ErrnoAt("openat", path_ + u'/' + name);
        }
        return OpenedFile(std::make_unique<NativeFile>(fd));
    }

    FileDone rename(const QString& from, const QString& to) override {
        if (::renameat(fd_, QFile::encodeName(from).constData(), fd_,
                       QFile::encodeName(to).constData()) == 0)
            return Done{};
        return ErrnoAt("renameat", path_ + u'/' + to);
    }

    FileDone remove(const QString& name) override {
        const QByteArray encoded = QFile::encodeName(name);
        NativeStat st{};
        if (::fstatat(fd_, encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Errno("fstatat");
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            return Failure("fstatat",
                           QStringLiteral("%1 is not a file of the user's").arg(path_ + u'/' + name));
        }
        if (::unlinkat(fd_, encoded.constData(), 0) == 0) return Done{};
        return Errno("unlinkat");
    }

    FileDone sync() override {
        if (::fsync(fd_) == 0 || CannotSync(errno)) return Done{};
        return Errno("fsync");
    }

    QString path() const override { return path_; }

    // Calls take with each name in the folder fd but . and .., as the folder gives them; false
    // when it cannot be read.
    template <typename Take>
    static bool ForEachName(int fd, Take take) {
        const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (copy < 0) return false;
        DIR* dir = ::fdopendir(copy);
        if (!dir) {
            ::close(copy);
            return false;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            take(name);
        }
        ::closedir(dir);
        return true;
    }

private:
    NativeFolder(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    QString path_;
};

class Native final : public FileAccess {
public:
    FileResult<FileStatus> statusOf(const QString& path) override {
        NativeStat st{};
        if (StatPath(path, st) != 0) return Errno("stat");
        return ToStatus(st);
    }

    FileResult<FileStatus> linkStatusOf(const QString& path) override {
        NativeStat st{};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return Errno("lstat");
        FileStatus out = ToStatus(st);
        out.link = S_ISLNK(st.st_mode);
        return out;
    }

    FileResult<QString> resolve(const QString& path) override {
        char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
        if (!resolved) return Errno("realpath");
        QString target = QFile::decodeName(resolved);
        std::free(resolved);
        return target;
    }

    FileResult<QStringList> namesIn(const QString& folder, QByteArrayView prefix,
                                    QByteArrayView suffix) override {
        QStringList out;
        // Only the names that match are turned into text: a folder of many other files costs
        // no more than reading its entries.
        const int fd = ::open(QFile::encodeName(folder).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return Errno("open");
        const bool read = NativeFolder::ForEachName(fd, [&](const char* name) {
            const QByteArrayView view(name);
            if (view.startsWith(prefix) && view.endsWith(suffix)) out << QFile::decodeName(name);
        });
        const FileError unread = Errno("readdir");
        ::close(fd);
        if (!read) return unread;
        return out;
    }

    quint64 userId() override {
        return quint64(::geteuid());
    }

    OpenedFile open(const QString& path, Mode mode) override {
        // For writing, the name is the one resolve gave: a link there now was put in since.
        const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                          (mode == Mode::Read ? O_RDONLY : O_RDWR | O_NOFOLLOW);
        int fd;
        do {
            fd = ::open(Encoded(path).constData(), flags);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return Failure("open", mode == Mode::ReadWrite && errno == ELOOP
                                       ? QStringLiteral("It is a symbolic link now, not a file.")
                                       : SystemReason(errno));
        }
        return RegularForWriting(std::make_unique<NativeFile>(fd), mode);
    }

    FileResult<NewFile> createBeside(const QString& path) override {
        return MakeBeside(path, [](const QString& candidate) {
            int fd;
            do {
                fd = ::open(QFile::encodeName(candidate).constData(),
                            O_CLOEXEC | O_NOCTTY | O_RDWR | O_CREAT | O_EXCL, 0600);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0) {
                const int failed = errno;
                return OpenedFile(Failure("open", SystemReason(failed),
                                          failed == EEXIST ? FileError::Is::Exists
                                                           : IsOf(failed)));
            }
            return OpenedFile(std::make_unique<NativeFile>(fd));
        });
    }

    FileDone replace(const QString& from, const QString& to) override {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
            return Done{};
        const int failed = errno;
        // EPERM also comes of a folder's sticky bit; moving the file aside is then refused
        // in the same way, and nothing has changed.
        return Failure("rename", SystemReason(failed),
                       failed == EEXIST || failed == EPERM ? FileError::Is::RefusedOver
                                                           : IsOf(failed));
    }

    FileDone remove(const QString& path) override {
        if (::unlink(QFile::encodeName(path).constData()) != 0) return Errno("unlink");
        return Done{};
    }

    void pause(int ms) override { QThread::msleep(ulong(ms)); }

    FileDone syncFolder(const QString& path) override {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        const int fd = ::open(folder.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
        if (fd < 0) return Errno("open");
        // A file system that cannot sync a folder (FAT through FUSE, some shares) says so;
        // its rename is as done as it can be.
        const bool synced = ::fsync(fd) == 0 || CannotSync(errno);
        const FileError unsynced = Errno("fsync");
        ::close(fd);
        if (!synced) return unsynced;
        return Done{};
    }

    OpenedFolder privateFolder(const QString& base, const QStringList& parts) override {
        if (!QDir::isAbsolutePath(base))
            return Failure("open", QStringLiteral("%1 is not an absolute folder name").arg(base));
        // The missing folders of base are made as XDG asks of a data folder: for the user alone.
        QByteArray made;
        const QByteArray encoded = QFile::encodeName(QDir::cleanPath(base));
        for (const QByteArray& part : encoded.split('/')) {
            if (part.isEmpty()) continue;
            made += '/' + part;
            if (::mkdir(made.constData(), 0700) != 0 && errno != EEXIST) {
                return ErrnoAt("mkdir", QFile::decodeName(made));
            }
        }
        const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return ErrnoAt("open", base);
        // Base is the user's choice and may be shared: only the folders below it are checked.
        std::unique_ptr<PrivateFolder> folder = NativeFolder::Unchecked(fd, base);
        for (const QString& part : parts) {
            OpenedFolder below = folder->folder(part);
            if (!below) return below;
            folder = std::move(*below);
        }
        return OpenedFolder(std::move(folder));
    }
};

}  // namespace

FileAccess& NativeFiles() {
    static Native files;
    return files;
}

}  // namespace duskvale
