// SPDX-License-Identifier: GPL-3.0-or-later
// Saves in the set-ups players have, on real files in a temporary folder on a real file system:
// where DUSKVALE_TEST_FOLDER names one (tests/filesystems.sh mounts tmpfs, a small full tmpfs
// and FAT through FUSE and runs this there), else the system's temporary folder. Each set-up
// runs for an uncompressed ZSNES state, written in place, and for the real RZIP and gzip states,
// replaced whole. A test loads the state, edits two values, saves, and checks the decoded bytes
// of every file involved, the links, the access lists and attributes, and what else the folders
// hold. Another program's writes meanwhile come from a file seam with hooks and from a window
// whose answers write the file first. With DUSKVALE_TEST_NO_RENAME_OVER set, a rename over an
// existing file is refused, as some FAT drivers refuse it.
#include "fakeview.h"
#include "forwardingfiles.h"
#include "loglines.h"
#include "state/files/backups.h"
#include "state/files/filelog.h"
#include "state/formats/format.h"
#include "state/process.h"
#include "statefile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using duskvale::ChangedFileChoice;
using duskvale::Field;
using duskvale::Process;
using namespace testing;

namespace {

// Native files with a hook before a chosen step, where another program may act.
class HookedFiles final : public ForwardingFiles {
public:
    std::function<void()> beforeOpenForWriting;  // before the save opens the target
    std::function<void()> afterOpenForWriting;   // once the save has the target open
    std::function<void()> beforeWrite;           // before the first byte goes into the target
    std::function<void()> newFileClosed;         // once the new file is complete
    std::function<void()> firstRead;             // before the first read of any file
    std::function<void()> afterSync;             // once the target's written bytes are synced
    std::function<void()> secondByteFails;       // runs, and then that write fails
    bool readsFail = false;                      // as a share that went away
    bool keptFull = false;                       // the backups' store has no room left
    qint64 misplace = 0;  // single bytes written this far before where they were meant to go
    bool failPermissions = false;  // as a file system without access lists
    bool failAttributes = false;   // as one without user attributes
    bool openedOther = false;      // a FIFO or a folder was opened for writing
    bool removesFail = false;      // as a folder the user may not write
    // A rename over an existing file refused, as FAT through Debian 13's fusefat refuses it, on
    // whatever file system the test runs (DUSKVALE_TEST_NO_RENAME_OVER).
    bool noRenameOver = qEnvironmentVariableIsSet("DUSKVALE_TEST_NO_RENAME_OVER");

    duskvale::FileDone replace(const QString& from, const QString& to) override {
        if (noRenameOver && linkStatusOf(to))
            return duskvale::Failure("test", Reason(EEXIST), duskvale::FileError::Is::RefusedOver);
        return ForwardingFiles::replace(from, to);
    }

    duskvale::OpenedFile open(const QString& path, Mode mode) override {
        if (mode == Mode::ReadWrite) Once(beforeOpenForWriting);
        duskvale::OpenedFile file = ForwardingFiles::open(path, mode);
        if (file && mode == Mode::ReadWrite) {
            const auto status = (*file)->status();
            if (status && !status->regular) openedOther = true;
        }
        if (file && mode == Mode::ReadWrite && afterOpenForWriting) Once(afterOpenForWriting);
        return file;
    }
    duskvale::FileDone remove(const QString& path) override {
        if (!removesFail) return ForwardingFiles::remove(path);
        return Fails(Reason(EACCES));
    }

protected:
    std::unique_ptr<duskvale::OpenFile> wrap(std::unique_ptr<duskvale::OpenFile> file,
                                             bool writing) override {
        return std::make_unique<File>(*this, std::move(file), writing);
    }
    std::unique_ptr<duskvale::OpenFile> wrapKept(
        std::unique_ptr<duskvale::OpenFile> file) override {
        return std::make_unique<Kept>(*this, std::move(file));
    }

private:
    static void Once(std::function<void()>& hook) {
        auto run = std::move(hook);
        hook = nullptr;
        if (run) run();
    }
    class File final : public ForwardingFile {
    public:
        File(HookedFiles& owner, std::unique_ptr<OpenFile> inner, bool writing)
            : ForwardingFile(std::move(inner)), owner_(owner), writing_(writing) {}
        duskvale::FileResult<qint64> readAt(qint64 offset, char* data, qint64 size) override {
            Once(owner_.firstRead);
            if (owner_.readsFail) return Fails(Reason(EIO));
            return ForwardingFile::readAt(offset, data, size);
        }
        duskvale::FileDone writeAt(qint64 offset, const char* data, qint64 size) override {
            if (writing_) Once(owner_.beforeWrite);
            if (writing_ && size == 1 && ++bytes_ == 2 && owner_.secondByteFails) {
                Once(owner_.secondByteFails);
                return Fails(Reason(EIO));
            }
            if (size == 1) offset -= owner_.misplace;
            return ForwardingFile::writeAt(offset, data, size);
        }
        duskvale::FileDone copyPermissionsFrom(OpenFile& from) override {
            if (!owner_.failPermissions) return ForwardingFile::copyPermissionsFrom(from);
            return duskvale::Failure("test", Reason(EOPNOTSUPP),
                                     duskvale::FileError::Is::Unsupported);
        }
        duskvale::FileDone copyAttributesFrom(OpenFile& from) override {
            if (!owner_.failAttributes) return ForwardingFile::copyAttributesFrom(from);
            return Fails(QStringLiteral("user.slot: ") + Reason(EOPNOTSUPP));
        }
        duskvale::FileDone sync() override {
            duskvale::FileDone synced = ForwardingFile::sync();
            if (writing_) Once(owner_.afterSync);
            return synced;
        }
        duskvale::FileDone close() override {
            duskvale::FileDone closed = ForwardingFile::close();
            if (writing_) Once(owner_.newFileClosed);
            return closed;
        }

    private:
        HookedFiles& owner_;
        bool writing_;
        int bytes_ = 0;  // single bytes written
    };
    // A file of the backups' store, which fails a write as a full disk does.
    class Kept final : public ForwardingFile {
    public:
        Kept(HookedFiles& owner, std::unique_ptr<OpenFile> inner)
            : ForwardingFile(std::move(inner)), owner_(owner) {}
        duskvale::FileDone writeAt(qint64 offset, const char* data, qint64 size) override {
            if (owner_.keptFull) return Fails(Reason(ENOSPC), duskvale::FileError::Is::NoRoom);
            return ForwardingFile::writeAt(offset, data, size);
        }

    private:
        HookedFiles& owner_;
    };
};

// The states, and where each has its work RAM once decoded.
void States() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<qint64>("wram");
    QTest::newRow("ZSNES") << QStringLiteral("zsnes-2.0.12.zst") << qint64(3091);
    QTest::newRow("RZIP") << QStringLiteral("retroarch-snes9x-rzip.state") << qint64(68519);
    QTest::newRow("gzip") << QStringLiteral("snes9x.000") << qint64(68503);
}

bool InPlace(const QString& state) { return state.endsWith(u".zst"); }

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return QStringLiteral("!");
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool IsLink(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
#else
    return QFileInfo(path).isSymLink();
#endif
}

}  // namespace

class TestSaveSetups : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QTemporaryDir> backups_;
    FakeView view_;
    HookedFiles files_;
    std::unique_ptr<Process> process_;
    QByteArray original_;  // the state's bytes as copied in
    QByteArray content_;   // and decoded

    QString path(const QString& name) const { return dir_->filePath(name); }
    // The backups the window would list for file; none, failing the test, when the store
    // cannot be read.
    std::vector<Process::Backup> backupsOf(const QString& file) {
        auto listed = process_->BackupsOf(file);
        [&] { QVERIFY2(listed, qPrintable(listed.account())); }();
        return listed ? *std::move(listed) : std::vector<Process::Backup>();
    }
    QStringList namesIn(const QString& folder = QString()) const {
        return QDir(folder.isEmpty() ? dir_->path() : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // The real state copied to name (folders made as needed), writable by its owner.
    QString copyState(const QString& state, const QString& name) {
        const QString file = path(name);
        [&] {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            original_ = ReadFile(testing::StatePath(state));
            content_ = Decoded(original_);
            QVERIFY(!content_.isEmpty());
            QVERIFY(WriteFile(file, original_));
            QVERIFY(modesFixed() ||
                    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup));
        }();
        return file;
    }
    // What the edits make of content (the state's as copied in, unless given).
    QByteArray edited(qint64 wram, QByteArray content = {}) const {
        if (content.isEmpty()) content = content_;
        content[OffsetOf(Field::Stage, wram)] = char(60);
        content[OffsetOf(Field::Hearts, wram)] = char(7);
        return content;
    }
    void edit() {
        view_.setText(Field::Stage, QStringLiteral("60"));
        view_.setText(Field::Hearts, QStringLiteral("7"));
    }
    // Loads name and edits it.
    void loadAndEdit(const QString& name) {
        QVERIFY2(process_->LoadState(name), qPrintable(view_.problems.join(u'\n')));
        QVERIFY2(view_.problems.isEmpty(), qPrintable(view_.problems.join(u'\n')));
        edit();
    }
    // The emulator saving a state of its own into the slot, with other values.
    QByteArray emulatorSaves(const QString& file, qint64 wram, int hearts = 50) {
        QByteArray fresh = content_;
        fresh[OffsetOf(Field::Hearts, wram)] = char(hearts);
        fresh[wram + 0x1000] = char(hearts);
        const QByteArray raw =
            duskvale::CodecFor(original_).inPlace() ? fresh : Encoded(original_, fresh);
        [&] { QVERIFY(WriteFile(file, raw)); }();
        return raw;
    }
    void noProblems() {
        QVERIFY2(view_.problems.isEmpty(), qPrintable(view_.problems.join(u'\n')));
        QVERIFY(view_.questions.isEmpty());
        QCOMPARE(view_.busyDepth, 0);
    }
    // The save was refused with one message of the kind given, and the system's reason for
    // `error` in its details when error is not 0.
    void toldOnce(Kind kind, int error = 0) {
        QCOMPARE(view_.problems.size(), 1);
        QCOMPARE(view_.problemKinds[0], kind);
        if (error != 0)
            QVERIFY2(view_.details[0].contains(Reason(error)), qPrintable(view_.told(0)));
    }
    // The file holds what was loaded, and the window still the edits.
    void leftWhole(const QString& file) {
        QCOMPARE(ReadFile(file), original_);
        QCOMPARE(view_.text(Field::Stage), QStringLiteral("60"));
    }
    bool smallFileSystem() const { return qEnvironmentVariableIsSet("DUSKVALE_TEST_SMALL_FS"); }
    bool modesFixed() const { return qEnvironmentVariableIsSet("DUSKVALE_TEST_FIXED_MODES"); }

    // Runs a command as another user where the test is root (nobody, without capabilities), so
    // that what it plants is not the user's; else as the user.
    static bool AsOther(const QStringList& command) {
        QStringList arguments = command;
        QString program = arguments.takeFirst();
#ifdef Q_OS_UNIX
        if (::geteuid() == 0) {
            arguments =
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), program} +
                arguments;
            program = QStringLiteral("setpriv");
        }
#endif
        return Run(program, arguments) != u"!";
    }
    static bool OtherUser() {
#ifdef Q_OS_UNIX
        return ::geteuid() == 0;
#else
        return false;
#endif
    }
    // The modes of path and of everything below it, by their names below it.
    static QMap<QString, int> Modes(const QString& path) {
        QMap<QString, int> modes;
#ifdef Q_OS_UNIX
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0) modes[{}] = st.st_mode & 07777;
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            if (::lstat(QFile::encodeName(name).constData(), &st) == 0)
                modes[name.mid(path.size() + 1)] = st.st_mode & 07777;
        }
#else
        Q_UNUSED(path);
#endif
        return modes;
    }
    // A folder of thirty photos, each its own bytes, that no backup may touch.
    QString photos() {
        const QString folder = path(QStringLiteral("photos"));
        [&] {
            QVERIFY(QDir().mkpath(folder));
            for (int i = 0; i < 30; ++i)
                QVERIFY(WriteFile(folder + QStringLiteral("/photo-%1.jpg").arg(i),
                                  QByteArray(100 + i, char(i))));
            QVERIFY(
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
        }();
        return folder;
    }
    void photosWhole(const QString& folder) {
        const QStringList names = namesIn(folder);
        QCOMPARE(names.size(), 30);
        for (int i = 0; i < 30; ++i)
            QCOMPARE(ReadFile(folder + QStringLiteral("/photo-%1.jpg").arg(i)),
                     QByteArray(100 + i, char(i)));
    }
    // A process of a new run with its store at root.
    void newRun(const QString& root) {
        process_ = std::make_unique<Process>(view_, files_, duskvale::Backups(root));
        view_.process = process_.get();
    }
    // The editor's copies in a state's backup folder.
    static QStringList CopiesIn(const QString& folder) {
        QStringList kept = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        kept.removeAll(QStringLiteral("source"));
        return kept;
    }

private Q_SLOTS:
    // The folders planted below take the umask's mode. Debian 13 gives a user's session 002
    // (pam_umask, where the user's group is the user's own), under which each planted folder
    // would be open to the group and refused as one that others can write: they are planted
    // under 022, as on Debian 12.
    void initTestCase() {
#ifdef Q_OS_UNIX
        ::umask(022);
#endif
    }

    void init() {
        const QString root = qEnvironmentVariable("DUSKVALE_TEST_FOLDER", QDir::tempPath());
        dir_ = std::make_unique<QTemporaryDir>(root + QStringLiteral("/setup-XXXXXX"));
        QVERIFY(dir_->isValid());
        backups_ = std::make_unique<QTemporaryDir>();
        view_ = FakeView();
        files_ = HookedFiles();
        process_ = std::make_unique<Process>(view_, files_, duskvale::Backups(backups_->path()));
        view_.process = process_.get();
    }

    void plainSlot_data() { States(); }
    void plainSlot() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        const QString file = copyState(state, state);
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        noProblems();
        QCOMPARE(Decoded(ReadFile(file)), edited(wram));
        QCOMPARE(namesIn(), QStringList{state});
#ifdef Q_OS_UNIX
        QCOMPARE(QFileInfo(file).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                    QFileDevice::ReadGroup);
#endif
    }

    void linkedSlot_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("wram");
        QTest::addColumn<bool>("absolute");
        for (const bool absolute : {false, true}) {
            const char* how = absolute ? "absolute" : "relative";
            QTest::addRow("ZSNES, %s", how)
                << QStringLiteral("zsnes-2.0.12.zst") << qint64(3091) << absolute;
            QTest::addRow("RZIP, %s", how)
                << QStringLiteral("retroarch-snes9x-rzip.state") << qint64(68519) << absolute;
            QTest::addRow("gzip, %s", how)
                << QStringLiteral("snes9x.000") << qint64(68503) << absolute;
        }
    }
    // The slot in the emulator's folder is a link into another folder; the link stays a link.
    void linkedSlot() {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shortcut on Windows; symbolic links there need the "
              "developer mode or an administrator");
#endif
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        QFETCH(bool, absolute);
        const QString target = copyState(state, QStringLiteral("store/") + state);
        QVERIFY(QDir().mkpath(path(QStringLiteral("slots"))));
        const QString slot = path(QStringLiteral("slots/") + state);
        const QString pointsTo = absolute ? target : QStringLiteral("../store/") + state;
        if (!QFile::link(pointsTo, slot)) QSKIP("this file system has no symbolic links");
        loadAndEdit(slot);
        QVERIFY(process_->SaveState(slot));
        noProblems();
        QVERIFY(IsLink(slot));
        QCOMPARE(QFileInfo(slot).symLinkTarget(), QFileInfo(target).absoluteFilePath());
        QCOMPARE(Decoded(ReadFile(target)), edited(wram));
        QCOMPARE(namesIn(path(QStringLiteral("store"))), QStringList{state});
        QCOMPARE(namesIn(path(QStringLiteral("slots"))), QStringList{state});
        QVERIFY(!process_->ChangedOnDisk(slot));
    }

    void brokenLink_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("wram");
        QTest::addColumn<bool>("loop");
        for (const bool loop : {false, true}) {
            QTest::addRow("ZSNES, %s", loop ? "loop" : "dangling")
                << QStringLiteral("zsnes-2.0.12.zst") << qint64(3091) << loop;
            QTest::addRow("gzip, %s", loop ? "loop" : "dangling")
                << QStringLiteral("snes9x.000") << qint64(68503) << loop;
        }
    }
    // The link's target went away after the load, or the link now leads round in a circle.
    void brokenLink() {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shortcut on Windows; symbolic links there need the "
              "developer mode or an administrator");
#endif
        QFETCH(QString, state);
        QFETCH(bool, loop);
        const QString target = copyState(state, QStringLiteral("store/") + state);
        const QString slot = path(QStringLiteral("slot"));
        if (!QFile::link(target, slot)) QSKIP("this file system has no symbolic links");
        loadAndEdit(slot);
        QVERIFY(QFile::remove(target));
        if (loop) {
            QVERIFY(QFile::remove(slot));
            QVERIFY(QFile::link(path(QStringLiteral("other")), slot));
            QVERIFY(QFile::link(slot, path(QStringLiteral("other"))));
        }
        QVERIFY(!process_->SaveState(slot));
        toldOnce(Kind::DanglingLink, loop ? ELOOP : ENOENT);
        QVERIFY(IsLink(slot));
        QVERIFY(namesIn(path(QStringLiteral("store"))).isEmpty());
        QCOMPARE(namesIn(), loop ? QStringList({QStringLiteral("other"), QStringLiteral("slot"),
                                                QStringLiteral("store")})
                                 : QStringList({QStringLiteral("slot"), QStringLiteral("store")}));
        QCOMPARE(view_.text(Field::Stage), QStringLiteral("60"));
    }

    void accessListAndAttributes_data() { States(); }
    // getfacl and getfattr show the same before and after, and no one gains access.
    void accessListAndAttributes() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        if (QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("setfattr")).isEmpty())
            QSKIP("setfacl or setfattr missing (Debian: acl, attr)");
        const QString file = copyState(state, state);
        // The group's own entry reads only; the mask, which the mode's group bits show, reads
        // and writes for the named user.
        if (Run(QStringLiteral("setfacl"),
                {QStringLiteral("-m"), QStringLiteral("u:nobody:rw-,g::r--,m::rw-"), file}) ==
                u"!" ||
            Run(QStringLiteral("setfattr"), {QStringLiteral("-n"), QStringLiteral("user.slot"),
                                             QStringLiteral("-v"), QStringLiteral("kept"), file}) ==
                u"!")
            QSKIP("this file system keeps no access lists or user attributes");
        const QStringList aclArgs{QStringLiteral("-n"), QStringLiteral("--absolute-names"), file};
        const QStringList attrArgs{QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("-"),
                                   QStringLiteral("--absolute-names"), file};
        const QString acl = Run(QStringLiteral("getfacl"), aclArgs);
        const QString attributes = Run(QStringLiteral("getfattr"), attrArgs);
        QVERIFY2(
            acl.contains(QStringLiteral("group::r--")) && acl.contains(QStringLiteral("mask::rw-")),
            qPrintable(acl));
        QVERIFY(attributes.contains(QStringLiteral("user.slot=\"kept\"")));

        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        noProblems();
        QVERIFY(view_.confirmations.isEmpty());
        QCOMPARE(Run(QStringLiteral("getfacl"), aclArgs), acl);
        QCOMPARE(Run(QStringLiteral("getfattr"), attrArgs), attributes);
        QCOMPARE(Decoded(ReadFile(file)), edited(wram));
        QCOMPARE(namesIn(), QStringList{state});
    }

    void carryOverFails_data() {
        QTest::addColumn<bool>("accessList");  // what cannot be carried: the list, or attributes
        QTest::addColumn<bool>("confirm");
        QTest::newRow("access list, cancel") << true << false;
        QTest::newRow("access list, save") << true << true;
        QTest::newRow("attribute, cancel") << false << false;
        QTest::newRow("attribute, save") << false << true;
    }
    // What the new file cannot be given is asked about first; without its access list it
    // lets no one in whom the list kept out, and the group loses its access rather than gain.
    void carryOverFails() {
        QFETCH(bool, accessList);
        QFETCH(bool, confirm);
        if (QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty())
            QSKIP("setfacl missing (Debian: acl)");
        const QString file = copyState(QStringLiteral("snes9x.000"), QStringLiteral("snes9x.000"));
        if (Run(QStringLiteral("setfacl"),
                {QStringLiteral("-m"), QStringLiteral("u:nobody:rw-,g::r--,m::rw-"), file}) == u"!")
            QSKIP("this file system keeps no access lists");
        (accessList ? files_.failPermissions : files_.failAttributes) = true;
        loadAndEdit(file);
        view_.confirm = confirm;
        QCOMPARE(process_->SaveState(file), confirm);
        QCOMPARE(view_.confirmations.size(), 1);
        QCOMPARE(view_.confirmationKinds[0], Kind::LosesMetadata);
        QVERIFY2(view_.confirmations[0].contains(accessList ? QStringLiteral("access list: ")
                                                            : QStringLiteral("attributes: ")),
                 qPrintable(view_.confirmations[0]));
        QVERIFY(view_.problems.isEmpty());
        QCOMPARE(namesIn(), QStringList{QStringLiteral("snes9x.000")});
        if (!confirm) {
            QCOMPARE(ReadFile(file), original_);
            return;
        }
        QCOMPARE(Decoded(ReadFile(file)), edited(68503));
        const QString acl = Run(QStringLiteral("getfacl"), {QStringLiteral("-n"), file});
        if (accessList) {
            QVERIFY2(!acl.contains(QStringLiteral("user:65534")), qPrintable(acl));
            QVERIFY2(acl.contains(QStringLiteral("group::---")), qPrintable(acl));
        } else {
            QVERIFY2(acl.contains(QStringLiteral("user:65534:rw-")), qPrintable(acl));
        }
    }

    void hardLinks_data() { States(); }
    void hardLinks() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        const QString file = copyState(state, state);
        const QString other = path(QStringLiteral("other-name"));
#ifdef Q_OS_UNIX
        if (::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) != 0)
            QSKIP("this file system has no hard links");
#else
        QSKIP("hard links are a POSIX facility here");
#endif
        loadAndEdit(file);
        view_.confirm = true;
        QVERIFY(process_->SaveState(file));
        QVERIFY(view_.problems.isEmpty());
        QCOMPARE(Decoded(ReadFile(file)), edited(wram));
        if (InPlace(state)) {
            // Written in place: every name leads to the edited file.
            QVERIFY(view_.confirmations.isEmpty());
            QCOMPARE(ReadFile(other), ReadFile(file));
        } else {
            QCOMPARE(view_.confirmations.size(), 1);
            QCOMPARE(view_.confirmationKinds[0], Kind::HardLinks);
            QVERIFY(view_.confirmations[0].contains(QStringLiteral("2 names")));
            QCOMPARE(ReadFile(other), original_);
        }
        QCOMPARE(namesIn(), QStringList({QStringLiteral("other-name"), state}));
    }

    void otherUsersFile_data() { States(); }
    // As root: the file of another user keeps its owner, group and mode, and nothing is asked.
    void otherUsersFile() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
#ifdef Q_OS_UNIX
        if (::geteuid() != 0) QSKIP("only root can save another user's file as that user's");
        const QString file = copyState(state, state);
        const QByteArray name = QFile::encodeName(file);
        if (::chown(name.constData(), 65534, 65534) != 0 || ::chmod(name.constData(), 0664) != 0)
            QSKIP("this file system keeps no owners");
        struct stat before {};
        QCOMPARE(::stat(name.constData(), &before), 0);
        if (before.st_uid != 65534) QSKIP("this file system keeps no owners");
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        noProblems();
        QVERIFY(view_.confirmations.isEmpty());
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(Decoded(ReadFile(file)), edited(wram));
        QCOMPARE(namesIn(), QStringList{state});
#else
        Q_UNUSED(wram);
        QSKIP("owners are a POSIX facility here");
#endif
    }

    void readOnlyFolder_data() { States(); }
    // Run as a user without root's rights (tests/unprivileged.sh): a compressed state cannot
    // be replaced in a folder the user may not write, an uncompressed one is written in place.
    void readOnlyFolder() {
#ifdef Q_OS_WIN
        QSKIP("a folder's read-only attribute on Windows only marks it for Explorer; its files "
              "are made and renamed all the same");
#endif
        QFETCH(QString, state);
        QFETCH(qint64, wram);
#ifdef Q_OS_UNIX
        if (::geteuid() == 0) QSKIP("root writes every folder; the unprivileged run tries this");
#endif
        const QString file = copyState(state, QStringLiteral("slots/") + state);
        const QString folder = path(QStringLiteral("slots"));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        loadAndEdit(file);
        const bool saved = process_->SaveState(file);
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(namesIn(folder), QStringList{state});
        if (InPlace(state)) {
            QVERIFY(saved);
            noProblems();
            QCOMPARE(Decoded(ReadFile(file)), edited(wram));
            return;
        }
        QVERIFY(!saved);
        toldOnce(Kind::NoNewFile);
        QVERIFY2(view_.details[0].contains(Reason(EACCES)), qPrintable(view_.told(0)));
        leftWhole(file);
    }

    void fullFileSystem_data() { States(); }
    // On a file system with no room left: a compressed state is left whole with a message, an
    // uncompressed one still takes its eight bytes.
    void fullFileSystem() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        if (!smallFileSystem()) QSKIP("needs a small file system (tests/filesystems.sh)");
        const QString file = copyState(state, state);
        loadAndEdit(file);
        {
            QFile filler(path(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        const bool saved = process_->SaveState(file);
        QCOMPARE(namesIn(), QStringList({QStringLiteral("filler"), state}));
        QFile::remove(path(QStringLiteral("filler")));
        if (InPlace(state)) {
            QVERIFY(saved);
            noProblems();
            QCOMPARE(Decoded(ReadFile(file)), edited(wram));
            return;
        }
        QVERIFY(!saved);
        toldOnce(Kind::LeftAsItWas);
        QVERIFY2(view_.details[0].contains(Reason(ENOSPC)), qPrintable(view_.told(0)));
        leftWhole(file);
        // With room again, the next Save goes through without a question.
        QVERIFY(process_->SaveState(file));
        QVERIFY(view_.questions.isEmpty());
        QCOMPARE(Decoded(ReadFile(file)), edited(wram));
    }

    // Each refusal of a Save that the system makes says why and what to do, and leaves the
    // file and the window's values as they were. As root the save runs as nobody (seteuid),
    // which root's files then refuse; the full disk needs tests/filesystems.sh's small tmpfs.
    void refusalSaysWhatToDo_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("step");  // %file and %folder stand for their names
        const QString zst = QStringLiteral("zsnes-2.0.12.zst");
        const QString gzip = QStringLiteral("snes9x.000");
        QTest::newRow("0444 file") << QStringLiteral("read-only") << zst
                                   << int(Kind::NotOpenedForWrite)
                                   << QStringLiteral("chmod u+w '%file'");
        QTest::newRow("0444 compressed file") << QStringLiteral("read-only") << gzip
                                              << int(Kind::NotOpenedForWrite)
                                              << QStringLiteral("chmod u+w '%file'");
        QTest::newRow("read-only folder, compressed state")
            << QStringLiteral("read-only folder") << gzip << int(Kind::NoNewFile)
            << QStringLiteral("chmod u+w '%folder'");
        QTest::newRow("another owner") << QStringLiteral("another owner") << zst
                                       << int(Kind::NotOpenedForWrite)
                                       << QStringLiteral("sudo chown \"$USER\" '%file'");
        QTest::newRow("full disk, compressed state")
            << QStringLiteral("full disk") << gzip << int(Kind::LeftAsItWas)
            << QStringLiteral("The disk is full. Make room on it");
        QTest::newRow("vanished") << QStringLiteral("vanished") << zst
                                  << int(Kind::TargetNotFound)
                                  << QStringLiteral("save the state in the emulator again");
    }
    void refusalSaysWhatToDo() {
        QFETCH(QString, setup);
        QFETCH(QString, state);
        QFETCH(int, kind);
        QFETCH(QString, step);
#ifdef Q_OS_UNIX
        const bool root = ::geteuid() == 0;
        if (smallFileSystem() != (setup == u"full disk"))
            QSKIP("the full disk alone runs on the small file system, and only there");
        if (setup == u"another owner" && !root) QSKIP("only root can plant another's file");
        const QString folder = path(QStringLiteral("slots"));
        const QString file = copyState(state, QStringLiteral("slots/") + state);
        const auto give = [&](const QString& name, mode_t mode, bool toNobody) {
            const QByteArray encoded = QFile::encodeName(name);
            if (root && toNobody) QCOMPARE(::chown(encoded.constData(), 65534, 65534), 0);
            QCOMPARE(::chmod(encoded.constData(), mode), 0);
        };
        // nobody reaches the state's folder, and the backups are nobody's own.
        if (root) {
            give(dir_->path(), 0755, false);
            give(backups_->path(), 0700, true);
        }
        const bool others = setup == u"another owner";
        give(folder, 0755, !others);
        give(file, 0644, !others);
        loadAndEdit(file);
        if (setup == u"read-only") give(file, 0444, true);
        if (setup == u"read-only folder") give(folder, 0555, true);
        if (setup == u"vanished") QVERIFY(QFile::rename(file, file + QStringLiteral(".moved")));
        if (setup == u"full disk") {
            QFile filler(path(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        view_.confirm = true;  // a backup the store cannot keep is not what is tried here
        const bool asNobody = root && setup != u"full disk";
        if (asNobody) {
            QCOMPARE(::setegid(65534), 0);
            QCOMPARE(::seteuid(65534), 0);
        }
        const bool saved = process_->SaveState(file);
        if (asNobody) {
            QCOMPARE(::seteuid(0), 0);
            QCOMPARE(::setegid(0), 0);
        }
        QFile::remove(path(QStringLiteral("filler")));
        give(folder, 0755, false);
        QVERIFY(!saved);
        toldOnce(Kind(kind));
        step.replace(QStringLiteral("%file"), file).replace(QStringLiteral("%folder"), folder);
        QVERIFY2(view_.problems[0].contains(step), qPrintable(view_.told(0)));
        QVERIFY2(view_.problems[0].contains(QStringLiteral("your values are still in the window")),
                 qPrintable(view_.told(0)));
        QCOMPARE(view_.text(Field::Stage), QStringLiteral("60"));
        if (setup != u"vanished") QCOMPARE(ReadFile(file), original_);
#else
        QSKIP("owners and modes are a POSIX facility here");
#endif
    }

    void fixedModes_data() { States(); }
    // FAT through FUSE and other file systems without owners or modes: the new file already
    // has what the old one showed, so nothing is asked and nothing fails.
    void fixedModes() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        if (!modesFixed()) QSKIP("needs a file system with fixed modes (tests/filesystems.sh)");
        const QString file = path(state);
        original_ = ReadFile(testing::StatePath(state));
        content_ = Decoded(original_);
        QVERIFY(WriteFile(file, original_));
        const auto mode = QFileInfo(file).permissions();
        loadAndEdit(file);
        QVERIFY2(process_->SaveState(file),
                 qPrintable((view_.confirmations + view_.questions + view_.problems + view_.details)
                                .join(u'\n')));
        noProblems();
        QVERIFY2(view_.confirmations.isEmpty(), qPrintable(view_.confirmations.join(u'\n')));
        QCOMPARE(QFileInfo(file).permissions(), mode);
        QCOMPARE(Decoded(ReadFile(file)), edited(wram));
        QCOMPARE(namesIn(), QStringList{state});
    }

    void longName_data() { States(); }
    // A name of 250 bytes, most of them two-byte letters: the new file's name still fits.
    void longName() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        const QString suffix = u'.' + state.section(u'.', -1);
#ifdef Q_OS_WIN
        // Windows counts a name's UTF-16 units; Wine's file system beneath counts bytes.
        const QString name = QString(250 - suffix.size(), u'x') + suffix;
#else
        QString name = QString((249 - suffix.size()) / 2, QChar(0xE4)) + suffix;
        while (QFile::encodeName(name).size() < 250) name.prepend(u'x');
        QCOMPARE(QFile::encodeName(name).size(), 250);
#endif
        const QString file = path(name);
        {
            QFile probe(file);
            if (!probe.open(QIODevice::WriteOnly)) QSKIP("this file system keeps shorter names");
        }
        copyState(state, name);
        loadAndEdit(file);
        QVERIFY2(process_->SaveState(file), qPrintable(view_.problems.join(u'\n')));
        noProblems();
        QCOMPARE(Decoded(ReadFile(file)), edited(wram));
        QCOMPARE(namesIn(), QStringList{name});
    }

    // A name that is not UTF-8 cannot pass through Qt's names: the load says so plainly and
    // leaves the file alone.
    void nameNotUtf8() {
#ifdef Q_OS_UNIX
        const QByteArray raw = QFile::encodeName(dir_->path()) + "/slot-\xff\xfe.zst";
        const QByteArray state = ReadFile(testing::StatePath(QStringLiteral("zsnes-2.0.12.zst")));
        FILE* out = std::fopen(raw.constData(), "wb");
        if (!out) QSKIP("this file system takes only UTF-8 names");
        QCOMPARE(std::fwrite(state.constData(), 1, size_t(state.size()), out),
                 size_t(state.size()));
        std::fclose(out);
        QVERIFY(!process_->LoadState(QFile::decodeName(raw)));
        toldOnce(Kind::NameNotUtf8);
        struct stat st {};
        QCOMPARE(::stat(raw.constData(), &st), 0);
        QCOMPARE(qint64(st.st_size), qint64(state.size()));
#else
        QSKIP("names are UTF-16 here");
#endif
    }

    void slotReplaced_data() {
        QTest::addColumn<bool>("duringWrite");
        QTest::addColumn<bool>("sameBytes");
        QTest::newRow("after the save opened it") << false << false;
        QTest::newRow("after the save opened it, same bytes") << false << true;
        QTest::newRow("while the bytes were written") << true << false;
    }
    // The emulator puts a new file in the slot by rename while an in-place save runs.
    void slotReplaced() {
#ifdef Q_OS_WIN
        QSKIP("Windows renames nothing over a file that is open, even one shared for deletion: "
              "the emulator cannot replace the slot while a save holds it");
#endif
        QFETCH(bool, duringWrite);
        QFETCH(bool, sameBytes);
        const QString file =
            copyState(QStringLiteral("zsnes-2.0.12.zst"), QStringLiteral("slot.zst"));
        loadAndEdit(file);
        QByteArray fresh;
        auto replaceSlot = [&] {
            fresh = original_;
            if (sameBytes)
                QVERIFY(WriteFile(path(QStringLiteral("next.zst")), original_));
            else
                fresh = emulatorSaves(path(QStringLiteral("next.zst")), 3091);
            QVERIFY(QFile::rename(path(QStringLiteral("next.zst")), path(QStringLiteral("moved"))));
#ifdef Q_OS_UNIX
            QCOMPARE(::rename(QFile::encodeName(path(QStringLiteral("moved"))).constData(),
                              QFile::encodeName(file).constData()),
                     0);
#endif
        };
        (duringWrite ? files_.beforeWrite : files_.afterOpenForWriting) = replaceSlot;
        view_.answer = ChangedFileChoice::Cancel;
        if (sameBytes) {
            // The new file is the slot now, and takes the edits without a question.
            QVERIFY(process_->SaveState(file));
            noProblems();
            QCOMPARE(ReadFile(file), edited(3091));
            return;
        }
        QVERIFY(!process_->SaveState(file));
        QCOMPARE(ReadFile(file), fresh);
        QCOMPARE(view_.text(Field::Stage), QStringLiteral("60"));
        QCOMPARE(namesIn(), QStringList{QStringLiteral("slot.zst")});
        if (duringWrite) {
            // Too late for the last look: the player is told, and the edits stay.
            QVERIFY(view_.questions.isEmpty());
            QCOMPARE(view_.problems.size(), 1);
            QCOMPARE(view_.problemKinds[0], Kind::ReplacedWhileSaving);
        } else {
            QCOMPARE(view_.questions.size(), 1);
            QVERIFY(view_.problems.isEmpty());
        }
    }

    // A file system that puts the bytes elsewhere than they were written (as fusefat does with
    // a write that goes back to an earlier cluster): the file is put back whole, and the
    // player told.
    void misplacedWrite() {
        const QString file = copyState(QStringLiteral("zsnes-2.0.12.zst"), QStringLiteral("s.zst"));
        loadAndEdit(file);
        files_.misplace = 1164;
        QVERIFY(!process_->SaveState(file));
        toldOnce(Kind::MisreadPutBack);
        leftWhole(file);
    }

    void growingWhileRead_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("format");
        QTest::newRow("ZSNES 2.1")
            << QStringLiteral("zsnes-2.1.1.zst") << QStringLiteral("ZSNES 2.1");
        QTest::newRow("gzip") << QStringLiteral("snes9x.000") << QStringLiteral("Snes9x");
    }
    // The emulator is still writing the state when the load starts: the load waits for the
    // whole file and never places a part of it (a ZSNES 2.1 state cut by 30 bytes would pass
    // for a 2.0 one).
    void growingWhileRead() {
        QFETCH(QString, state);
        QFETCH(QString, format);
        const QString file = copyState(state, state);
        QVERIFY(WriteFile(file, original_.left(original_.size() - 31)));
        files_.firstRead = [&] { QVERIFY(WriteFile(file, original_)); };
        QVERIFY2(process_->LoadState(file), qPrintable(view_.problems.join(u'\n')));
        QVERIFY2(process_->LoadedFormat().startsWith(format), qPrintable(process_->LoadedFormat()));
        QCOMPARE(view_.text(Field::Hearts), QStringLiteral("99"));
    }

    void rewrittenDuringQuestion_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("wram");
        QTest::addColumn<QString>("question");
        for (const char* question : {"changed on disk", "backup"}) {
            QTest::addRow("ZSNES, %s", question) << QStringLiteral("zsnes-2.0.12.zst")
                                                 << qint64(3091) << QString::fromLatin1(question);
            QTest::addRow("RZIP, %s", question) << QStringLiteral("retroarch-snes9x-rzip.state")
                                                << qint64(68519) << QString::fromLatin1(question);
        }
        QTest::addRow("gzip, hard link")
            << QStringLiteral("snes9x.000") << qint64(68503) << QStringLiteral("hard link");
    }
    // While a question waits, the emulator saves into the slot: the answer is not taken for
    // leave to overwrite what it wrote; the changed-on-disk question comes (again), and Cancel
    // leaves the emulator's bytes.
    void rewrittenDuringQuestion() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        QFETCH(QString, question);
        const QString file = copyState(state, state);
        loadAndEdit(file);
        if (question == u"changed on disk") {
            emulatorSaves(file, wram, 40);
            view_.answer = ChangedFileChoice::SaveAnyway;
        } else if (question == u"backup") {
            process_ = std::make_unique<Process>(
                view_, files_, duskvale::Backups(path(state) + QStringLiteral("/no")));
            view_.process = process_.get();
            QVERIFY(process_->LoadState(file));
            edit();
            view_.confirm = true;
        } else {
#ifdef Q_OS_UNIX
            QCOMPARE(::link(QFile::encodeName(file).constData(),
                            QFile::encodeName(path(QStringLiteral("other"))).constData()),
                     0);
#else
            QSKIP("hard links are a POSIX facility here");
#endif
            view_.confirm = true;
        }
        QByteArray fresh;
        view_.duringQuestion = [&] {
            fresh = emulatorSaves(file, wram, 50);
            // The next question is answered Cancel.
            view_.answer = ChangedFileChoice::Cancel;
            view_.duringQuestion = nullptr;
        };
        QVERIFY(!process_->SaveState(file));
        QCOMPARE(view_.questions.size(), question == u"changed on disk" ? 2 : 1);
        QCOMPARE(ReadFile(file), fresh);
        QCOMPARE(view_.text(Field::Stage), QStringLiteral("60"));
        QVERIFY(view_.problems.isEmpty());
        QStringList names{state};
        if (question == u"hard link") names.prepend(QStringLiteral("other"));
        QCOMPARE(namesIn(), names);
    }

    void rewrittenBeforeRename_data() { States(); }
    // The emulator saves into the slot in the last moment before the rename (or the in-place
    // write): the last look sees it, the question comes, and Save Anyway builds on the
    // emulator's state.
    void rewrittenBeforeRename() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        const QString file = copyState(state, state);
        loadAndEdit(file);
        QByteArray fresh;
        (InPlace(state) ? files_.afterOpenForWriting : files_.newFileClosed) = [&] {
            fresh = emulatorSaves(file, wram, 50);
        };
        view_.answer = ChangedFileChoice::SaveAnyway;
        QVERIFY(process_->SaveState(file));
        QCOMPARE(view_.questions.size(), 1);
        QByteArray expected = Decoded(fresh);
        QCOMPARE(Decoded(ReadFile(file)), edited(wram, expected));
        QCOMPARE(namesIn(), QStringList{state});
    }

    void touchedOnly_data() { States(); }
    // A new time stamp, or the same bytes written again, is no change: nothing is asked.
    void touchedOnly() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        const QString file = copyState(state, state);
        loadAndEdit(file);
        {
            QFile touched(file);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                                        QFileDevice::FileModificationTime));
        }
        QVERIFY(!process_->ChangedOnDisk(file));
        QVERIFY(process_->SaveState(file));
        noProblems();
        QCOMPARE(Decoded(ReadFile(file)), edited(wram));
    }

    void leftoversRemoved() {
        const QString file = copyState(QStringLiteral("snes9x.000"), QStringLiteral("snes9x.000"));
        const QString old = path(QStringLiteral(".snes9x.000.duskvale-0123abcd.part"));
        const QString recent = path(QStringLiteral(".snes9x.000.duskvale-89abcdef.part"));
        const QString foreign = path(QStringLiteral(".snes9x.000.0123abcd.part"));
        for (const QString& leftover : {old, recent, foreign}) {
            QVERIFY(WriteFile(leftover, "half a state"));
            QFile touched(leftover);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(
                QDateTime::currentDateTime().addDays(leftover == recent ? 0 : -2),
                QFileDevice::FileModificationTime));
        }
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        noProblems();
        QCOMPARE(namesIn(),
                 QStringList({QFileInfo(foreign).fileName(), QFileInfo(recent).fileName(),
                              QStringLiteral("snes9x.000")}));
    }

    // What the player is not shown goes to the file steps' log, with its reason, once the rules
    // turn it on: a leftover that cannot be removed, and a backup store that cannot be read.
    void reasonsLogged_data() {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("logged");
        QTest::newRow("leftover stays") << QStringLiteral("leftover") << Reason(EACCES);
        QTest::newRow("store unreadable") << QStringLiteral("store") << QStringLiteral("store");
    }
    void reasonsLogged() {
        QFETCH(QString, setUp);
        QFETCH(QString, logged);
        QVERIFY(!duskvale::lcFiles().isDebugEnabled());
        // Written in place, the state with two names is looked for among its own copies.
        const QString file = copyState(QStringLiteral("zsnes-2.0.12.zst"), QStringLiteral("s.zst"));
        QString named = file;
        if (setUp == u"leftover") {
            const QString old = path(QStringLiteral(".s.zst.duskvale-0123abcd.part"));
            QVERIFY(WriteFile(old, "half a state"));
            QFile touched(old);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                        QFileDevice::FileModificationTime));
            files_.removesFail = true;
            named = old;
        } else {
            const QString other = path(QStringLiteral("other-name"));
#ifdef Q_OS_UNIX
            if (::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()))
                QSKIP("this file system has no hard links");
#else
            QSKIP("hard links are a POSIX facility here");
#endif
            const QString blocked = path(QStringLiteral("data"));
            QVERIFY(WriteFile(blocked, "not a folder"));
            newRun(blocked + QStringLiteral("/backups"));
            view_.confirm = true;  // to save without a backup
        }
        LogLines log(QStringLiteral("duskvale.files.debug=true"));
        loadAndEdit(file);
        const bool saved = process_->SaveState(file);
        log.stop();
        const QStringList& lines = log.lines();
        QVERIFY(saved);
        QVERIFY(view_.problems.isEmpty());
        const QStringList found = lines.filter(QStringLiteral("duskvale.files: "))
                                      .filter(QFileInfo(named).fileName())
                                      .filter(logged);
        QVERIFY2(!found.isEmpty(), qPrintable(lines.join(u'\n')));
    }

    void backupBeforeFirstWrite_data() { States(); }
    // A run keeps a copy before its first write, and again before it writes over a state that
    // another program saved since: never over bytes of which no copy is kept.
    void backupBeforeFirstWrite() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        const QString file = copyState(state, state);
        const duskvale::Backups backups(backups_->path());
        const QString folder = backups.folderFor(file);
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        view_.setText(Field::Stage, QStringLiteral("61"));
        QVERIFY(process_->SaveState(file));
        noProblems();
        QStringList kept = QDir(folder).entryList(QDir::Files, QDir::Name);
        QVERIFY(kept.removeOne(QStringLiteral("source")));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(ReadFile(folder + u'/' + kept[0]), original_);
        QCOMPARE(ReadFile(folder + QStringLiteral("/source")).trimmed(),
                 QFile::encodeName(QFileInfo(file).absoluteFilePath()));
        QCOMPARE(namesIn(), QStringList{state});

        const QByteArray theirs = emulatorSaves(file, wram);
        view_.answer = ChangedFileChoice::SaveAnyway;
        view_.setText(Field::Stage, QStringLiteral("62"));
        QVERIFY(process_->SaveState(file));
        QCOMPARE(view_.questions.size(), 1);
        kept = CopiesIn(folder);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(ReadFile(folder + u'/' + kept[1]), theirs);
    }

    // Each run keeps one copy; the newest twenty stay.
    void backupsCapped() {
        const QString file = copyState(QStringLiteral("zsnes-2.0.12.zst"), QStringLiteral("s.zst"));
        const duskvale::Backups backups(backups_->path());
        QByteArray last;
        for (int run = 0; run < duskvale::Backups::kKept + 3; ++run) {
            Process process(view_, files_, backups);
            view_.process = &process;
            QVERIFY(process.LoadState(file));
            last = ReadFile(file);
            view_.setText(Field::Stage, QString::number(run));
            QVERIFY(process.SaveState(file));
            QTest::qWait(2);
        }
        view_.process = process_.get();
        QStringList kept = QDir(backups.folderFor(file)).entryList(QDir::Files, QDir::Name);
        QVERIFY(kept.removeOne(QStringLiteral("source")));
        QCOMPARE(kept.size(), duskvale::Backups::kKept);
        QCOMPARE(ReadFile(backups.folderFor(file) + u'/' + kept.back()), last);
        // The oldest went first: the oldest kept holds the state before the fourth run's save.
        QCOMPARE(ByteOf(ReadFile(backups.folderFor(file) + u'/' + kept.front()), Field::Stage), 2);
    }

    void backupFolderUnwritable_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel") << false;
        QTest::newRow("save without it") << true;
    }
    void backupFolderUnwritable() {
        QFETCH(bool, confirm);
        const QString file = copyState(QStringLiteral("snes9x.000"), QStringLiteral("snes9x.000"));
        // A file where the backups' folder would go.
        const QString blocked = path(QStringLiteral("data"));
        QVERIFY(WriteFile(blocked, "not a folder"));
        process_ = std::make_unique<Process>(
            view_, files_, duskvale::Backups(blocked + QStringLiteral("/backups")));
        view_.process = process_.get();
        loadAndEdit(file);
        view_.confirm = confirm;
        QCOMPARE(process_->SaveState(file), confirm);
        QCOMPARE(view_.confirmations.size(), 1);
        QCOMPARE(view_.confirmationKinds[0], Kind::NoBackup);
        QVERIFY(view_.problems.isEmpty());
        QCOMPARE(ReadFile(file) == original_, !confirm);
        QCOMPARE(namesIn(), QStringList({QStringLiteral("data"), QStringLiteral("snes9x.000")}));
    }

    void backupStore_data() {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<bool>("refused");
        QTest::newRow("root is a link") << QStringLiteral("root link") << true;
        QTest::newRow("root is another's folder") << QStringLiteral("root foreign") << true;
        QTest::newRow("root writable by others") << QStringLiteral("root open") << true;
        QTest::newRow("state's folder is a link") << QStringLiteral("folder link") << true;
        QTest::newRow("copies and source are links") << QStringLiteral("copy links") << false;
        QTest::newRow("other files among the copies") << QStringLiteral("other files") << false;
        QTest::newRow("an empty note of the full name") << QStringLiteral("empty source") << false;
        QTest::newRow("data folder writable by others") << QStringLiteral("shared data") << false;
    }
    // What another user may plant where the backups go: nothing outside the editor's own
    // copies is written or removed, a store that is not private is asked about, as any backup
    // that fails, and Cancel leaves the state as it was.
    void backupStore() {
#ifdef Q_OS_WIN
        QSKIP("what other users plant in a shared store (links, modes) is a POSIX set-up; on "
              "Windows the store is in the user's profile, closed to others by its access list");
#endif
        QFETCH(QString, plant);
        QFETCH(bool, refused);
        const QString file = copyState(QStringLiteral("zsnes-2.0.12.zst"), QStringLiteral("s.zst"));
        const QString victim = photos();
        QVERIFY(QFile::setPermissions(dir_->path(), QFileDevice::Permissions(0x7755)));
        // The data folder is shared, as a user's XDG_DATA_HOME may be.
        const QString data = path(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QFile::setPermissions(data, QFileDevice::Permissions(0x7777)));
        const QString root = data + QStringLiteral("/backups");
        const duskvale::Backups backups(root);
        const QString folder = backups.folderFor(file);
        const QString folderName = QFileInfo(folder).fileName();
        if (plant == u"root link") {
            QVERIFY(AsOther({QStringLiteral("ln"), QStringLiteral("-s"), victim, root}));
        } else if (plant == u"root foreign") {
            if (!OtherUser()) QSKIP("only root can act as another user");
            QVERIFY(AsOther(
                {QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("777"), root}));
        } else if (plant == u"root open") {
            QVERIFY(QDir().mkpath(root));
            QVERIFY(QFile::setPermissions(root, QFileDevice::Permissions(0x7777)));
        } else if (plant == u"folder link") {
            QVERIFY(QDir().mkpath(root));
            QVERIFY(QFile::link(victim, folder));
        } else if (plant == u"copy links" || plant == u"other files") {
            // Twenty-five names of the editor's pattern and the note, all links to photos; or
            // files of other names beside twenty-two old copies.
            QVERIFY(QDir().mkpath(folder));
            for (int i = 0; i < 25; ++i) {
                const QString name =
                    QStringLiteral("2020-01-01 00.00.%1.000 UTC s.zst").arg(i, 2, 10, QChar(u'0'));
                if (plant == u"copy links") {
                    QVERIFY(QFile::link(victim + QStringLiteral("/photo-%1.jpg").arg(i),
                                        folder + u'/' + name));
                } else if (i < 22) {
                    QVERIFY(WriteFile(folder + u'/' + name, "old copy"));
                }
                if (plant == u"other files")
                    QVERIFY(WriteFile(folder + QStringLiteral("/photo-%1.jpg").arg(i), "mine"));
            }
            if (plant == u"copy links")
                QVERIFY(QFile::link(victim + QStringLiteral("/photo-29.jpg"),
                                    folder + QStringLiteral("/source")));
        } else if (plant == u"empty source") {
            // As a full disk left it.
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(WriteFile(folder + QStringLiteral("/source"), QByteArray()));
        }
        newRun(root);
        loadAndEdit(file);
        view_.confirm = false;
        QCOMPARE(process_->SaveState(file), !refused);
        photosWhole(victim);
        QVERIFY(view_.problems.isEmpty());
        if (refused) {
            QCOMPARE(view_.confirmations.size(), 1);
            QCOMPARE(view_.confirmationKinds[0], Kind::NoBackup);
            leftWhole(file);
            if (plant != u"root link") QVERIFY(!QFileInfo::exists(folder) || IsLink(folder));
            return;
        }
        QVERIFY2(view_.confirmations.isEmpty(), qPrintable(view_.confirmations.join(u'\n')));
        QCOMPARE(Decoded(ReadFile(file)), edited(3091));
        QCOMPARE(ReadFile(folder + QStringLiteral("/source")).trimmed(),
                 QFile::encodeName(QFileInfo(file).absoluteFilePath()));
        QVERIFY(!IsLink(folder + QStringLiteral("/source")));
        const QStringList copies = CopiesIn(folder);
        if (plant == u"copy links") {
            // Links are never removed as copies: all stay, with the new copy.
            QCOMPARE(copies.size(), 26);
        } else if (plant == u"other files") {
            // The newest twenty of the editor's copies stay, and every other file.
            QCOMPARE(copies.size(), 25 + 20);
            for (int i = 0; i < 25; ++i)
                QVERIFY(copies.contains(QStringLiteral("photo-%1.jpg").arg(i)));
            QVERIFY(!copies.contains(QStringLiteral("2020-01-01 00.00.01.000 UTC s.zst")));
            QVERIFY(copies.contains(QStringLiteral("2020-01-01 00.00.03.000 UTC s.zst")));
        }
        const QStringList fresh =
            copies.filter(QRegularExpression(QStringLiteral("^20(2[1-9]|[3-9])")));
        QCOMPARE(fresh.size(), 1);
        QCOMPARE(ReadFile(folder + u'/' + fresh[0]), original_);
    }

    // Under umask 000, a private state's backups are made for the user alone: every folder
    // made is 0700, every file 0600.
    void backupModes() {
#ifdef Q_OS_UNIX
        const QString file = copyState(QStringLiteral("snes9x.000"), QStringLiteral("snes9x.000"));
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString data = path(QStringLiteral("data"));
        const mode_t before = ::umask(0);
        newRun(data + QStringLiteral("/made/here/backups"));
        loadAndEdit(file);
        const bool saved = process_->SaveState(file);
        ::umask(before);
        QVERIFY(saved);
        noProblems();
        const auto privateModes = [&](const QString& top, int entries) {
            const QMap<QString, int> modes = Modes(top);
            QCOMPARE(modes.size(), entries);
            for (auto it = modes.begin(); it != modes.end(); ++it) {
                const bool folder = QFileInfo(top + u'/' + it.key()).isDir();
                QVERIFY2(it.value() == (folder ? 0700 : 0600),
                         qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(it.value(), 0, 8)));
            }
        };
        privateModes(data, 1 + 4 + 2);
        // A store as earlier versions left it, readable by all, is closed to others by the next
        // run's backup; the folders it is in are the user's to choose.
        const QString store = data + QStringLiteral("/made/here/backups");
        const QMap<QString, int> made = Modes(store);
        for (auto it = made.begin(); it != made.end(); ++it) {
            const QByteArray name = QFile::encodeName(store + u'/' + it.key());
            QCOMPARE(::chmod(name.constData(), it.value() == 0700 ? 0755 : 0644), 0);
        }
        newRun(data + QStringLiteral("/made/here/backups"));
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        privateModes(store, 1 + 1 + 3);
#else
        QSKIP("modes are a POSIX facility here");
#endif
    }

    // A copy or the note that has another name too (a tool that merges equal files into hard
    // links made it so) is that other file as well: closing the store to others leaves its mode
    // alone, as the store's folders already keep others out.
    void linkedBackups() {
#ifdef Q_OS_UNIX
        const QString file = copyState(QStringLiteral("snes9x.000"), QStringLiteral("s.000"));
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        const QString folder = duskvale::Backups(backups_->path()).folderFor(file);
        const QStringList copies = CopiesIn(folder);
        QCOMPARE(copies.size(), 1);
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        for (const QString& name : {copies[0], QStringLiteral("source")}) {
            const QByteArray other = QFile::encodeName(elsewhere.filePath(name));
            if (::link(QFile::encodeName(folder + u'/' + name).constData(), other.constData()) != 0)
                QSKIP("the temporary folders are not on one file system with hard links");
            QCOMPARE(::chmod(other.constData(), 0644), 0);
        }
        newRun(backups_->path());
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        noProblems();
        QCOMPARE(CopiesIn(folder).size(), 2);
        for (const QString& name : {copies[0], QStringLiteral("source")})
            QCOMPARE(Modes(elsewhere.filePath(name)).value({}), 0644);
#else
        QSKIP("hard links and modes are a POSIX facility here");
#endif
    }

    // A tool that merges equal files makes the state, just put back, one file with the copy it
    // was put back from. The next in-place Save writes into that copy too, so it keeps the
    // state's bytes as a copy again first, although this run wrote them itself.
    void stateLinkedToItsCopy() {
#ifdef Q_OS_UNIX
        const QString file = copyState(QStringLiteral("zsnes-2.0.12.zst"), QStringLiteral("s.zst"));
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        const auto listed = backupsOf(file);
        QCOMPARE(int(listed.size()), 1);
        view_.confirm = true;
        QVERIFY(process_->RestoreBackup(file, listed[0].copy));
        QCOMPARE(ReadFile(file), original_);
        const QString folder = duskvale::Backups(backups_->path()).folderFor(file);
        const QByteArray copy = QFile::encodeName(folder + u'/' + listed[0].copy.name);
        QVERIFY(QFile::remove(file));
        if (::link(copy.constData(), QFile::encodeName(file).constData()) != 0)
            QSKIP("the state's and the backups' folders are not on one file system");
        edit();
        QVERIFY(process_->SaveState(file));
        noProblems();
        QCOMPARE(ReadFile(file), edited(3091));
        QStringList holding;
        for (const QString& name : CopiesIn(folder))
            if (ReadFile(folder + u'/' + name) == original_) holding << name;
        QCOMPARE(holding.size(), 1);
#else
        QSKIP("hard links are a POSIX facility here");
#endif
    }

    void backupsFull_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("confirm");
        for (const bool confirm : {false, true}) {
            QTest::addRow("3 KB, %s", confirm ? "save" : "cancel")
                << QStringLiteral("retroarch-snes9x-rzip.state") << confirm;
            QTest::addRow("300 KB, %s", confirm ? "save" : "cancel")
                << QStringLiteral("zsnes-2.0.12.zst") << confirm;
        }
    }
    // The backups' file system is full (a small tmpfs as root, the file seam otherwise): the
    // user is asked, and no copy, whole or in part, is left.
    void backupsFull() {
        QFETCH(QString, state);
        QFETCH(bool, confirm);
        const QString file = copyState(state, state);
        QString root;
        QString filler;
        std::unique_ptr<QTemporaryDir> full;
        if (smallFileSystem()) {
            // The state elsewhere, the store on the small file system, which is filled.
            full = std::move(dir_);
            dir_ = std::make_unique<QTemporaryDir>();
            copyState(state, state);
            root = full->filePath(QStringLiteral("backups"));
            filler = full->filePath(QStringLiteral("filler"));
            QFile fill(filler);
            QVERIFY(fill.open(QIODevice::WriteOnly));
            const QByteArray block(512, 'f');
            while (fill.write(block) == block.size() && fill.flush()) {
            }
        } else {
            root = backups_->filePath(QStringLiteral("full"));
            files_.keptFull = true;
        }
        const QString slot = path(state);
        newRun(root);
        loadAndEdit(slot);
        view_.confirm = confirm;
        QCOMPARE(process_->SaveState(slot), confirm);
        if (!filler.isEmpty()) QFile::remove(filler);
        QCOMPARE(view_.confirmations.size(), 1);
        QCOMPARE(view_.confirmationKinds[0], Kind::NoBackup);
        QVERIFY2(view_.confirmations[0].contains(Reason(ENOSPC)),
                 qPrintable(view_.confirmations[0]));
        const duskvale::Backups backups(root);
        QVERIFY(CopiesIn(backups.folderFor(slot)).isEmpty());
        if (!confirm) {
            leftWhole(slot);
            return;
        }
        QCOMPARE(Decoded(ReadFile(slot)), edited(InPlace(state) ? 3091 : 68519));
        static_cast<void>(file);
    }

    void slotWrittenDuringSync_data() {
        QTest::addColumn<int>("grows");
        QTest::addColumn<bool>("failing");
        QTest::newRow("same size") << 0 << false;
        QTest::newRow("another size") << 1000 << false;
        QTest::newRow("between two bytes, which fail, as the reads after") << 0 << true;
    }
    // The emulator saves into the slot, in place, in the moment after the eight bytes were
    // synced (or between two of them, whose write fails, and so does every read after it):
    // its bytes are left as it wrote them, the player is told, the edits stay, and the next
    // Save asks about the changed file.
    void slotWrittenDuringSync() {
        QFETCH(int, grows);
        QFETCH(bool, failing);
        const QString file = copyState(QStringLiteral("zsnes-2.0.12.zst"), QStringLiteral("s.zst"));
        loadAndEdit(file);
        QByteArray fresh = content_;
        // Every value the emulator writes differs from the loaded one.
        for (const auto& spec : duskvale::kFields)
            fresh[OffsetOf(spec.field, 3091)] = char(fresh[OffsetOf(spec.field, 3091)] ^ 1);
        fresh[OffsetOf(Field::Hearts, 3091)] = char(50);
        fresh[3091 + 0x1000] = char(50);
        fresh += QByteArray(grows, 'g');
        const auto emulatorWrites = [&] {
            QFile slot(file);
            QVERIFY(slot.open(QIODevice::ReadWrite));
            QCOMPARE(slot.write(fresh), fresh.size());
        };
        if (failing) {
            files_.secondByteFails = [&] {
                emulatorWrites();
                files_.readsFail = true;
            };
        } else {
            files_.afterSync = emulatorWrites;
        }
        QVERIFY(!process_->SaveState(file));
        files_.readsFail = false;
        // Between two bytes nothing can be put back, as the file cannot be read: part of the
        // values may be in it.
        toldOnce(failing ? Kind::WriteFailedPartly : Kind::OthersWroteMeanwhile);
        QCOMPARE(ReadFile(file), fresh);
        QCOMPARE(view_.text(Field::Stage), QStringLiteral("60"));
        // The next Save asks about the new state, or refuses one of no length ZSNES writes.
        view_.answer = ChangedFileChoice::Cancel;
        QVERIFY(!process_->SaveState(file));
        QCOMPARE(view_.questions.size(), grows == 0 ? 1 : 0);
        QCOMPARE(view_.problems.size(), grows == 0 ? 1 : 2);
        QCOMPARE(ReadFile(file), fresh);
    }

    void namedLikeLeftover_data() { States(); }
    // A player opens an old leftover to recover it: its own Save keeps it, and backs it up.
    void namedLikeLeftover() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        const QString name = QStringLiteral(".slot.duskvale-0123abcd.part");
        const QString file = copyState(state, name);
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                QFileDevice::FileModificationTime));
        old.close();
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        noProblems();
        QCOMPARE(Decoded(ReadFile(file)), edited(wram));
        QCOMPARE(namesIn(), QStringList{name});
        const QStringList copies = CopiesIn(duskvale::Backups(backups_->path()).folderFor(file));
        QCOMPARE(copies.size(), 1);
    }

    // Where the store is: a relative XDG_DATA_HOME is no data folder, and without an absolute
    // home there is no store, so Save asks.
    void environment_data() {
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("asked");  // what Save's question says, when it asks
        const QString noHome = QStringLiteral("HOME is not set to an absolute folder");
        QTest::newRow("absolute XDG_DATA_HOME")
            << QByteArray("/x/data") << QByteArray("/h") << QStringLiteral("/x/data") << QString();
        QTest::newRow("relative XDG_DATA_HOME") << QByteArray("x/data") << QByteArray("/h")
                                                << QStringLiteral("/h/.local/share") << QString();
        QTest::newRow("HOME unset") << QByteArray() << QByteArray() << QString() << noHome;
        QTest::newRow("relative HOME") << QByteArray("x") << QByteArray("h") << QString() << noHome;
        // As the home of system users is: a home that does not exist is never made, though
        // the folder it would be in can be written. "@" is the test's folder.
        QTest::newRow("HOME missing")
            << QByteArray() << QByteArray("@/gone") << QStringLiteral("@/gone/.local/share")
            << QStringLiteral("/gone");
    }
    void environment() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        QFETCH(QByteArray, xdg);
        QFETCH(QByteArray, home);
        QFETCH(QString, root);
        QFETCH(QString, asked);
        if (home.startsWith('@')) home = QFile::encodeName(dir_->path()) + home.mid(1);
        if (root.startsWith(u'@')) root = dir_->path() + root.mid(1);
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        const QByteArray oldHome = qgetenv("HOME");
        const auto set = [](const char* name, const QByteArray& value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("XDG_DATA_HOME", xdg);
        set("HOME", home);
        QString why;
        const QString got = duskvale::Backups::DefaultRoot(&why);
        const QString file = copyState(QStringLiteral("snes9x.000"), QStringLiteral("snes9x.000"));
        process_ = std::make_unique<Process>(view_, files_);
        view_.process = process_.get();
        set("XDG_DATA_HOME", oldXdg);
        set("HOME", oldHome);
        QCOMPARE(got,
                 root.isEmpty() ? QString() : root + QStringLiteral("/duskvale-editor/backups"));
        if (root.isEmpty()) QVERIFY(why.contains(asked));
        if (asked.isEmpty()) return;
        loadAndEdit(file);
        QVERIFY(!process_->SaveState(file));
        QCOMPARE(view_.confirmations.size(), 1);
        QCOMPARE(view_.confirmationKinds[0], Kind::NoBackup);
        QVERIFY2(view_.confirmations[0].contains(asked), qPrintable(view_.confirmations[0]));
        leftWhole(file);
        if (home.startsWith('/')) QVERIFY(!QFileInfo::exists(QFile::decodeName(home)));
#else
        QSKIP("the XDG folders are those of Linux and the BSDs; backupsInLocalAppData tries "
              "Windows'");
#endif
    }

    void namesWindowsForbids_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a device") << QStringLiteral("CON");
        QTest::newRow("a device with an extension") << QStringLiteral("nul.zst");
        QTest::newRow("a numbered port") << QStringLiteral("COM1.zst");
        QTest::newRow("another stream of a state") << QStringLiteral("slot.zst:hidden");
        QTest::newRow("a last dot") << QStringLiteral("slot.zst.");
    }
    // A name that Windows keeps for a device, or one it would read otherwise than written, is
    // refused before the system is asked, saying why; nothing is made or touched.
    void namesWindowsForbids() {
#ifdef Q_OS_WIN
        QFETCH(QString, name);
        const QString slot = copyState(QStringLiteral("zsnes-2.0.12.zst"), QStringLiteral("slot.zst"));
        QVERIFY(!process_->LoadState(path(name)));
        toldOnce(Kind::NotFound);
        QVERIFY2(view_.details[0].contains(QStringLiteral("Windows")), qPrintable(view_.details[0]));
        QCOMPARE(namesIn(), QStringList{QStringLiteral("slot.zst")});
        QCOMPARE(ReadFile(slot), original_);
#else
        QSKIP("names that Windows forbids are any other name here");
#endif
    }

    // On Windows the backups are kept in the user's local application data, which the
    // profile's access list closes to others, whatever XDG_DATA_HOME says.
    void backupsInLocalAppData() {
#ifdef Q_OS_WIN
        const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
        QVERIFY(!local.isEmpty());
        QString why;
        QCOMPARE(duskvale::Backups::DefaultRoot(&why).toLower(),
                 (local + QStringLiteral("/duskvale-editor/backups")).toLower());
        QVERIFY(why.isEmpty());
#else
        QSKIP("a Windows folder");
#endif
    }

    void cjkName_data() { States(); }
    // A name of 252 bytes of three-byte characters gets its backup: the folder's and the copy's
    // names are cut at a character's start within the system's limit.
    void cjkName() {
#ifdef Q_OS_WIN
        QSKIP("Windows counts a name's UTF-16 units, not its bytes; longName tries its limit");
#endif
        QFETCH(QString, state);
        QString name;
        for (int i = 0; i < 84; ++i) name += QChar(0x4E00 + i);
        QCOMPARE(QFile::encodeName(name).size(), 252);
        {
            QFile probe(path(name));
            if (!probe.open(QIODevice::WriteOnly)) QSKIP("this file system keeps shorter names");
        }
        const QString file = copyState(state, name);
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        noProblems();
        const QString folder = duskvale::Backups(backups_->path()).folderFor(file);
        const QString folderName = QFileInfo(folder).fileName();
        QVERIFY(QFile::encodeName(folderName).size() <= 255);
        QVERIFY(!folderName.contains(QChar::ReplacementCharacter));
        QVERIFY(folderName.startsWith(name.left(70)));
        const QStringList copies = CopiesIn(folder);
        QCOMPARE(copies.size(), 1);
        QVERIFY(!copies[0].contains(QChar::ReplacementCharacter));
        QCOMPARE(ReadFile(folder + u'/' + copies[0]), original_);
    }

    void oddNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a newline") << QStringLiteral("a\nb.zst");
        QTest::newRow("a newline at the end") << QStringLiteral("s.zst\n");
        QTest::newRow("control characters") << QStringLiteral("\x01\t\x7f s.zst");
        QTest::newRow("a copy's count at the start") << QStringLiteral("(2) s.zst");
    }
    // Whatever a state's name holds, its copies are listed and the oldest pruned: twenty-two
    // of an earlier run and the new one leave the newest twenty.
    void oddNames() {
        QFETCH(QString, name);
#ifdef Q_OS_WIN
        if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 32; }))
            QSKIP("Windows allows no control characters in a name");
#endif
        const QString file = copyState(QStringLiteral("zsnes-2.0.12.zst"), name);
        const duskvale::Backups backups(backups_->path());
        const QString folder = backups.folderFor(file);
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < 22; ++i)
            QVERIFY(WriteFile(
                folder +
                    QStringLiteral("/2020-01-01 00.00.%1.000 UTC ").arg(i, 2, 10, QChar(u'0')) +
                    name,
                original_));
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        noProblems();
        QCOMPARE(CopiesIn(folder).size(), duskvale::Backups::kKept);
        const auto kept = backups.copiesOf(files_, file);
        QVERIFY2(kept, qPrintable(kept.account()));
        const auto& listed = *kept;
        QCOMPARE(int(listed.size()), duskvale::Backups::kKept);
        QVERIFY(listed.front().kept.date().year() > 2020);
        QCOMPARE(listed.back().name, QStringLiteral("2020-01-01 00.00.03.000 UTC ") + name);
    }

    // Copies named by a clock that was ahead count as the oldest: they go first, never the
    // copy just kept, and a list of the copies shows them last.
    void copyFromTheFuture() {
        const QString file = copyState(QStringLiteral("zsnes-2.0.12.zst"), QStringLiteral("s.zst"));
        const duskvale::Backups backups(backups_->path());
        const QString folder = backups.folderFor(file);
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < duskvale::Backups::kKept; ++i)
            QVERIFY(WriteFile(
                folder +
                    QStringLiteral("/2099-01-01 00.00.%1.000 UTC s.zst").arg(i, 2, 10, QChar(u'0')),
                original_));
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        noProblems();
        QStringList copies = CopiesIn(folder);
        QCOMPARE(copies.size(), duskvale::Backups::kKept);
        QVERIFY(!copies.contains(QStringLiteral("2099-01-01 00.00.00.000 UTC s.zst")));
        QVERIFY(copies.contains(QStringLiteral("2099-01-01 00.00.01.000 UTC s.zst")));
        const auto kept = backups.copiesOf(files_, file);
        QVERIFY2(kept, qPrintable(kept.account()));
        const auto& listed = *kept;
        QCOMPARE(int(listed.size()), duskvale::Backups::kKept);
        QVERIFY(listed.front().kept.date().year() < 2099);
        QCOMPARE(listed[1].name, QStringLiteral("2099-01-01 00.00.19.000 UTC s.zst"));
        QCOMPARE(listed.back().name, QStringLiteral("2099-01-01 00.00.01.000 UTC s.zst"));
    }

    // Moves the state at file to "moved" and puts a folder, a FIFO or a link to a FIFO in its
    // place, as another user who may write its folder can; false where the file system has no
    // such thing.
    bool plant(const QString& file, const QString& what) {
        if (!QFile::rename(file, path(QStringLiteral("moved")))) return false;
#ifdef Q_OS_UNIX
        if (what == u"folder") return QDir().mkdir(file);
        const QString fifo = what == u"FIFO" ? file : path(QStringLiteral("fifo"));
        if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0) return false;
        return what == u"FIFO" || QFile::link(fifo, file);
#else
        return what == u"folder" && QDir().mkdir(file);
#endif
    }
    // What plant left is still there, and the state moved away was not written.
    void planted(const QString& file, const QString& what) {
        QCOMPARE(ReadFile(path(QStringLiteral("moved"))), original_);
        QStringList names{QStringLiteral("moved"), QFileInfo(file).fileName()};
        if (what == u"link to a FIFO") names << QStringLiteral("fifo");
        names.sort();
        QCOMPARE(namesIn(), names);
        if (what == u"folder") QVERIFY(QFileInfo(file).isDir() && !IsLink(file));
#ifdef Q_OS_UNIX
        struct stat st {};
        if (what == u"FIFO")
            QVERIFY(::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        if (what == u"link to a FIFO") {
            QVERIFY(IsLink(file));
            QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        }
#endif
        QVERIFY(!files_.openedOther);
    }

    void keptChanging_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("save") << QStringLiteral("save");
        QTest::newRow("save anyway") << QStringLiteral("save anyway");
        QTest::newRow("put back") << QStringLiteral("put back");
    }
    // An emulator that saves into the slot again at every write, or at every question once Save
    // Anyway was answered, gets a few tries of the one dialogue of every write; then the player
    // is told, nothing of the editor's is written, and the emulator's last state stays.
    void keptChanging() {
        QFETCH(QString, write);
        const qint64 wram = 68503;
        const QString file = copyState(QStringLiteral("snes9x.000"), QStringLiteral("s.000"));
        loadAndEdit(file);
        std::vector<duskvale::Process::Backup> listed;
        if (write == u"put back") {
            QVERIFY(process_->SaveState(file));
            listed = backupsOf(file);
            QCOMPARE(int(listed.size()), 1);
        }
        int saves = 0;
        QByteArray last;
        std::function<void()> rewrite = [&] {
            last = emulatorSaves(file, wram, 20 + saves++);
            if (write != u"save anyway") files_.newFileClosed = rewrite;
        };
        view_.answer = ChangedFileChoice::SaveAnyway;
        view_.confirm = true;
        if (write == u"save anyway") {
            emulatorSaves(file, wram, 19);
            view_.duringQuestion = rewrite;
        } else {
            files_.newFileClosed = rewrite;
        }
        const bool done = write == u"put back" ? process_->RestoreBackup(file, listed[0].copy)
                                               : process_->SaveState(file);
        files_.newFileClosed = nullptr;
        QVERIFY(!done);
        QCOMPARE(view_.problemKinds.size(), std::size_t(1));
        QCOMPARE(view_.problemKinds[0], write == u"put back" ? Kind::KeptChangingWhilePuttingBack
                                                              : Kind::OthersWroteMeanwhile);
        // Each write may look at the slot twice before it gives up on that round.
        QVERIFY2(saves >= Process::kMostChanges && saves <= 2 * Process::kMostChanges,
                 qPrintable(QString::number(saves)));
        if (write == u"save anyway") QCOMPARE(view_.questions.size(), Process::kMostChanges);
        QCOMPARE(ReadFile(file), last);
    }

    void replacedDuringSave_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("lastLook");  // else just before the state is opened for writing
        for (const char* state : {"zsnes-2.0.12.zst", "snes9x.000"}) {
            for (const char* what : {"folder", "FIFO", "link to a FIFO"}) {
                for (const bool lastLook : {false, true}) {
                    QTest::addRow("%s, %s, %s", state, what,
                                  lastLook ? "at the last look" : "before the open for writing")
                        << QString::fromLatin1(state) << QString::fromLatin1(what) << lastLook;
                }
            }
        }
    }
    // Another user moves the state away during Save and leaves a folder, a FIFO or a link to a
    // FIFO in its place: nothing is written, no file but a regular one is held for writing,
    // the Save neither hangs nor asks, and what was planted stays.
    void replacedDuringSave() {
        QFETCH(QString, state);
        QFETCH(QString, what);
        QFETCH(bool, lastLook);
        const QString file = copyState(state, state);
        loadAndEdit(file);
        bool plantedOk = false;
        const auto plantIt = [&] { plantedOk = plant(file, what); };
        if (!lastLook)
            files_.beforeOpenForWriting = plantIt;
        else
            (InPlace(state) ? files_.afterOpenForWriting : files_.newFileClosed) = plantIt;
        view_.answer = ChangedFileChoice::SaveAnyway;
        const bool saved = process_->SaveState(file);
        if (!plantedOk) QSKIP("this file system cannot hold what is planted");
        QVERIFY(!saved);
        // Refused at the open for writing, or, planted after it, by the read again before the
        // next try.
        toldOnce(lastLook ? Kind::NotReadForSave : Kind::NotOpenedForWrite);
        QVERIFY(view_.questions.isEmpty());
        planted(file, what);
        QCOMPARE(view_.text(Field::Stage), QStringLiteral("60"));
    }

    void replacedBeforePutBack_data() {
        QTest::addColumn<QString>("what");
        for (const char* what : {"folder", "FIFO", "link to a FIFO"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }
    // Between the listing of the backups and the answer to putting one back, another user puts
    // a folder, a FIFO or a link to a FIFO in the state's place: nothing is put back.
    void replacedBeforePutBack() {
        QFETCH(QString, what);
        const QString file = copyState(QStringLiteral("snes9x.000"), QStringLiteral("s.000"));
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        QVERIFY(WriteFile(file, original_));
        const auto listed = backupsOf(file);
        QCOMPARE(int(listed.size()), 1);
        bool plantedOk = false;
        view_.confirm = true;
        view_.duringQuestion = [&] { plantedOk = plant(file, what); };
        const bool put = process_->RestoreBackup(file, listed[0].copy);
        if (!plantedOk) QSKIP("this file system cannot hold what is planted");
        QVERIFY(!put);
        toldOnce(Kind::NotReadForPutBack);
        planted(file, what);
    }

    void restore_data() { States(); }
    // Putting a backup back is a Save of its own: it keeps a backup of what it replaces, and
    // the window shows the state put back.
    void restore() {
        QFETCH(QString, state);
        QFETCH(qint64, wram);
        const QString file = copyState(state, state);
        loadAndEdit(file);
        QVERIFY(process_->SaveState(file));
        const QByteArray saved = ReadFile(file);
        auto listed = backupsOf(file);
        QCOMPARE(int(listed.size()), 1);
        QVERIFY2(listed[0].values.contains(QStringLiteral("Hearts 99")),
                 qPrintable(listed[0].values + listed[0].problem));
        view_.confirm = true;
        QVERIFY(process_->RestoreBackup(file, listed[0].copy));
        QVERIFY2(view_.problems.isEmpty(), qPrintable(view_.problems.join(u'\n')));
        QCOMPARE(view_.confirmations.size(), 1);
        QCOMPARE(view_.confirmationKinds[0], Kind::ConfirmPutBack);
        QCOMPARE(Decoded(ReadFile(file)), content_);
        QCOMPARE(view_.text(Field::Hearts), QStringLiteral("99"));
        listed = backupsOf(file);
        QCOMPARE(int(listed.size()), 2);
        QVERIFY(listed[0].values.contains(QStringLiteral("Hearts 7")));
        QCOMPARE(Decoded(ReadFile(duskvale::Backups(backups_->path()).folderFor(file) + u'/' +
                                  listed[0].copy.name)),
                 edited(wram));
        QCOMPARE(ReadFile(duskvale::Backups(backups_->path()).folderFor(file) + u'/' +
                          listed[0].copy.name),
                 saved);
        QCOMPARE(namesIn(), QStringList{state});
    }
};

QTEST_GUILESS_MAIN(TestSaveSetups)
#include "test_savesetups.moc"
