// SPDX-License-Identifier: GPL-3.0-or-later
// FileAccess and OpenFile that hand every call to other ones, for the tests' stand-ins that
// count or break just a few of the calls: they derive from these and override only those.
#pragma once

#include "state/files/fileaccess.h"

#include <memory>

namespace testing {

// A call that fails with this reason, as the system would fail it.
inline duskvale::FileError Fails(const QString& reason,
                                 duskvale::FileError::Is is = duskvale::FileError::Is::Other) {
    return duskvale::Failure("test", reason, is);
}

// Owns one open file and answers each call with that file's own answer. A derived class overrides
// the calls it counts or breaks and calls the base version where the real effect is still wanted.
class ForwardingFile : public duskvale::OpenFile {
public:
    // Takes over the file, which must not be null: no method checks inner_ before using it.
    explicit ForwardingFile(std::unique_ptr<duskvale::OpenFile> inner) : inner_(std::move(inner)) {}
    duskvale::FileResult<duskvale::FileStatus> status() override { return inner_->status(); }
    duskvale::FileResult<qint64> readAt(qint64 offset, char* data, qint64 size) override {
        return inner_->readAt(offset, data, size);
    }
    duskvale::FileDone writeAt(qint64 offset, const char* data, qint64 size) override {
        return inner_->writeAt(offset, data, size);
    }
    duskvale::FileDone sync() override { return inner_->sync(); }
    duskvale::FileDone close() override { return inner_->close(); }
    duskvale::FileDone setPermissions(quint32 permissions) override {
        return inner_->setPermissions(permissions);
    }
    duskvale::FileDone setOwner(quint64 owner, quint64 group) override {
        return inner_->setOwner(owner, group);
    }
    // The source goes on as it was given, so it may itself be a wrapper. Its handle() then still
    // leads to the innermost file's handle, since that call is forwarded too.
    duskvale::FileDone copyPermissionsFrom(duskvale::OpenFile& from) override {
        return inner_->copyPermissionsFrom(from);
    }
    duskvale::FileDone copyAttributesFrom(duskvale::OpenFile& from) override {
        return inner_->copyAttributesFrom(from);
    }
    // Work done straight on this handle passes by a derived class's readAt and writeAt, so such
    // reads and writes are neither counted nor broken there.
    int handle() const override { return inner_->handle(); }

private:
    std::unique_ptr<duskvale::OpenFile> inner_;
};

// Besides forwarding, this puts two hooks in the way of files: those from open and createBeside
// pass through wrap, those from a private folder at any depth through wrapKept. A test overrides a
// hook to return its own ForwardingFile around the file it gets.
class ForwardingFiles : public duskvale::FileAccess {
public:
    // The inner access is borrowed, not owned, so one given here must outlive this object.
    explicit ForwardingFiles(duskvale::FileAccess& inner = duskvale::NativeFiles())
        : inner_(&inner) {}
    duskvale::FileResult<duskvale::FileStatus> statusOf(const QString& path) override {
        return inner_->statusOf(path);
    }
    duskvale::FileResult<duskvale::FileStatus> linkStatusOf(const QString& path) override {
        return inner_->linkStatusOf(path);
    }
    duskvale::FileResult<QString> resolve(const QString& path) override {
        return inner_->resolve(path);
    }
    duskvale::FileResult<QStringList> namesIn(const QString& folder, QByteArrayView prefix,
                                              QByteArrayView suffix) override {
        return inner_->namesIn(folder, prefix, suffix);
    }
    quint64 userId() override { return inner_->userId(); }
    duskvale::OpenedFile open(const QString& path, Mode mode) override {
        duskvale::OpenedFile file = inner_->open(path, mode);
        // A failure goes back as it is, so wrap only ever gets a file that did open.
        if (!file) return file;
        // Only ReadWrite counts as writing; an override of wrap can use the flag to leave files
        // opened for reading alone.
        return wrap(std::move(*file), mode == Mode::ReadWrite);
    }
    duskvale::FileResult<NewFile> createBeside(const QString& path) override {
        duskvale::FileResult<NewFile> made = inner_->createBeside(path);
        // A new file is there to be written, hence the fixed true. Only the file is exchanged; the
        // rest of the result stays as the inner access made it.
        if (made) made->file = wrap(std::move(made->file), true);
        return made;
    }
    duskvale::FileDone replace(const QString& from, const QString& to) override {
        return inner_->replace(from, to);
    }
    duskvale::FileDone remove(const QString& path) override { return inner_->remove(path); }
    duskvale::FileDone syncFolder(const QString& path) override {
        return inner_->syncFolder(path);
    }
    duskvale::OpenedFolder privateFolder(const QString& base, const QStringList& parts) override {
        duskvale::OpenedFolder folder = inner_->privateFolder(base, parts);
        if (!folder) return folder;
        // The folder keeps a reference to this object for its hook, so it must not be used after
        // this object is gone.
        return duskvale::OpenedFolder(std::make_unique<Folder>(*this, std::move(*folder)));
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
        // The flag is meant for overrides; the cast keeps the compiler from warning of an unused
        // parameter here.
        static_cast<void>(writing);
        return file;
    }

private:
    // Carries wrapKept into the private folder. If the inner folder were returned bare, its files
    // would reach the store without passing the hook.
    class Folder final : public duskvale::PrivateFolder {
    public:
        Folder(ForwardingFiles& owner, std::unique_ptr<duskvale::PrivateFolder> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        duskvale::OpenedFolder folder(const QString& name) override {
            duskvale::OpenedFolder folder = inner_->folder(name);
            if (!folder) return folder;
            // Subfolders get the same owner, so a file opened two folders down still meets the
            // hook of the one ForwardingFiles at the top.
            return duskvale::OpenedFolder(std::make_unique<Folder>(owner_, std::move(*folder)));
        }
        duskvale::FileResult<QStringList> names() override { return inner_->names(); }
        duskvale::OpenedFile open(const QString& name) override {
            duskvale::OpenedFile file = inner_->open(name);
            if (!file) return file;
            return owner_.wrapKept(std::move(*file));
        }
        duskvale::OpenedFile create(const QString& name) override {
            duskvale::OpenedFile file = inner_->create(name);
            if (!file) return file;
            // Created and opened files share the hook, which is not told which of the two it has.
            return owner_.wrapKept(std::move(*file));
        }
        duskvale::FileDone rename(const QString& from, const QString& to) override {
            return inner_->rename(from, to);
        }
        duskvale::FileDone remove(const QString& name) override { return inner_->remove(name); }
        duskvale::FileDone sync() override { return inner_->sync(); }
        QString path() const override { return inner_->path(); }

    private:
        ForwardingFiles& owner_;
        std::unique_ptr<duskvale::PrivateFolder> inner_;
    };

    duskvale::FileAccess* inner_;
};

}  // namespace testing
