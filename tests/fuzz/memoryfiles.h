// SPDX-License-Identifier: GPL-3.0-or-later
// A FileAccess that keeps one named file in memory, so that a fuzz run loads and saves
// thousands of states a second without touching the disk. A file made beside it is one more
// buffer, which a replace moves into the named file's place.
#pragma once

#include "state/files/fileaccess.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <memory>

namespace testing {

// A save runs through two buffers: createBeside empties made and gives a File on it, writes fill
// it, and replace puts it into content. Until that replace, content keeps its old bytes unless a
// file from open is written.
class MemoryFiles final : public duskvale::FileAccess {
public:
    // Set this before use: paths are compared with it letter for letter, and any other path is
    // reported as missing.
    QString name;
    QByteArray content;

    duskvale::FileResult<duskvale::FileStatus> statusOf(const QString& path) override {
        if (path != name) return Missing();
        return status();
    }
    // There are no links here, so both status calls give the same answer.
    duskvale::FileResult<duskvale::FileStatus> linkStatusOf(const QString& path) override {
        return statusOf(path);
    }
    duskvale::FileResult<QString> resolve(const QString& path) override {
        if (path != name) return Missing();
        return path;
    }
    duskvale::FileResult<QStringList> namesIn(const QString&, QByteArrayView,
                                              QByteArrayView) override {
        return QStringList();
    }
    quint64 userId() override { return 0; }
    // The mode makes no difference: the file works directly on content, so a write through it
    // shows there at once.
    duskvale::OpenedFile open(const QString& path, Mode) override {
        if (path != name) return Missing();
        return duskvale::OpenedFile(std::make_unique<File>(*this, content));
    }
    duskvale::FileResult<NewFile> createBeside(const QString&) override {
        // Without this, a shorter file would keep the tail of a longer one before it: 60 bytes
        // written over 100 would leave 40 old ones.
        made.clear();
        return NewFile{std::make_unique<File>(*this, made), name + QStringLiteral(".new")};
    }
    duskvale::FileDone replace(const QString& from, const QString& to) override {
        // Just one move is known, from the new file's name to the named file; any other pair fails
        // and changes nothing.
        if (from != name + QStringLiteral(".new") || to != name) return Missing();
        content = made;
        ++generation;
        return duskvale::Done{};
    }
    duskvale::FileDone remove(const QString&) override { return duskvale::Done{}; }
    duskvale::FileDone syncFolder(const QString&) override { return duskvale::Done{}; }
    // Fails every time, so no folder for backups can be had from this access.
    duskvale::OpenedFolder privateFolder(const QString&, const QStringList&) override {
        return Missing();
    }
    void pause(int) override {}

    QByteArray made;
    int generation = 0;

private:
    static duskvale::FileError Missing() {
        return duskvale::Failure("memory", QStringLiteral("No such file or directory"));
    }
    duskvale::FileStatus status() const {
        duskvale::FileStatus s;
        s.regular = true;
        s.size = content.size();
        // Each replace gives the name another inode, as a rename over a file does on a real disk:
        // 1 at first, 2 after one replace.
        s.inode = quint64(1 + generation);
        return s;
    }
    class File final : public duskvale::OpenFile {
    public:
        File(MemoryFiles& files, QByteArray& bytes) : files_(files), bytes_(bytes) {}
        duskvale::FileResult<duskvale::FileStatus> status() override { return files_.status(); }
        duskvale::FileResult<qint64> readAt(qint64 offset, char* data, qint64 size) override {
            // Reads stop at the end: with 10 bytes, 4 asked for at offset 8 give 2. At offset 12
            // the difference is negative and becomes 0, a read of nothing and not an error.
            const qint64 n = std::max<qint64>(0, std::min<qint64>(size, bytes_.size() - offset));
            std::copy_n(bytes_.constData() + offset, n, data);
            return n;
        }
        duskvale::FileDone writeAt(qint64 offset, const char* data, qint64 size) override {
            // Grows the buffer only when the write passes its end: 4 bytes at offset 8 of 10 make
            // it 12. A write inside leaves the size alone.
            if (offset + size > bytes_.size()) bytes_.resize(offset + size);
            std::copy_n(data, size, bytes_.data() + offset);
            return duskvale::Done{};
        }
        duskvale::FileDone sync() override { return duskvale::Done{}; }
        duskvale::FileDone close() override { return duskvale::Done{}; }
        duskvale::FileDone setPermissions(quint32) override { return duskvale::Done{}; }
        duskvale::FileDone setOwner(quint64, quint64) override { return duskvale::Done{}; }
        duskvale::FileDone copyPermissionsFrom(duskvale::OpenFile&) override {
            return duskvale::Done{};
        }
        duskvale::FileDone copyAttributesFrom(duskvale::OpenFile&) override {
            return duskvale::Done{};
        }
        // No system file stands behind the buffer, so there is no descriptor to give.
        int handle() const override { return -1; }

    private:
        MemoryFiles& files_;
        // A reference to content or made, not a copy, so the owner sees each write; the File must
        // not outlive its MemoryFiles.
        QByteArray& bytes_;
    };
};

}  // namespace testing
