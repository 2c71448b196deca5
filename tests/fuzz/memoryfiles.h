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

class MemoryFiles final : public duskvale::FileAccess {
public:
    QString name;
    QByteArray content;

    bool statusOf(const QString& path, duskvale::FileStatus& out, QString& error) override {
        if (path != name) {
            error = QStringLiteral("No such file or directory");
            return false;
        }
        out = status();
        return true;
    }
    bool linkStatusOf(const QString& path, duskvale::FileStatus& out, QString& error) override {
        return statusOf(path, out, error);
    }
    bool resolve(const QString& path, QString& target, QString& error) override {
        target = path;
        return statusOf(path, out_, error);
    }
    QStringList namesIn(const QString&, QByteArrayView, QByteArrayView) override { return {}; }
    quint64 userId() override { return 0; }
    std::unique_ptr<duskvale::OpenFile> open(const QString& path, Mode, QString& error) override {
        if (path != name) {
            error = QStringLiteral("No such file or directory");
            return nullptr;
        }
        return std::make_unique<File>(*this, content);
    }
    std::unique_ptr<duskvale::OpenFile> createBeside(const QString&, QString& tempPath,
                                                     QString&) override {
        tempPath = name + QStringLiteral(".new");
        made.clear();
        return std::make_unique<File>(*this, made);
    }
    bool replace(const QString& from, const QString& to, QString& error,
                 bool& refusedOver) override {
        refusedOver = false;
        if (from != name + QStringLiteral(".new") || to != name) {
            error = QStringLiteral("No such file or directory");
            return false;
        }
        content = made;
        ++generation;
        return true;
    }
    bool remove(const QString&, QString&) override { return true; }
    bool syncFolder(const QString&, QString&) override { return true; }
    std::unique_ptr<duskvale::PrivateFolder> privateFolder(const QString&, const QStringList&,
                                                           QString& error) override {
        error = QStringLiteral("No such file or directory");
        return nullptr;
    }
    void pause(int) override {}

    QByteArray made;
    int generation = 0;

private:
    duskvale::FileStatus out_;
    duskvale::FileStatus status() const {
        duskvale::FileStatus s;
        s.regular = true;
        s.size = content.size();
        s.inode = quint64(1 + generation);
        return s;
    }
    class File final : public duskvale::OpenFile {
    public:
        File(MemoryFiles& files, QByteArray& bytes) : files_(files), bytes_(bytes) {}
        bool status(duskvale::FileStatus& out) override {
            out = files_.status();
            return true;
        }
        qint64 readAt(qint64 offset, char* data, qint64 size) override {
            const qint64 n = std::max<qint64>(0, std::min<qint64>(size, bytes_.size() - offset));
            std::copy_n(bytes_.constData() + offset, n, data);
            return n;
        }
        bool writeAt(qint64 offset, const char* data, qint64 size) override {
            if (offset + size > bytes_.size()) bytes_.resize(offset + size);
            std::copy_n(data, size, bytes_.data() + offset);
            return true;
        }
        bool sync() override { return true; }
        bool close() override { return true; }
        bool setPermissions(quint32) override { return true; }
        bool setOwner(quint64, quint64) override { return true; }
        bool copyPermissionsFrom(duskvale::OpenFile&, bool&) override { return true; }
        bool copyAttributesFrom(duskvale::OpenFile&) override { return true; }
        int handle() const override { return -1; }
        QString errorString() const override { return {}; }

    private:
        MemoryFiles& files_;
        QByteArray& bytes_;
    };
};

}  // namespace testing
