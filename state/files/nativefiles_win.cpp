// SPDX-License-Identifier: GPL-3.0-or-later
// FileAccess on Windows, through Win32. A name goes to the system whole: made absolute, with
// backslashes, under the \\?\ prefix (\\?\UNC\ for a share), so that one past MAX_PATH works; a
// name that Windows forbids (a device's such as CON or COM1, a character such as : or ?, a
// last dot or blank) is refused before anything is asked. Files are opened sharing reading,
// writing and deleting with other programs, so that an emulator may go on using its slot, and a
// file's identity is its volume's serial number and its file index, read from a handle both for
// a name and for an open file. A whole file is replaced by MoveFileExW with write-through; the
// new file gets the old one's access list where that has entries of its own (one only inherited
// from the folder the new file inherits too), and its attributes and creation time. The
// backups' folders go by name: the user's local application data is closed to others by the
// profile's access list.
#include "state/files/fileaccess.h"
#include "state/files/nativefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <string>
#include <utility>

#include <windows.h>
#include <aclapi.h>

namespace duskvale {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

QString WindowsReason(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString reason = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    if (text) LocalFree(text);
    if (reason.isEmpty()) reason = QStringLiteral("Windows error %1").arg(code);
    return reason;
}
QString LastReason() { return WindowsReason(GetLastError()); }

// Why Windows can have no file of this name, or nothing when it can: each part after the drive
// or share is checked.
QString ForbiddenName(const QString& path) {
    QString rest = QDir::fromNativeSeparators(path);
    if (rest.startsWith(QLatin1String("//?/"))) rest = rest.mid(4);
    if (rest.startsWith(QLatin1String("UNC/"))) rest = rest.mid(4);
    if (rest.size() >= 2 && rest[1] == u':' && rest[0].isLetter()) rest = rest.mid(2);
    static const QStringList devices = {
        QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL"),
        QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    for (const QString& part : rest.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) continue;
        for (const QChar c : part) {
            if (c.unicode() < 32 || QStringView(u"<>:\"|?*").contains(c)) {
                return QStringLiteral("The name %1 holds %2, which Windows does not allow in a name.")
                    .arg(part, c.unicode() < 32 ? QStringLiteral("a control character")
                                                : QStringLiteral("\"%1\"").arg(c));
            }
        }
        if (part.endsWith(u'.') || part.endsWith(u' ')) {
            return QStringLiteral("The name %1 ends in a dot or a blank, which Windows drops.")
                .arg(part);
        }
        const QString base = part.section(u'.', 0, 0).trimmed().toUpper();
        const bool numbered = base.size() == 4 &&
                              (base.startsWith(QLatin1String("COM")) ||
                               base.startsWith(QLatin1String("LPT"))) &&
                              (QStringView(u"123456789\u00b9\u00b2\u00b3").contains(base[3]));
        if (numbered || devices.contains(base))
            return QStringLiteral("The name %1 is one that Windows keeps for a device.").arg(part);
    }
    return {};
}

// The name as Win32 takes it whole. A name without a drive (as "/states/slot.zst") is on the
// current folder's drive.
std::wstring Wide(const QString& path) {
    QString full = QDir::fromNativeSeparators(path);
    if (full.startsWith(QLatin1String("//?/"))) return QDir::toNativeSeparators(full).toStdWString();
    const bool drive = full.size() >= 2 && full[1] == u':' && full[0].isLetter();
    if (!drive && !full.startsWith(QLatin1String("//"))) {
        if (!full.startsWith(u'/')) full = QDir::currentPath() + u'/' + full;
        if (!full.startsWith(QLatin1String("//")) && !(full.size() >= 2 && full[1] == u':'))
            full = QDir::currentPath().left(2) + full;
    }
    full = QDir::cleanPath(full);
    if (full.size() == 2) full += u'/';
    const QString native = full.startsWith(QLatin1String("//"))
                               ? QStringLiteral("\\\\?\\UNC\\") +
                                     QDir::toNativeSeparators(full.mid(2))
                               : QStringLiteral("\\\\?\\") + QDir::toNativeSeparators(full);
    return native.toStdWString();
}

// The name that Win32 gave back, as the editor writes names.
QString FromWide(const wchar_t* name) {
    QString path = QString::fromWCharArray(name);
    if (path.startsWith(QLatin1String("\\\\?\\UNC\\")))
        path = QStringLiteral("\\\\") + path.mid(8);
    else if (path.startsWith(QLatin1String("\\\\?\\")))
        path = path.mid(4);
    return QDir::fromNativeSeparators(path);
}

HANDLE FromInt(int handle) { return reinterpret_cast<HANDLE>(intptr_t(handle)); }

// Whether a reparse point is a link (a symbolic link or a junction), not a file that a cloud
// or deduplicating driver keeps.
bool IsLink(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

bool StatusOfHandle(HANDLE handle, FileStatus& out, QString& error) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        error = LastReason();
        return false;
    }
    out = FileStatus{};
    out.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out.regular = !out.directory && GetFileType(handle) == FILE_TYPE_DISK;
    out.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    out.device = info.dwVolumeSerialNumber;
    out.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // 100 ns steps since 1601.
    const quint64 written =
        (quint64(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    out.modifiedNs = (qint64(written) - 116'444'736'000'000'000) * 100;
    out.links = info.nNumberOfLinks;
    // Windows keeps the read-only bit alone; the rest is the access list.
    out.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    return true;
}

// A file's access list when it has entries of its own or is closed to its folder's, to be
// freed with LocalFree; null when it has only what it inherits.
PSECURITY_DESCRIPTOR OwnAccessList(HANDLE handle, PACL* list, bool* closed, DWORD* failed) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    *list = nullptr;
    const DWORD result = GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                         nullptr, nullptr, list, nullptr, &descriptor);
    if (failed) *failed = result;
    if (result != ERROR_SUCCESS) return nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    bool own = (control & SE_DACL_PROTECTED) != 0 || *list == nullptr;
    for (DWORD i = 0; !own && i < (*list)->AceCount; ++i) {
        void* entry = nullptr;
        if (GetAce(*list, i, &entry) &&
            (static_cast<ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) == 0)
            own = true;
    }
    if (!own) {
        LocalFree(descriptor);
        return nullptr;
    }
    if (closed) *closed = (control & SE_DACL_PROTECTED) != 0;
    return descriptor;
}

class NativeFile final : public OpenFile {
public:
    explicit NativeFile(HANDLE handle) : handle_(handle) {}
    ~NativeFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) close();
    }

    bool status(FileStatus& out) override {
        if (!StatusOfHandle(handle_, out, error_)) return false;
        if (out.regular) {
            PACL list = nullptr;
            if (PSECURITY_DESCRIPTOR own = OwnAccessList(handle_, &list, nullptr, nullptr)) {
                out.acl = true;
                LocalFree(own);
            }
        }
        return true;
    }

    qint64 readAt(qint64 offset, char* data, qint64 size) override {
        qint64 done = 0;
        while (done < size) {
            OVERLAPPED at = Overlapped(offset + done);
            DWORD got = 0;
            const DWORD chunk = DWORD(std::min<qint64>(size - done, 1 << 30));
            if (!ReadFile(handle_, data + done, chunk, &got, &at)) {
                if (GetLastError() == ERROR_HANDLE_EOF) break;
                fail();
                return -1;
            }
            if (got == 0) break;
            done += got;
        }
        return done;
    }

    bool writeAt(qint64 offset, const char* data, qint64 size) override {
        qint64 done = 0;
        while (done < size) {
            OVERLAPPED at = Overlapped(offset + done);
            DWORD put = 0;
            const DWORD chunk = DWORD(std::min<qint64>(size - done, 1 << 30));
            if (!WriteFile(handle_, data + done, chunk, &put, &at)) return fail();
            if (put == 0) {
                error_ = WindowsReason(ERROR_WRITE_FAULT);
                return false;
            }
            done += put;
        }
        return true;
    }

    bool sync() override { return FlushFileBuffers(handle_) || fail(); }

    bool close() override {
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return CloseHandle(handle) || fail();
    }

    // Windows keeps only the read-only bit, which a file being written cannot have yet, and
    // an owner that is the user who makes the file.
    bool setPermissions(quint32) override { return true; }
    bool setOwner(quint64, quint64) override { return true; }

    bool copyPermissionsFrom(OpenFile& from, bool& permissionsUnsupported) override {
        permissionsUnsupported = false;
        PACL list = nullptr;
        bool closed = false;
        DWORD failed = ERROR_SUCCESS;
        PSECURITY_DESCRIPTOR own = OwnAccessList(FromInt(from.handle()), &list, &closed, &failed);
        if (!own) {
            if (failed == ERROR_SUCCESS) return true;  // only what the folder gives both
            error_ = WindowsReason(failed);
            permissionsUnsupported = failed == ERROR_NOT_SUPPORTED || failed == ERROR_INVALID_FUNCTION;
            return false;
        }
        const DWORD result = SetSecurityInfo(
            handle_, SE_FILE_OBJECT,
            DACL_SECURITY_INFORMATION |
                (closed ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION),
            nullptr, nullptr, list, nullptr);
        LocalFree(own);
        if (result == ERROR_SUCCESS) return true;
        error_ = WindowsReason(result);
        permissionsUnsupported = result == ERROR_NOT_SUPPORTED || result == ERROR_INVALID_FUNCTION;
        return false;
    }

    // The attributes Windows has beside the access list: hidden, system, archive, not indexed,
    // and the time the file was first made.
    bool copyAttributesFrom(OpenFile& from) override {
        FILE_BASIC_INFO source{};
        if (!GetFileInformationByHandleEx(FromInt(from.handle()), FileBasicInfo, &source,
                                          sizeof source))
            return fail();
        FILE_BASIC_INFO made{};
        made.CreationTime = source.CreationTime;
        made.FileAttributes = source.FileAttributes &
                              (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (made.FileAttributes == 0) made.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        return SetFileInformationByHandle(handle_, FileBasicInfo, &made, sizeof made) || fail();
    }

    // Handles fit 32 bits, so that 32- and 64-bit programs can share them.
    int handle() const override { return int(intptr_t(handle_)); }

    QString errorString() const override { return error_; }

private:
    static OVERLAPPED Overlapped(qint64 offset) {
        OVERLAPPED at{};
        at.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
        at.OffsetHigh = DWORD(quint64(offset) >> 32);
        return at;
    }
    bool fail() {
        error_ = LastReason();
        return false;
    }

    HANDLE handle_;
    QString error_;
};

// A handle for asking about a name: no data access, folders too, links followed unless told.
HANDLE AskingHandle(const QString& path, bool followLinks, QString& error) {
    if (const QString forbidden = ForbiddenName(path); !forbidden.isEmpty()) {
        error = forbidden;
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle = CreateFileW(
        Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (handle == INVALID_HANDLE_VALUE) error = LastReason();
    return handle;
}

bool LinkStatus(const QString& path, FileStatus& out, QString& error) {
    const HANDLE handle = AskingHandle(path, false, error);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool done = StatusOfHandle(handle, out, error);
    if (done) {
        out.link = IsLink(handle);
        if (out.link) out.regular = out.directory = false;
    }
    CloseHandle(handle);
    return done;
}

bool MakeFolder(const QString& path, QString& error) {
    if (CreateDirectoryW(Wide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return true;
    error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), LastReason());
    return false;
}

bool MoveOver(const QString& from, const QString& to, QString& error, DWORD* code = nullptr) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD failed = GetLastError();
    if (code) *code = failed;
    error = WindowsReason(failed);
    return false;
}

QStringList NamesIn(const QString& folder, const QString& prefix, const QString& suffix) {
    QStringList out;
    std::wstring pattern = Wide(folder);
    if (pattern.empty() || pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
        if (name.startsWith(prefix) && name.endsWith(suffix)) out << name;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return out;
}

// The backups' folders, by name: the profile's access list keeps others out of them.
class NativeFolder final : public PrivateFolder {
public:
    explicit NativeFolder(QString path) : path_(std::move(path)) {}

    std::unique_ptr<PrivateFolder> folder(const QString& name, QString& error) override {
        const QString path = path_ + u'/' + name;
        if (const QString forbidden = ForbiddenName(name); !forbidden.isEmpty()) {
            error = forbidden;
            return nullptr;
        }
        if (!MakeFolder(path, error)) return nullptr;
        FileStatus status;
        if (!LinkStatus(path, status, error)) return nullptr;
        if (status.link || !status.directory) {
            error = QStringLiteral("%1 is a link or not a folder").arg(QDir::toNativeSeparators(path));
            return nullptr;
        }
        return std::make_unique<NativeFolder>(path);
    }

    QStringList names() override { return NamesIn(path_, {}, {}); }

    std::unique_ptr<OpenFile> open(const QString& name, QString& error) override {
        const QString path = path_ + u'/' + name;
        FileStatus status;
        if (!LinkStatus(path, status, error)) {
            error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), error);
            return nullptr;
        }
        if (status.link || !status.regular) {
            error = QStringLiteral("%1 is not a file of the user's").arg(QDir::toNativeSeparators(path));
            return nullptr;
        }
        return NativeFiles().open(path, FileAccess::Mode::Read, error);
    }

    std::unique_ptr<OpenFile> create(const QString& name, QString& error) override {
        const QString path = path_ + u'/' + name;
        if (const QString forbidden = ForbiddenName(name); !forbidden.isEmpty()) {
            error = forbidden;
            return nullptr;
        }
        const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                          kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                          nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), LastReason());
            return nullptr;
        }
        return std::make_unique<NativeFile>(handle);
    }

    bool rename(const QString& from, const QString& to, QString& error) override {
        if (MoveOver(path_ + u'/' + from, path_ + u'/' + to, error)) return true;
        error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path_ + u'/' + to), error);
        return false;
    }

    bool remove(const QString& name, QString& error) override {
        const QString path = path_ + u'/' + name;
        FileStatus status;
        if (!LinkStatus(path, status, error)) return false;
        if (status.link || !status.regular) {
            error = QStringLiteral("%1 is not a file of the user's").arg(QDir::toNativeSeparators(path));
            return false;
        }
        return NativeFiles().remove(path, error);
    }

    // Each rename in it was written through.
    bool sync(QString&) override { return true; }
    QString path() const override { return path_; }

private:
    QString path_;
};

class Native final : public FileAccess {
public:
    bool statusOf(const QString& path, FileStatus& out, QString& error) override {
        const HANDLE handle = AskingHandle(path, true, error);
        if (handle == INVALID_HANDLE_VALUE) return false;
        const bool done = StatusOfHandle(handle, out, error);
        CloseHandle(handle);
        return done;
    }

    bool linkStatusOf(const QString& path, FileStatus& out, QString& error) override {
        return LinkStatus(path, out, error);
    }

    bool resolve(const QString& path, QString& target, QString& error) override {
        const HANDLE handle = AskingHandle(path, true, error);
        if (handle == INVALID_HANDLE_VALUE) return false;
        // The longest name Win32 has.
        std::wstring name(32768, L'\0');
        DWORD length = GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        const DWORD failed = GetLastError();
        CloseHandle(handle);
        if (length > 0 && length < name.size()) {
            name.resize(length);
            target = FromWide(name.c_str());
            return true;
        }
        // Wine gives no final name past MAX_PATH: a name that is no link itself is its own.
        FileStatus status;
        if (LinkStatus(path, status, error) && !status.link) {
            target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
            return true;
        }
        error = WindowsReason(failed);
        return false;
    }

    QStringList namesIn(const QString& folder, QByteArrayView prefix,
                        QByteArrayView suffix) override {
        return NamesIn(folder, QString::fromUtf8(prefix), QString::fromUtf8(suffix));
    }

    quint64 userId() override { return 0; }

    std::unique_ptr<OpenFile> open(const QString& path, Mode mode, QString& error) override {
        if (const QString forbidden = ForbiddenName(path); !forbidden.isEmpty()) {
            error = forbidden;
            return nullptr;
        }
        const bool writing = mode == Mode::ReadWrite;
        const DWORD access = GENERIC_READ | (writing ? GENERIC_WRITE : 0);
        // For writing, the name is the one resolve gave: a link there now was put in since.
        HANDLE handle = CreateFileW(Wide(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                    writing ? FILE_FLAG_OPEN_REPARSE_POINT : 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE && writing) {
            FILE_ATTRIBUTE_TAG_INFO tag{};
            if (IsLink(handle)) {
                CloseHandle(handle);
                error = QStringLiteral("It is a symbolic link now, not a file.");
                return nullptr;
            }
            // A file that a cloud or deduplicating driver keeps is opened as its data.
            if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
                (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                CloseHandle(handle);
                handle = CreateFileW(Wide(path).c_str(), access, kShareAll, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
            }
        }
        if (handle == INVALID_HANDLE_VALUE) {
            error = LastReason();
            return nullptr;
        }
        auto file = std::make_unique<NativeFile>(handle);
        FileStatus status;
        if (writing && (!file->status(status) || !status.regular)) {
            error = QStringLiteral("It is not a regular file.");
            return nullptr;
        }
        return file;
    }

    std::unique_ptr<OpenFile> createBeside(const QString& path, QString& tempPath,
                                           QString& error) override {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = BesideName(path);
            const HANDLE handle = CreateFileW(
                Wide(candidate).c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL | WRITE_DAC,
                kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                const DWORD failed = GetLastError();
                if (failed == ERROR_FILE_EXISTS || failed == ERROR_ALREADY_EXISTS) continue;
                error = WindowsReason(failed);
                return nullptr;
            }
            tempPath = candidate;
            return std::make_unique<NativeFile>(handle);
        }
        error = WindowsReason(ERROR_FILE_EXISTS);
        return nullptr;
    }

    // MoveFileExW renames in one step, and with write-through returns once that is on the
    // disk. ReplaceFileW is not used: where it fails halfway (ERROR_UNABLE_TO_MOVE_REPLACEMENT
    // and _2) the old name may be left with neither file; the access list and the attributes it
    // would carry over are copied before.
    bool replace(const QString& from, const QString& to, QString& error,
                 bool& refusedOver) override {
        DWORD code = ERROR_SUCCESS;
        refusedOver = false;
        if (MoveOver(from, to, error, &code)) return true;
        // Some shares will not rename over an existing file at all.
        refusedOver = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
        return false;
    }

    bool remove(const QString& path, QString& error) override {
        if (DeleteFileW(Wide(path).c_str())) return true;
        error = LastReason();
        return false;
    }

    // MOVEFILE_WRITE_THROUGH has already put the rename onto the disk.
    bool syncFolder(const QString&, QString&) override { return true; }

    std::unique_ptr<PrivateFolder> privateFolder(const QString& base, const QStringList& parts,
                                                 QString& error) override {
        if (!QDir::isAbsolutePath(base)) {
            error = QStringLiteral("%1 is not an absolute folder name").arg(base);
            return nullptr;
        }
        // The missing folders of base, from the top down, each given its access list by the
        // one above.
        const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(base));
        QStringList missing;
        for (QString at = clean;;) {
            FileStatus status;
            QString ignored;
            if (statusOf(at, status, ignored)) break;
            missing.prepend(at);
            const QString up = QFileInfo(at).path();
            if (up == at || up.isEmpty()) break;
            at = up;
        }
        for (const QString& folder : std::as_const(missing)) {
            if (!MakeFolder(folder, error)) return nullptr;
        }
        std::unique_ptr<PrivateFolder> folder = std::make_unique<NativeFolder>(clean);
        for (const QString& part : parts) {
            folder = folder->folder(part, error);
            if (!folder) return nullptr;
        }
        return folder;
    }

    void pause(int ms) override { QThread::msleep(ulong(ms)); }
};

}  // namespace

FileAccess& NativeFiles() {
    static Native files;
    return files;
}

}  // namespace duskvale
