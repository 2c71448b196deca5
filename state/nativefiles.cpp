// FileAccess on the operating system: POSIX calls on Linux and the other Unix systems, the C
// runtime's counterparts on Windows. Files are opened without creating or truncating them, and
// without blocking, so that a FIFO never holds the editor up.
#include "fileaccess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace duskvale {
namespace {

// Each operation here makes a system call and reports failure through its return value, with the
// system's reason as text beside it. Native looks at a path or opens it, and a successful open
// hands the descriptor to a NativeFile, which owns it from then on. Reads and writes name their
// offset and loop until the whole range is done. Status by path and status by descriptor go
// through the same conversion, so a caller can compare the two.
QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

#ifndef _WIN32
// A load asks for the status of a name and then opens it: the name is encoded once for both.
const QByteArray& Encoded(const QString& path) {
    // Each thread has its own pair, so no lock is needed. The returned reference holds good only
    // until the same thread asks for a different path.
    thread_local QString lastPath;
    thread_local QByteArray lastEncoded;
    if (path != lastPath) {
        lastPath = path;
        lastEncoded = QFile::encodeName(path);
    }
    return lastEncoded;
}
#endif

#ifdef _WIN32
using NativeStat = struct _stat64;
int StatPath(const QString& path, NativeStat& st) {
    return _wstat64(reinterpret_cast<const wchar_t*>(path.utf16()), &st);
}
int StatFd(int fd, NativeStat& st) { return _fstat64(fd, &st); }
// Whole seconds scaled to nanoseconds: two changes within one second give the same value here.
qint64 ModifiedNs(const NativeStat& st) { return qint64(st.st_mtime) * 1'000'000'000; }
bool IsRegular(const NativeStat& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
bool IsDirectory(const NativeStat& st) { return (st.st_mode & _S_IFMT) == _S_IFDIR; }
#else
using NativeStat = struct stat;
// stat follows symbolic links, so the result describes the file a link leads to.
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
#endif

FileStatus ToStatus(const NativeStat& st) {
    FileStatus status;
    status.regular = IsRegular(st);
    status.directory = IsDirectory(st);
    status.size = qint64(st.st_size);
    status.device = quint64(st.st_dev);
    status.inode = quint64(st.st_ino);
    status.modifiedNs = ModifiedNs(st);
    return status;
}

class NativeFile final : public OpenFile {
public:
    explicit NativeFile(int fd) : fd_(fd) {}
    // Closes only what close() has not already given up. A failure here reaches nobody, so a
    // caller that must know of it calls close() first.
    ~NativeFile() override {
        if (fd_ >= 0) close();
    }

    bool status(FileStatus& out) override {
        NativeStat st{};
        if (StatFd(fd_, st) != 0) return fail();
        out = ToStatus(st);
        return true;
    }

    // Returns fewer bytes than asked only at the end of the file: 10 bytes wanted at offset 4 of
    // an 8-byte file give 4. An error gives -1, even after some chunks arrived.
    qint64 readAt(qint64 offset, char* data, qint64 size) override {
        qint64 done = 0;
        while (done < size) {
#ifdef _WIN32
            if (_lseeki64(fd_, offset + done, SEEK_SET) < 0) {
                fail();
                return -1;
            }
            // _read returns an int, so a chunk is capped at 1 GiB to keep its count positive; the
            // loop fetches the rest.
            const int chunk =
                _read(fd_, data + done, unsigned(std::min<qint64>(size - done, 1 << 30)));
#else
            const ssize_t chunk =
                ::pread(fd_, data + done, size_t(size - done), off_t(offset + done));
#endif
            if (chunk < 0) {
                // A signal interrupted the call before it moved any bytes, so the same offset is
                // tried again.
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

    // True means every byte was accepted. After a failure, chunks already written stay in the
    // file.
    bool writeAt(qint64 offset, const char* data, qint64 size) override {
        qint64 done = 0;
        while (done < size) {
#ifdef _WIN32
            if (_lseeki64(fd_, offset + done, SEEK_SET) < 0) return fail();
            const int chunk = _write(fd_, data + done, unsigned(size - done));
#else
            const ssize_t chunk =
                ::pwrite(fd_, data + done, size_t(size - done), off_t(offset + done));
#endif
            if (chunk < 0) {
                if (errno == EINTR) continue;
                return fail();
            }
            // A write of zero bytes sets no errno, so EIO gives fail() a reason, and stopping
            // keeps the loop from spinning.
            if (chunk == 0) {
                errno = EIO;
                return fail();
            }
            done += chunk;
        }
        return true;
    }

    bool sync() override {
#ifdef _WIN32
        if (_commit(fd_) != 0) return fail();
#else
        if (::fsync(fd_) != 0) return fail();
#endif
        return true;
    }

    bool close() override {
        const int fd = fd_;
        fd_ = -1;
#ifdef _WIN32
        if (_close(fd) != 0) return fail();
#else
        // After a failed close the descriptor is gone all the same; it is never closed twice.
        if (::close(fd) != 0) return fail();
#endif
        return true;
    }

    QString errorString() const override { return error_; }

private:
    // Must directly follow the failed call, before anything else can overwrite errno.
    bool fail() {
        error_ = SystemReason(errno);
        return false;
    }

    int fd_;
    QString error_;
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

    std::unique_ptr<OpenFile> open(const QString& path, Mode mode, QString& error) override {
#ifdef _WIN32
        int fd = -1;
        // Without _O_BINARY the runtime would translate line endings and corrupt binary data.
        const int flags = _O_BINARY | _O_NOINHERIT | (mode == Mode::Read ? _O_RDONLY : _O_RDWR);
        // The error code is the return value itself, so errno is not consulted.
        const errno_t failed = _wsopen_s(&fd, reinterpret_cast<const wchar_t*>(path.utf16()), flags,
                                         _SH_DENYNO, _S_IREAD | _S_IWRITE);
        if (failed != 0) {
            error = SystemReason(failed);
            return nullptr;
        }
#else
        // O_CLOEXEC keeps the descriptor out of programs started later; O_NOCTTY stops a terminal
        // device from becoming the controlling terminal.
        const int flags =
            O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (mode == Mode::Read ? O_RDONLY : O_RDWR);
        int fd;
        do {
            fd = ::open(Encoded(path).constData(), flags);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            error = SystemReason(errno);
            return nullptr;
        }
#endif
        return std::make_unique<NativeFile>(fd);
    }
};

}  // namespace

FileAccess& NativeFiles() {
    // Made on the first call and shared by all callers; it has no fields of its own.
    static Native files;
    return files;
}

}  // namespace duskvale
