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

#if defined(DUSKVALE_HAVE_LIBACL) || defined(DUSKVALE_HAVE_LIBATTR)
// A function of a library opened when it is first asked for; null where the system lacks it.
template <typename Function>
Function* Opened(const char* library, const char* name) {
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<Function*>(::dlsym(handle, name)) : nullptr;
}
#endif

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
        if (fd_ >= 0) close();
    }

    bool status(FileStatus& out) override {
        NativeStat st{};
        if (StatFd(fd_, st) != 0) return fail();
        out = ToStatus(st);
#ifdef __linux__
        out.acl = ::fgetxattr(fd_, kAccessAcl, nullptr, 0) > 0;
#endif
        return true;
    }

    qint64 readAt(qint64 offset, char* data, qint64 size) override {
        qint64 done = 0;
        while (done < size) {
            const ssize_t chunk =
                ::pread(fd_, data + done, size_t(size - done), off_t(offset + done));
            if (chunk < 0) {
                if (errno == EINTR) continue;
                {
                    fail();
                    return -1;
                }
            }
            if (chunk == 0) break;
            done += chunk;
        }
        return done;
    }

    bool writeAt(qint64 offset, const char* data, qint64 size) override {
        qint64 done = 0;
        while (done < size) {
            const ssize_t chunk =
                ::pwrite(fd_, data + done, size_t(size - done), off_t(offset + done));
            if (chunk < 0) {
                if (errno == EINTR) continue;
                return fail();
            }
            if (chunk == 0) {
                errno = EIO;
                return fail();
            }
            done += chunk;
        }
        return true;
    }

    bool sync() override {
        if (::fsync(fd_) != 0) return fail();
        return true;
    }

    bool close() override {
        const int fd = fd_;
        fd_ = -1;
        // After a failed close the descriptor is gone all the same; it is never closed twice.
        if (::close(fd) != 0) return fail();
        return true;
    }

    bool setPermissions(quint32 permissions) override {
        if (::fchmod(fd_, mode_t(permissions)) != 0) return fail();
        return true;
    }

    bool setOwner(quint64 owner, quint64 group) override {
        if (::fchown(fd_, uid_t(owner), gid_t(group)) != 0) return fail();
        return true;
    }

    bool copyPermissionsFrom(OpenFile& from, bool& permissionsUnsupported) override {
        permissionsUnsupported = false;
        FileStatus source;
        if (!from.status(source)) {
            error_ = from.errorString();
            return false;
        }
#ifdef DUSKVALE_HAVE_LIBACL
        static const auto copy =
            Opened<decltype(::perm_copy_fd)>(DUSKVALE_LIBACL_NAME, "perm_copy_fd");
        if (copy) {
            Collected collected;
            if (copy(nullptr, from.handle(), nullptr, fd_, &collected) == 0) return true;
            permissionsUnsupported = Unsupported(collected.error);
            error_ = collected.messages.join(QStringLiteral("; "));
            return false;
        }
#endif
        if (::fchmod(fd_, mode_t(source.permissions)) != 0) {
            permissionsUnsupported = Unsupported(errno);
            return fail();
        }
#ifdef __linux__
        if (source.acl && !CopyAttribute(from.handle(), fd_, kAccessAcl)) {
            permissionsUnsupported = Unsupported(errno);
            return fail();
        }
#endif
        return true;
    }

    bool copyAttributesFrom(OpenFile& from) override {
#if defined(DUSKVALE_HAVE_LIBATTR)
        static const auto copy =
            Opened<decltype(::attr_copy_fd)>(DUSKVALE_LIBATTR_NAME, "attr_copy_fd");
        if (copy) {
            Collected collected;
            if (copy(nullptr, from.handle(), nullptr, fd_, nullptr, &collected) == 0) return true;
            error_ = collected.messages.join(QStringLiteral("; "));
            return false;
        }
#endif
#if defined(__linux__)
        const ssize_t size = ::flistxattr(from.handle(), nullptr, 0);
        if (size < 0) return errno == ENOTSUP || errno == ENOSYS || fail();
        std::vector<char> names(size_t(size) + 1, '\0');
        const ssize_t got = ::flistxattr(from.handle(), names.data(), names.size() - 1);
        if (got < 0) return fail();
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
        if (failed.isEmpty()) return true;
        error_ = failed.join(QStringLiteral("; "));
        return false;
#else
        Q_UNUSED(from);
        return true;
#endif
    }

    int handle() const override { return fd_; }

    QString errorString() const override { return error_; }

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
    };
#endif

    bool fail() {
        error_ = SystemReason(errno);
        return false;
    }

    int fd_;
    QString error_;
};

// A folder of the user's, held open; every name in it is reached through the descriptor.
class NativeFolder final : public PrivateFolder {
public:
    // Takes fd when it is a folder of the user's that others cannot write; else closes it.
    static std::unique_ptr<PrivateFolder> Checked(int fd, const QString& path, QString& error) {
        NativeStat st{};
        if (::fstat(fd, &st) != 0) {
            error = QStringLiteral("%1: %2").arg(path, SystemReason(errno));
        } else if (!S_ISDIR(st.st_mode)) {
            error = QStringLiteral("%1 is not a folder").arg(path);
        } else if (st.st_uid != ::geteuid()) {
            error = QStringLiteral("%1 belongs to another user (%2)").arg(path).arg(st.st_uid);
        } else if ((st.st_mode & 0022) != 0) {
            error = QStringLiteral("%1 can be written by other users (mode %2)")
                        .arg(path)
                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        } else if ((st.st_mode & 0077) == 0 || ::fchmod(fd, 0700) == 0) {
            // One that others may read, as earlier versions made them, is closed to them first.
            return Unchecked(fd, path);
        } else {
            error = QStringLiteral("%1: %2").arg(path, SystemReason(errno));
        }
        ::close(fd);
        return nullptr;
    }
    static std::unique_ptr<PrivateFolder> Unchecked(int fd, const QString& path) {
        return std::unique_ptr<PrivateFolder>(new NativeFolder(fd, path));
    }
    ~NativeFolder() override { ::close(fd_); }

    std::unique_ptr<PrivateFolder> folder(const QString& name, QString& error) override {
        const QByteArray encoded = QFile::encodeName(name);
        const QString path = path_ + u'/' + name;
        if (::mkdirat(fd_, encoded.constData(), 0700) != 0 && errno != EEXIST) {
            error = QStringLiteral("%1: %2").arg(path, SystemReason(errno));
            return nullptr;
        }
        const int fd = ::openat(fd_, encoded.constData(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = errno == ELOOP || errno == ENOTDIR
                        ? QStringLiteral("%1 is a link or not a folder").arg(path)
                        : QStringLiteral("%1: %2").arg(path, SystemReason(errno));
            return nullptr;
        }
        return Checked(fd, path, error);
    }

    QStringList names() override {
        QStringList out;
        ForEachName(fd_, [&](const char* name) { out << QFile::decodeName(name); });
        return out;
    }

    std::unique_ptr<OpenFile> open(const QString& name, QString& error) override {
        const int fd = ::openat(fd_, QFile::encodeName(name).constData(),
                                O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        const QString path = path_ + u'/' + name;
        if (fd < 0) {
            error = errno == ELOOP ? QStringLiteral("%1 is a link").arg(path)
                                   : QStringLiteral("%1: %2").arg(path, SystemReason(errno));
            return nullptr;
        }
        NativeStat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            error = QStringLiteral("%1 is not a file of the user's").arg(path);
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<NativeFile>(fd);
    }

    std::unique_ptr<OpenFile> create(const QString& name, QString& error) override {
        int fd;
        do {
            fd = ::openat(fd_, QFile::encodeName(name).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            error = QStringLiteral("%1: %2").arg(path_ + u'/' + name, SystemReason(errno));
            return nullptr;
        }
        return std::make_unique<NativeFile>(fd);
    }

    bool rename(const QString& from, const QString& to, QString& error) override {
        if (::renameat(fd_, QFile::encodeName(from).constData(), fd_,
                       QFile::encodeName(to).constData()) == 0)
            return true;
        error = QStringLiteral("%1: %2").arg(path_ + u'/' + to, SystemReason(errno));
        return false;
    }

    bool remove(const QString& name, QString& error) override {
        const QByteArray encoded = QFile::encodeName(name);
        NativeStat st{};
        if (::fstatat(fd_, encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            error = SystemReason(errno);
            return false;
        }
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            error = QStringLiteral("%1 is not a file of the user's").arg(path_ + u'/' + name);
            return false;
        }
        if (::unlinkat(fd_, encoded.constData(), 0) == 0) return true;
        error = SystemReason(errno);
        return false;
    }

    bool sync(QString& error) override {
        if (::fsync(fd_) == 0 || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ||
            errno == EOPNOTSUPP)
            return true;
        error = SystemReason(errno);
        return false;
    }

    QString path() const override { return path_; }

    // Calls take with each name in the folder fd but . and .., as the folder gives them.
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
    bool statusOf(const QString& path, FileStatus& out, QString& error) override {
        NativeStat st{};
        if (StatPath(path, st) != 0) {
            error = SystemReason(errno);
            return false;
        }
        out = ToStatus(st);
        return true;
    }

    bool linkStatusOf(const QString& path, FileStatus& out, QString& error) override {
        NativeStat st{};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            error = SystemReason(errno);
            return false;
        }
        out = ToStatus(st);
        out.link = S_ISLNK(st.st_mode);
        return true;
    }

    bool resolve(const QString& path, QString& target, QString& error) override {
        char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
        if (!resolved) {
            error = SystemReason(errno);
            return false;
        }
        target = QFile::decodeName(resolved);
        std::free(resolved);
        return true;
    }

    QStringList namesIn(const QString& folder, QByteArrayView prefix,
                        QByteArrayView suffix) override {
        QStringList out;
        // Only the names that match are turned into text: a folder of many other files costs
        // no more than reading its entries.
        const int fd = ::open(QFile::encodeName(folder).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return out;
        NativeFolder::ForEachName(fd, [&](const char* name) {
            const QByteArrayView view(name);
            if (view.startsWith(prefix) && view.endsWith(suffix)) out << QFile::decodeName(name);
        });
        ::close(fd);
        return out;
    }

    quint64 userId() override {
        return quint64(::geteuid());
    }

    std::unique_ptr<OpenFile> open(const QString& path, Mode mode, QString& error) override {
        // For writing, the name is the one resolve gave: a link there now was put in since.
        const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                          (mode == Mode::Read ? O_RDONLY : O_RDWR | O_NOFOLLOW);
        int fd;
        do {
            fd = ::open(Encoded(path).constData(), flags);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            error = mode == Mode::ReadWrite && errno == ELOOP
                        ? QStringLiteral("It is a symbolic link now, not a file.")
                        : SystemReason(errno);
            return nullptr;
        }
        auto file = std::make_unique<NativeFile>(fd);
        FileStatus status;
        if (mode == Mode::ReadWrite && (!file->status(status) || !status.regular)) {
            error = QStringLiteral("It is not a regular file.");
            return nullptr;
        }
        return file;
    }

    std::unique_ptr<OpenFile> createBeside(const QString& path, QString& tempPath,
                                           QString& error) override {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = BesideName(path);
            int fd;
            do {
                fd = ::open(QFile::encodeName(candidate).constData(),
                            O_CLOEXEC | O_NOCTTY | O_RDWR | O_CREAT | O_EXCL, 0600);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) {
                error = SystemReason(errno);
                return nullptr;
            }
            tempPath = candidate;
            return std::make_unique<NativeFile>(fd);
        }
        error = SystemReason(EEXIST);
        return nullptr;
    }

    bool replace(const QString& from, const QString& to, QString& error,
                 bool& refusedOver) override {
        refusedOver = false;
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            const int failed = errno;
            error = SystemReason(failed);
            // EPERM also comes of a folder's sticky bit; moving the file aside is then refused
            // in the same way, and nothing has changed.
            refusedOver = failed == EEXIST || failed == EPERM;
            return false;
        }
        return true;
    }

    bool remove(const QString& path, QString& error) override {
        if (::unlink(QFile::encodeName(path).constData()) != 0) {
            error = SystemReason(errno);
            return false;
        }
        return true;
    }

    void pause(int ms) override { QThread::msleep(ulong(ms)); }

    bool syncFolder(const QString& path, QString& error) override {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        const int fd = ::open(folder.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
        if (fd < 0) {
            error = SystemReason(errno);
            return false;
        }
        // A file system that cannot sync a folder (FAT through FUSE, some shares) says so;
        // its rename is as done as it can be.
        const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS ||
                            errno == ENOTSUP || errno == EOPNOTSUPP;
        if (!synced) error = SystemReason(errno);
        ::close(fd);
        if (!synced) return false;
        return true;
    }

    std::unique_ptr<PrivateFolder> privateFolder(const QString& base, const QStringList& parts,
                                                 QString& error) override {
        if (!QDir::isAbsolutePath(base)) {
            error = QStringLiteral("%1 is not an absolute folder name").arg(base);
            return nullptr;
        }
        // The missing folders of base are made as XDG asks of a data folder: for the user alone.
        QByteArray made;
        const QByteArray encoded = QFile::encodeName(QDir::cleanPath(base));
        for (const QByteArray& part : encoded.split('/')) {
            if (part.isEmpty()) continue;
            made += '/' + part;
            if (::mkdir(made.constData(), 0700) != 0 && errno != EEXIST) {
                error = QStringLiteral("%1: %2").arg(QFile::decodeName(made), SystemReason(errno));
                return nullptr;
            }
        }
        const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = QStringLiteral("%1: %2").arg(base, SystemReason(errno));
            return nullptr;
        }
        // Base is the user's choice and may be shared: only the folders below it are checked.
        std::unique_ptr<PrivateFolder> folder = NativeFolder::Unchecked(fd, base);
        for (const QString& part : parts) {
            folder = folder->folder(part, error);
            if (!folder) return nullptr;
        }
        return folder;
    }
};

}  // namespace

FileAccess& NativeFiles() {
    static Native files;
    return files;
}

}  // namespace duskvale
