// SPDX-License-Identifier: GPL-3.0-or-later
// FileAccess and OpenFile that hand every call to other ones, for the tests' stand-ins that
// count or break just a few of the calls: they derive from these and override only those.
#pragma once

#include "state/files/fileaccess.h"

#include <memory>

namespace testing {

class ForwardingFile : public duskvale::OpenFile {
public:
    explicit ForwardingFile(std::unique_ptr<duskvale::OpenFile> inner) : inner_(std::move(inner)) {}
    bool status(duskvale::FileStatus& out) override { return inner_->status(out); }
    qint64 readAt(qint64 offset, char* data, qint64 size) override {
        return inner_->readAt(offset, data, size);
    }
    bool writeAt(qint64 offset, const char* data, qint64 size) override {
        return inner_->writeAt(offset, data, size);
    }
    bool sync() override { return inner_->sync(); }
    bool close() override { return inner_->close(); }
    bool setPermissions(quint32 permissions) override {
        return inner_->setPermissions(permissions);
    }
    bool setOwner(quint64 owner, quint64 group) override { return inner_->setOwner(owner, group); }
    bool copyPermissionsFrom(duskvale::OpenFile& from, bool& unsupported) override {
        return inner_->copyPermissionsFrom(from, unsupported);
    }
    bool copyAttributesFrom(duskvale::OpenFile& from) override {
        return inner_->copyAttributesFrom(from);
    }
    int handle() const override { return inner_->handle(); }
    QString errorString() const override {
        return error_.isEmpty() ? inner_->errorString() : error_;
    }

protected:
    // Fails a call with this reason, as the system would.
    bool fail(const QString& reason) {
        error_ = reason;
        return false;
    }

private:
    std::unique_ptr<duskvale::OpenFile> inner_;
    QString error_;
};

class ForwardingFiles : public duskvale::FileAccess {
public:
    explicit ForwardingFiles(duskvale::FileAccess& inner = duskvale::NativeFiles())
        : inner_(&inner) {}
    bool statusOf(const QString& path, duskvale::FileStatus& out, QString& error) override {
        return inner_->statusOf(path, out, error);
    }
    bool linkStatusOf(const QString& path, duskvale::FileStatus& out, QString& error) override {
        return inner_->linkStatusOf(path, out, error);
    }
    bool resolve(const QString& path, QString& target, QString& error) override {
        return inner_->resolve(path, target, error);
    }
    QStringList namesIn(const QString& folder, QByteArrayView prefix,
                        QByteArrayView suffix) override {
        return inner_->namesIn(folder, prefix, suffix);
    }
    quint64 userId() override { return inner_->userId(); }
    std::unique_ptr<duskvale::OpenFile> open(const QString& path, Mode mode,
                                             QString& error) override {
        auto file = inner_->open(path, mode, error);
        return file ? wrap(std::move(file), mode == Mode::ReadWrite) : nullptr;
    }
    std::unique_ptr<duskvale::OpenFile> createBeside(const QString& path, QString& tempPath,
                                                     QString& error) override {
        auto file = inner_->createBeside(path, tempPath, error);
        return file ? wrap(std::move(file), true) : nullptr;
    }
    bool replace(const QString& from, const QString& to, QString& error,
                 bool& refusedOver) override {
        return inner_->replace(from, to, error, refusedOver);
    }
    bool remove(const QString& path, QString& error) override {
        return inner_->remove(path, error);
    }
    bool syncFolder(const QString& path, QString& error) override {
        return inner_->syncFolder(path, error);
    }
    std::unique_ptr<duskvale::PrivateFolder> privateFolder(const QString& base,
                                                           const QStringList& parts,
                                                           QString& error) override {
        auto folder = inner_->privateFolder(base, parts, error);
        return folder ? std::make_unique<Folder>(*this, std::move(folder)) : nullptr;
    }
    void pause(int ms) override { inner_->pause(ms); }

protected:
    // Each file made or opened in the backups' store, before the store gets it.
    virtual std::unique_ptr<duskvale::OpenFile> wrapKept(std::unique_ptr<duskvale::OpenFile> file) {
        return file;
    }

    // Each file opened or made, before Process gets it.
    virtual std::unique_ptr<duskvale::OpenFile> wrap(std::unique_ptr<duskvale::OpenFile> file,
                                                     bool writing) {
        static_cast<void>(writing);
        return file;
    }

private:
    class Folder final : public duskvale::PrivateFolder {
    public:
        Folder(ForwardingFiles& owner, std::unique_ptr<duskvale::PrivateFolder> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        std::unique_ptr<duskvale::PrivateFolder> folder(const QString& name,
                                                        QString& error) override {
            auto folder = inner_->folder(name, error);
            return folder ? std::make_unique<Folder>(owner_, std::move(folder)) : nullptr;
        }
        QStringList names() override { return inner_->names(); }
        std::unique_ptr<duskvale::OpenFile> open(const QString& name, QString& error) override {
            auto file = inner_->open(name, error);
            return file ? owner_.wrapKept(std::move(file)) : nullptr;
        }
        std::unique_ptr<duskvale::OpenFile> create(const QString& name, QString& error) override {
            auto file = inner_->create(name, error);
            return file ? owner_.wrapKept(std::move(file)) : nullptr;
        }
        bool rename(const QString& from, const QString& to, QString& error) override {
            return inner_->rename(from, to, error);
        }
        bool remove(const QString& name, QString& error) override {
            return inner_->remove(name, error);
        }
        bool sync(QString& error) override { return inner_->sync(error); }
        QString path() const override { return inner_->path(); }

    private:
        ForwardingFiles& owner_;
        std::unique_ptr<duskvale::PrivateFolder> inner_;
    };

    duskvale::FileAccess* inner_;
};

}  // namespace testing
