// The one place where the editor talks to the operating system about files. Process opens a
// save state through FileAccess, asks the open file what it is, reads or writes bytes at given
// offsets, syncs and closes; tests put their own FileAccess in its place to make any step fail.
#pragma once

#include <QString>

#include <memory>

namespace duskvale {

struct FileStatus {
    bool regular = false;
    bool directory = false;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modifiedNs = 0;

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
    // The system's reason for the last failure.
    virtual QString errorString() const = 0;
};

class FileAccess {
public:
    enum class Mode { Read, ReadWrite };

    virtual ~FileAccess() = default;
    // The status of the named file without opening it, so that a FIFO or a device is never
    // opened; false with the system's reason when there is no such file.
    virtual bool statusOf(const QString& path, FileStatus& out, QString& error) = 0;
    // Opens an existing file: never creates, truncates or blocks. nullptr with the system's
    // reason on failure.
    virtual std::unique_ptr<OpenFile> open(const QString& path, Mode mode, QString& error) = 0;
};

// The operating system's own files.
FileAccess& NativeFiles();

}  // namespace duskvale
