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
#include "state/files/filelog.h"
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
FileError::Is IsOf(DWORD code) {
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? FileError::Is::NoRoom
                                                                     : FileError::Is::Other;
}
// The failure of step for the system's last error.
FileError LastFailure(const char* step) {
    const DWORD code = GetLastError();
    return Failure(step, WindowsReason(code), IsOf(code));
}
// The same, the reason after what (a name) and a colon.
FileError LastFailureAt(const char* step, const QString& what) {
    const DWORD code = GetLastError();
    return Failure(step, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(what), WindowsReason(code)),
                   IsOf(code));
}

// Why Windows can have no file or folder of this name, one part of a path; nothing when it can.
QString ForbiddenPart(const QString& part) {
    static const QStringList devices = {
        QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL"),
        QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    for (const QChar c : part) {
        if (c.unicode() < 32 || QStringView(u"<>:\"|?*").contains(c)) {
            return QStringLiteral("The name %1 holds %2, which Windows does not allow in a name.")
                .arg(part, c.unicode() < 32 ? QStringLiteral("a control character")
                                            : QStringLiteral("\"%1\"").arg(c));
        }
    }
    if (part.endsWith(u'.') || part.endsWith(u' '))
        return QStringLiteral("The name %1 ends in a dot or a blank, which Windows drops.").arg(part);
    const QString base = part.section(u'.', 0, 0).trimmed().toUpper();
    const bool numbered = base.size() == 4 &&
                          (base.startsWith(QLatin1String("COM")) ||
                           base.startsWith(QLatin1String("LPT"))) &&
                          (QStringView(u"123456789\u00b9\u00b2\u00b3").contains(base[3]));
    if (numbered || devices.contains(base))
        return QStringLiteral("The name %1 is one that Windows keeps for a device.").arg(part);
    return {};
}

// Why Windows can have no file of this name, or nothing when it can: each part after the drive
// or share is checked.
QString ForbiddenName(const QString& path) {
    QString rest = QDir::fromNativeSeparators(path);
    if (rest.startsWith(QLatin1String("//?/"))) rest = rest.mid(4);
    if (rest.startsWith(QLatin1String("UNC/"))) rest = rest.mid(4);
    if (rest.size() >= 2 && rest[1] == u':' && rest[0].isLetter()) rest = rest.mid(2);
    for (const QString& part : rest.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) continue;
        if (QString forbidden = ForbiddenPart(part); !forbidden.isEmpty()) return forbidden;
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

FileResult<FileStatus> StatusOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return LastFailure("GetFileInformationByHandle");
    FileStatus out;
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
    return out;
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
        if (handle_ == INVALID_HANDLE_VALUE) return;
        if (const FileDone closed = close(); !closed)
            qCDebug(lcFiles) << "A file left open does not close:" << closed.problem();
    }

    FileResult<FileStatus> status() override {
        FileResult<FileStatus> out = StatusOfHandle(handle_);
        if (out && out->regular) {
            PACL list = nullptr;
            if (PSECURITY_DESCRIPTOR own = OwnAccessList(handle_, &list, nullptr, nullptr)) {
                out->acl = true;
                LocalFree(own);
            }
        }
        return out;
    }

    FileResult<qint64> readAt(qint64 offset, char* data, qint64 size) override {
        return InPieces(size, [&](qint64 done) -> FileResult<qint64> {
            OVERLAPPED at = Overlapped(offset + done);
            DWORD got = 0;
            const DWORD chunk = DWORD(std::min<qint64>(size - done, 1 << 30));
            if (ReadFile(handle_, data + done, chunk, &got, &at)) return qint64(got);
            if (GetLastError() == ERROR_HANDLE_EOF) return qint64(0);
            return LastFailure("ReadFile");
        });
    }

    FileDone writeAt(qint64 offset, const char* data, qint64 size) override {
        const FileResult<qint64> put = InPieces(size, [&](qint64 done) -> FileResult<qint64> {
            OVERLAPPED at = Overlapped(offset + done);
            DWORD wrote = 0;
            const DWORD chunk = DWORD(std::min<qint64>(size - done, 1 << 30));
            if (!WriteFile(handle_, data + done, chunk, &wrote, &at)) return LastFailure("WriteFile");
            return qint64(wrote);
        });
        if (!put) return put.problem();
        if (*put < size) return Failure("WriteFile", WindowsReason(ERROR_WRITE_FAULT));
        return Done{};
    }

    FileDone sync() override {
        if (!FlushFileBuffers(handle_)) return LastFailure("FlushFileBuffers");
        return Done{};
    }

    FileDone close() override {
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        if (!CloseHandle(handle)) return LastFailure("CloseHandle");
        return Done{};
    }

    // Windows keeps only the read-only bit, which a file being written cannot have yet, and
    // an owner that is the user who makes the file.
    FileDone setPermissions(quint32) override { return Done{}; }
    FileDone setOwner(quint64, quint64) override { return Done{}; }

    FileDone copyPermissionsFrom(OpenFile& from) override {
        PACL list = nullptr;
        bool closed = false;
        DWORD failed = ERROR_SUCCESS;
        PSECURITY_DESCRIPTOR own = OwnAccessList(FromInt(from.handle()), &list, &closed, &failed);
        if (!own) {
            if (failed == ERROR_SUCCESS) return Done{};  // only what the folder gives both
            return PermissionsFailure("GetSecurityInfo", failed);
        }
        const DWORD result = SetSecurityInfo(
            handle_, SE_FILE_OBJECT,
            DACL_SECURITY_INFORMATION |
                (closed ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION),
            nullptr, nullptr, list, nullptr);
        LocalFree(own);
        if (result == ERROR_SUCCESS) return Done{};
        return PermissionsFailure("SetSecurityInfo", result);
    }

    // The attributes Windows has beside the access list: hidden, system, archive, not indexed,
    // and the time the file was first made.
    FileDone copyAttributesFrom(OpenFile& from) override {
        FILE_BASIC_INFO source{};
        if (!GetFileInformationByHandleEx(FromInt(from.handle()), FileBasicInfo, &source,
                                          sizeof source))
            return LastFailure("GetFileInformationByHandleEx");
        FILE_BASIC_INFO made{};
        made.CreationTime = source.CreationTime;
        made.FileAttributes = source.FileAttributes &
                              (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (made.FileAttributes == 0) made.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(handle_, FileBasicInfo, &made, sizeof made))
            return LastFailure("SetFileInformationByHandle");
        return Done{};
    }

    // Handles fit 32 bits, so that 32- and 64-bit programs can share them.
    int handle() const override { return int(intptr_t(handle_)); }

private:
    static OVERLAPPED Overlapped(qint64 offset) {
        OVERLAPPED at{};
        at.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
        at.OffsetHigh = DWORD(quint64(offset) >> 32);
        return at;
    }
    // A file system that keeps no access lists says so in one of these ways.
    static FileError PermissionsFailure(const char* step, DWORD code) {
        return Failure(step, WindowsReason(code),
                       code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION
                           ? FileError::Is::Unsupported
                           : FileError::Is::Other);
    }

    HANDLE handle_;
};

// A handle for asking about a name: no data access, folders too, links followed unless told.
FileResult<HANDLE> AskingHandle(const QString& path, bool followLinks) {
    if (const QString forbidden = ForbiddenName(path); !forbidden.isEmpty())
        return Failure("CreateFileW", forbidden);
    const HANDLE handle = CreateFileW(
        Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastFailure("CreateFileW");
    return handle;
}

FileResult<FileStatus> LinkStatus(const QString& path) {
    const FileResult<HANDLE> handle = AskingHandle(path, false);
    if (!handle) return handle.problem();
    FileResult<FileStatus> out = StatusOfHandle(*handle);
    if (out) {
        out->link = IsLink(*handle);
        if (out->link) out->regular = out->directory = false;
    }
    CloseHandle(*handle);
    return out;
}

FileDone MakeFolder(const QString& path) {
    if (CreateDirectoryW(Wide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return Done{};
    return LastFailureAt("CreateDirectoryW", path);
}

FileDone MoveOver(const QString& from, const QString& to) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Done{};
    const DWORD failed = GetLastError();
    // Some shares will not rename over an existing file at all.
    return Failure("MoveFileExW", WindowsReason(failed),
                   failed == ERROR_ALREADY_EXISTS || failed == ERROR_FILE_EXISTS
                       ? FileError::Is::RefusedOver
                       : IsOf(failed));
}

FileResult<QStringList> NamesIn(const QString& folder, const QString& prefix,
                                const QString& suffix) {
    QStringList out;
    std::wstring pattern = Wide(folder);
    if (pattern.empty() || pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return LastFailure("FindFirstFileExW");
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

    OpenedFolder folder(const QString& name) override {
        const QString path = path_ + u'/' + name;
        if (const QString forbidden = ForbiddenName(name); !forbidden.isEmpty())
            return Failure("CreateDirectoryW", forbidden);
        if (FileDone made = MakeFolder(path); !made) return made.problem();
        const FileResult<FileStatus> status = LinkStatus(path);
        if (!status) return status.problem();
        if (status->link || !status->directory) {
            return Failure("CreateFileW", QStringLiteral("%1 is a link or not a folder")
                                              .arg(QDir::toNativeSeparators(path)));
        }
        return OpenedFolder(std::make_unique<NativeFolder>(path));
    }

    FileResult<QStringList> names() override { return NamesIn(path_, {}, {}); }

    OpenedFile open(const QString& name) override {
        const QString path = path_ + u'/' + name;
        FileResult<FileStatus> status = LinkStatus(path);
        if (!status) {
            FileError error = status.problem();
            error.reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), error.reason);
            return error;
        }
        if (status->link || !status->regular) {
            return Failure("CreateFileW", QStringLiteral("%1 is not a file of the user's")
                                              .arg(QDir::toNativeSeparators(path)));
        }
        return NativeFiles().open(path, FileAccess::Mode::Read);
    }

    OpenedFile create(const QString& name) override {
        const QString path = path_ + u'/' + name;
        if (const QString forbidden = ForbiddenName(name); !forbidden.isEmpty())
            return Failure("CreateFileW", forbidden);
        const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                          kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                          nullptr);
        if (handle == INVALID_HANDLE_VALUE) return LastFailureAt("CreateFileW", path);
        return OpenedFile(std::make_unique<NativeFile>(handle));
    }

    FileDone rename(const QString& from, const QString& to) override {
        FileDone moved = MoveOver(path_ + u'/' + from, path_ + u'/' + to);
        if (moved) return moved;
        FileError error = moved.problem();
        error.reason =
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path_ + u'/' + to), error.reason);
        return error;
    }

    FileDone remove(const QString& name) override {
        const QString path = path_ + u'/' + name;
        const FileResult<FileStatus> status = LinkStatus(path);
        if (!status) return status.problem();
        if (status->link || !status->regular) {
            return Failure("DeleteFileW", QStringLiteral("%1 is not a file of the user's")
                                              .arg(QDir::toNativeSeparators(path)));
        }
        return NativeFiles().remove(path);
    }

    // Each rename in it was written through.
    FileDone sync() override { return Done{}; }
    QString path() const override { return path_; }

private:
    QString path_;
};

class Native final : public FileAccess {
public:
    FileResult<FileStatus> statusOf(const QString& path) override {
        const FileResult<HANDLE> handle = AskingHandle(path, true);
        if (!handle) return handle.problem();
        FileResult<FileStatus> out = StatusOfHandle(*handle);
        CloseHandle(*handle);
        return out;
    }

    FileResult<FileStatus> linkStatusOf(const QString& path) override { return LinkStatus(path); }

    FileResult<QString> resolve(const QString& path) override {
        const FileResult<HANDLE> handle = AskingHandle(path, true);
        if (!handle) return handle.problem();
        // The longest name Win32 has.
        std::wstring name(32768, L'\0');
        DWORD length = GetFinalPathNameByHandleW(*handle, name.data(), DWORD(name.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        const DWORD failed = GetLastError();
        CloseHandle(*handle);
        if (length > 0 && length < name.size()) {
            name.resize(length);
            return FromWide(name.c_str());
        }
        // Wine gives no final name past MAX_PATH: a name that is no link itself is its own.
        const FileResult<FileStatus> status = LinkStatus(path);
        if (status && !status->link) return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        return Failure("GetFinalPathNameByHandleW", WindowsReason(failed));
    }

    FileResult<QStringList> namesIn(const QString& folder, QByteArrayView prefix,
                                    QByteArrayView suffix) override {
        return NamesIn(folder, QString::fromUtf8(prefix), QString::fromUtf8(suffix));
    }

    quint64 userId() override { return 0; }

    OpenedFile open(const QString& path, Mode mode) override {
        if (const QString forbidden = ForbiddenName(path); !forbidden.isEmpty())
            return Failure("CreateFileW", forbidden);
        const bool writing = mode == Mode::ReadWrite;
        const DWORD access = GENERIC_READ | (writing ? GENERIC_WRITE : 0);
        // For writing, the name is the one resolve gave: a link there now was put in since.
        HANDLE handle = CreateFileW(Wide(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                    writing ? FILE_FLAG_OPEN_REPARSE_POINT : 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE && writing) {
            FILE_ATTRIBUTE_TAG_INFO tag{};
            if (IsLink(handle)) {
                CloseHandle(handle);
                return Failure("CreateFileW", QStringLiteral("It is a symbolic link now, not a file."));
            }
            // A file that a cloud or deduplicating driver keeps is opened as its data.
            if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
                (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                CloseHandle(handle);
                handle = CreateFileW(Wide(path).c_str(), access, kShareAll, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
            }
        }
        if (handle == INVALID_HANDLE_VALUE) return LastFailure("CreateFileW");
        return RegularForWriting(std::make_unique<NativeFile>(handle), mode);
    }

    FileResult<NewFile> createBeside(const QString& path) override {
        return MakeBeside(path, [](const QString& candidate) {
            const HANDLE handle = CreateFileW(
                Wide(candidate).c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL | WRITE_DAC,
                kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                const DWORD failed = GetLastError();
                const bool taken = failed == ERROR_FILE_EXISTS || failed == ERROR_ALREADY_EXISTS;
                return OpenedFile(Failure("CreateFileW", WindowsReason(failed),
                                          taken ? FileError::Is::Exists : IsOf(failed)));
            }
            return OpenedFile(std::make_unique<NativeFile>(handle));
        });
    }

    // MoveFileExW renames in one step, and with write-through returns once that is on the
    // disk. ReplaceFileW is not used: where it fails halfway (ERROR_UNABLE_TO_MOVE_REPLACEMENT
    // and _2) the old name may be left with neither file; the access list and the attributes it
    // would carry over are copied before.
    FileDone replace(const QString& from, const QString& to) override { return MoveOver(from, to); }

    FileDone remove(const QString& path) override {
        if (DeleteFileW(Wide(path).c_str())) return Done{};
        return LastFailure("DeleteFileW");
    }

    // MOVEFILE_WRITE_THROUGH has already put the rename onto the disk.
    FileDone syncFolder(const QString&) override { return Done{}; }

    OpenedFolder privateFolder(const QString& base, const QStringList& parts) override {
        if (!QDir::isAbsolutePath(base)) {
            return Failure("CreateDirectoryW",
                           QStringLiteral("%1 is not an absolute folder name").arg(base));
        }
        // The missing folders of base, from the top down, each given its access list by the
        // one above; a folder whose status cannot be read is taken for missing.
        const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(base));
        QStringList missing;
        for (QString at = clean;;) {
            if (statusOf(at)) break;
            missing.prepend(at);
            const QString up = QFileInfo(at).path();
            if (up == at || up.isEmpty()) break;
            at = up;
        }
        for (const QString& folder : std::as_const(missing)) {
            if (FileDone made = MakeFolder(folder); !made) return made.problem();
        }
        std::unique_ptr<PrivateFolder> folder = std::make_unique<NativeFolder>(clean);
        for (const QString& part : parts) {
            OpenedFolder below = folder->folder(part);
            if (!below) return below;
            folder = std::move(*below);
        }
        return OpenedFolder(std::move(folder));
    }

    void pause(int ms) override { QThread::msleep(ulong(ms)); }
};

}  // namespace

FileAccess& NativeFiles() {
    static Native files;
    return files;
}

}  // namespace duskvale
