// A FileAccess that keeps one named file in memory, so that a fuzz run loads and saves
// thousands of states a second without touching the disk.
#pragma once

#include "state/fileaccess.h"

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
    std::unique_ptr<duskvale::OpenFile> open(const QString& path, Mode, QString& error) override {
        if (path != name) {
            error = QStringLiteral("No such file or directory");
            return nullptr;
        }
        return std::make_unique<File>(*this);
    }

private:
    duskvale::FileStatus status() const {
        duskvale::FileStatus s;
        s.regular = true;
        s.size = content.size();
        s.inode = 1;
        return s;
    }
    class File final : public duskvale::OpenFile {
    public:
        explicit File(MemoryFiles& files) : files_(files) {}
        bool status(duskvale::FileStatus& out) override {
            out = files_.status();
            return true;
        }
        qint64 readAt(qint64 offset, char* data, qint64 size) override {
            const qint64 n =
                std::max<qint64>(0, std::min<qint64>(size, files_.content.size() - offset));
            std::copy_n(files_.content.constData() + offset, n, data);
            return n;
        }
        bool writeAt(qint64 offset, const char* data, qint64 size) override {
            if (offset + size > files_.content.size()) files_.content.resize(offset + size);
            std::copy_n(data, size, files_.content.data() + offset);
            return true;
        }
        bool sync() override { return true; }
        bool close() override { return true; }
        QString errorString() const override { return {}; }

    private:
        MemoryFiles& files_;
    };
};

}  // namespace testing
