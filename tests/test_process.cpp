// SPDX-License-Identifier: GPL-3.0-or-later
// Process against a stand-in window that behaves like the real one (a text set runs the change
// event at once; Hearts keeps three characters) and against real files the tests write: the
// limits and change events, loading good and refused files, and saving in place with every
// refusal and failure leaving the file byte-identical.
#include "fakeview.h"
#include "forwardingfiles.h"
#include "state/formats/format.h"
#include "state/number.h"
#include "state/process.h"
#include "statefile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// A quota that a share's close reports; Windows' C runtime has no such error.
#ifndef EDQUOT
#define EDQUOT ENOSPC
#endif

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#endif

using duskvale::ChangedFileChoice;
using duskvale::Field;
using duskvale::Index;
using duskvale::Notice;
using duskvale::Process;
using namespace testing;

namespace {

// Native files, with one chosen step made to fail.
class FaultyFiles final : public ForwardingFiles {
public:
    // The default of -1 matches no write, because the counter it is compared with starts at 0 and
    // only grows. A test sets this after the load, when the step it means to hit is still to come.
    int failWrite = -1;  // which write fails, counted from 0 over the whole run
    bool failSync = false;
    bool failClose = false;
    bool failCreate = false;
    bool failOwner = false;
    bool failReplace = false;
    // Fails the folder's sync only. By then a replaced state already has its new name, so the
    // tests expect this to end as a saved file with a warning and not as a refused save.
    bool failFolderSync = false;
    // Renaming over an existing file is refused with EEXIST, as FAT through Debian 13's fusefat
    // answers; of the renames to a free name, the ones counted here from 0 fail.
    bool noRenameOver = false;
    QList<int> failRenames;
    // Counts only the renames to a free name made while noRenameOver is set. A rename refused
    // because its target exists leaves the counter alone, so the numbers in failRenames name the
    // steps that follow the refusal.
    int renames = 0;
    bool failRemoveAside = false;
    // Counts the writes of all wrapped files together, the failed one included. A failing write
    // uses up its number, so a later write that puts old bytes back is not hit by the same switch.
    int writes = 0;
    // Adds up the bytes that reads really returned; a failed read adds nothing. It lets a test
    // prove that a file was refused without its content being touched.
    qint64 bytesRead = 0;

    // Fails before the real call, so no new file exists and there is nothing to clean up
    // afterwards. EROFS is the error of a read-only file system.
    duskvale::FileResult<NewFile> createBeside(const QString& path) override {
        if (failCreate) return Fails(Reason(EROFS));
        return ForwardingFiles::createBeside(path);
    }
    // With noRenameOver set, a save meets this in stages. The rename over the existing state is
    // refused and not counted; moving the old state aside is then rename 0, giving the new one its
    // name is rename 1, and putting the old one back after a failure is rename 2. failReplace
    // comes first and refuses every rename, whatever the other switches say.
    duskvale::FileDone replace(const QString& from, const QString& to) override {
        if (failReplace) return Fails(Reason(EXDEV));
        if (noRenameOver) {
            if (linkStatusOf(to)) {
                // The RefusedOver mark sets this error apart from the plain failures made by Fails
                // below. It says that the target's existence was the obstacle, which is the case
                // the tests expect to be followed by a move aside.
                return duskvale::Failure("test", Reason(EEXIST),
                                         duskvale::FileError::Is::RefusedOver);
            }
            // The increment happens on each pass, whether or not this rename is to fail. With
            // failRenames {1}, rename 0 goes through, 1 fails with EIO and 2 goes through again.
            if (failRenames.contains(renames++)) return Fails(Reason(EIO));
        }
        return ForwardingFiles::replace(from, to);
    }
    // Only names ending in ".old" are refused, which is how the old state set aside is named.
    // Removing any other file, such as a new one that is no longer wanted, still works while the
    // switch is on.
    duskvale::FileDone remove(const QString& path) override {
        if (failRemoveAside && path.endsWith(QLatin1String(".old"))) return Fails(Reason(EBUSY));
        return ForwardingFiles::remove(path);
    }
    duskvale::FileDone syncFolder(const QString& path) override {
        if (failFolderSync) return Fails(Reason(EIO));
        return ForwardingFiles::syncFolder(path);
    }

protected:
    // The wrapped file keeps a reference to this object, so it must be gone before this object is.
    // The writing flag is handed on because a failing close concerns only files opened for
    // writing.
    std::unique_ptr<duskvale::OpenFile> wrap(std::unique_ptr<duskvale::OpenFile> file,
                                             bool writing) override {
        return std::make_unique<File>(*this, std::move(file), writing);
    }

private:
    // Asks the owner's switches at each call and not when the file is opened, so a test can load
    // with all of them off and set them just before the save.
    class File final : public ForwardingFile {
    public:
        File(FaultyFiles& owner, std::unique_ptr<OpenFile> inner, bool writing)
            : ForwardingFile(std::move(inner)), owner_(owner), writing_(writing) {}
        duskvale::FileResult<qint64> readAt(qint64 offset, char* data, qint64 size) override {
            duskvale::FileResult<qint64> got = ForwardingFile::readAt(offset, data, size);
            // Adds what was read and not what was asked for, so a read that runs into the end of
            // the file counts with its true length.
            if (got) owner_.bytesRead += *got;
            return got;
        }
        duskvale::FileDone writeAt(qint64 offset, const char* data, qint64 size) override {
            // Returns before the real write, so not one byte of the failing write reaches the
            // file. The increment comes first in effect: with failWrite 3 the writes numbered 0, 1
            // and 2 are done, the fourth fails, and a fifth would be done again.
            if (owner_.writes++ == owner_.failWrite) return Fails(Reason(EIO));
            return ForwardingFile::writeAt(offset, data, size);
        }
        duskvale::FileDone sync() override {
            // The written bytes are already in the file when this fails. An in-place save
            // therefore has something to put back, unlike after a failed first write.
            if (owner_.failSync) return Fails(Reason(ENOSPC), duskvale::FileError::Is::NoRoom);
            return ForwardingFile::sync();
        }
        duskvale::FileDone close() override {
            // The real close comes first, so the handle is released even when a failure is
            // reported; otherwise the temporary folder could hold an open file, which Windows does
            // not let go. Files opened only for reading close normally, so that the switch can
            // stay on without disturbing reads.
            duskvale::FileDone closed = ForwardingFile::close();
            if (writing_ && owner_.failClose)
                return Fails(Reason(EDQUOT), duskvale::FileError::Is::NoRoom);
            return closed;
        }
        duskvale::FileDone setOwner(quint64 owner, quint64 group) override {
            // Stands in for a system that does not let this user give a file away. The failure is
            // made here because a test that runs as root, as the owner rows must, would otherwise
            // succeed.
            if (owner_.failOwner) return Fails(Reason(EPERM));
            return ForwardingFile::setOwner(owner, group);
        }

    private:
        FaultyFiles& owner_;
        bool writing_;
    };
};

// A SNES game's ROM image of 1 MiB with its internal header at `at`: title "DUSKVALE", the
// map mode given, checksum and complement that agree; after a copier's 512-byte header if asked.
QByteArray GameImage(qsizetype at, char mapMode, bool copierHeader) {
    QByteArray rom(1 << 20, '\0');
    // Fills the image with a pattern so that it is not one long run of zeros. As 13 is odd, each
    // stretch of 256 bytes takes every byte value once: 5, 18, 31 and so on.
    for (qsizetype i = 0; i < rom.size(); ++i) rom[i] = char((i * 13 + 5) & 0xFF);
    // The title field is 21 bytes wide. The eight letters are padded with 13 blanks to exactly
    // that length, so the replacement does not change the size of the image or move the bytes
    // behind it.
    rom.replace(at, 21, QByteArray("DUSKVALE").leftJustified(21, ' '));
    rom[at + 0x15] = mapMode;
    // The size byte is a power of two counted in KiB: 2 to the 10th is 1024 KiB, which agrees with
    // the 1 << 20 bytes allocated above.
    rom[at + 0x17] = 0x0A;  // 1 MiB
    // The two words are stored low byte first: 0x1234 here and 0xEDCB behind it. Their sum is
    // 0xFFFF, so they are each other's complement. They are fixed values that agree with one
    // another, not sums worked out from the pattern.
    rom[at + 0x1C] = char(0x34);
    rom[at + 0x1D] = char(0x12);
    rom[at + 0x1E] = char(0xCB);
    rom[at + 0x1F] = char(0xED);
    // The zero bytes in front push the internal header back by 512: one placed at 0xFFC0 is found
    // at 0x101C0 of the file. The recognition has to allow for that shift.
    return copierHeader ? QByteArray(512, '\0') + rom : rom;
}

}  // namespace

class TestProcess : public QObject {
    Q_OBJECT

private:
    // Holds the states under test and whatever a save leaves beside them. Replacing or destroying
    // the object removes the folder with its content.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QTemporaryDir> backups_;  // where this run's backups go
    FakeView view_;
    // Process is given this object once, in init, and the tests change its switches afterwards. It
    // is reassigned in place, so its address stays the same for the whole run.
    FaultyFiles files_;
    // Declared after the window and the files it works on, so it is destroyed before them. Moving
    // it above them would let it outlive what it refers to.
    std::unique_ptr<Process> process_;

    QString path(const QString& name) const { return dir_->filePath(name); }
    // A copy of one of the real states, writable by its owner.
    QString copyRealState(const QString& name) {
        // QVERIFY leaves the function by a bare return, which a function that returns a QString
        // cannot contain; hence the lambda inside. After a failed check the test is marked as
        // failed, but the name is still returned and the caller goes on. The permissions are set
        // because a copy takes over those of its source, which may be read-only.
        const QString file = path(name);
        [&] {
            QVERIFY(QFile::copy(testing::StatePath(name), file));
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }();
        return file;
    }
    QStringList filesInDir() const {
        // Hidden files are asked for because the old state that a save sets aside has a name that
        // starts with a dot. Without that flag a leftover would go unseen and the checks for stray
        // files would prove nothing. The names come sorted, which the comparisons with whole lists
        // rely on.
        return QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
    }
    QString writeState(const QString& name, const QByteArray& state) {
        const QString file = path(name);
        [&] { QVERIFY(WriteFile(file, state)); }();
        return file;
    }
    // A window that shows a good file's values, so that a refused load can be seen to change
    // nothing.
    QString loadDefault() {
        // The default state is the one the expected numbers in the tests rest on: among others 3
        // lives, 27 hearts, health 11, stage 14, weapon 3, throw 1 and whip 2. Loading it must
        // tell nothing, so a test that starts here begins with an empty list of problems.
        const QString file = writeState(QStringLiteral("default.zst"), MakeState());
        [&] {
            QVERIFY(process_->LoadState(file));
            QVERIFY(view_.problems.isEmpty());
        }();
        return file;
    }

private Q_SLOTS:
    // Builds the whole set-up anew before each test and each data row. The window and the files
    // are reset in place, and only then is Process made on them, so it starts with no loaded file.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        backups_ = std::make_unique<QTemporaryDir>();
        view_ = FakeView();
        files_ = FaultyFiles();
        // Backups go to a folder of their own. In the state's folder they would turn up in
        // filesInDir, and the tests that expect just one file there would fail.
        process_ = std::make_unique<Process>(view_, files_, duskvale::Backups(backups_->path()));
        // Connects the window back to Process, so that a text set in the window runs the change
        // event that clamps it and moves the bar.
        view_.process = process_.get();
    }

    void clampText_data();
    void clampText();
    void healthBarFollowsHealth_data();
    void healthBarFollowsHealth();

    void loadShowsTheFile_data();
    void loadShowsTheFile();
    void fieldsStandWhereZsnes20PutsThem();
    void realZsnesStates_data();
    void realZsnesStates();
    void loadAcceptsOldHeader();
    void loadRefusesHugeFileUnread();
    void loadWithEmptyNameDoesNothing();
    void loadRefuses_data();
    void loadRefuses();
    void loadShowsUnknownListValuesAsNoSelection();
    void quietLoadTellsNothing();

    void saveWithEmptyNameDoesNothing();
    void loadThenSaveChangesOnlyWhatTheLimitsChanged();
    void saveWritesEachField_data();
    void saveWritesEachField();
    void saveRefusesFieldsWithoutByte_data();
    void saveRefusesFieldsWithoutByte();
    void saveKeepsUnknownListBytes();
    void saveRefusesFileNoLongerAState_data();
    void saveRefusesFileNoLongerAState();
    void saveRefusesUnwritableFile();
    void saveAsksWhenFileChanged_data();
    void saveAsksWhenFileChanged();
    void saveAnywayWritesOnlyChanges_data();
    void saveAnywayWritesOnlyChanges();
    void saveReportsFailingSteps_data();
    void saveReportsFailingSteps();
    void saveWithFailingCloseIsSaved();
    void saveReportsRealWriteFailure();
    void saveKeepsFileIdentity();
    void editsAndChangesOnDisk();
    void saveReplacesCompressedState_data();
    void saveReplacesCompressedState();
    void saveCompressedChangedOnDisk_data();
    void saveCompressedChangedOnDisk();
    void saveCompressedAsksFirst_data();
    void saveCompressedAsksFirst();
    void saveCompressedFailingSteps_data();
    void saveCompressedFailingSteps();
    void saveWithoutRenameOver_data();
    void saveWithoutRenameOver();
};

// Fields travel as their numbers and are turned back by the test. The rows cover both limits:
// Lives runs from 1 to 50 and Health from 0 to 16, and the text is replaced only when its number
// lies outside them.
void TestProcess::clampText_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const int lives = int(Field::Lives), health = int(Field::Health);
    QTest::newRow("51 -> 50") << lives << QStringLiteral("51") << QStringLiteral("50");
    QTest::newRow("50 stays") << lives << QStringLiteral("50") << QStringLiteral("50");
    // The number equals the limit and does not exceed it, so the text stays as typed and is not
    // tidied to 50. In the next row 50.5 exceeds it by a half and is replaced.
    QTest::newRow("50.0 stays") << lives << QStringLiteral("50.0") << QStringLiteral("50.0");
    QTest::newRow("50.5 -> 50") << lives << QStringLiteral("50.5") << QStringLiteral("50");
    QTest::newRow("1e3 -> 50") << lives << QStringLiteral("1e3") << QStringLiteral("50");
    // Too large for a double, so it has to be taken as above every limit and not as an error or as
    // zero. The row for -1e999 asks the same at the lower end.
    QTest::newRow("1e999 -> 50") << lives << QStringLiteral("1e999") << QStringLiteral("50");
    QTest::newRow("-1 -> 0") << health << QStringLiteral("-1") << QStringLiteral("0");
    QTest::newRow("-0.5 -> 0") << health << QStringLiteral("-0.5") << QStringLiteral("0");
    QTest::newRow("-1e999 -> 0") << health << QStringLiteral("-1e999") << QStringLiteral("0");
    // Minus zero is not below 0, so for Health it stays as typed. For Lives, whose lowest value is
    // 1, the same text is below the limit and becomes 1.
    QTest::newRow("-0 stays") << health << QStringLiteral("-0") << QStringLiteral("-0");
    // Health's lower limit goes by the number at the start of the text, here -5, and does not mind
    // the letters after it. Lives treats the same text differently.
    QTest::newRow("-5abc -> 0") << health << QStringLiteral("-5abc") << QStringLiteral("0");
    // Lives stores one below the number shown, so its field holds 1 to 50; below 1 only a text
    // that is wholly a number is replaced.
    QTest::newRow("lives 0 -> 1") << lives << QStringLiteral("0") << QStringLiteral("1");
    QTest::newRow("lives 0.4 -> 1") << lives << QStringLiteral("0.4") << QStringLiteral("1");
    QTest::newRow("lives -1 -> 1") << lives << QStringLiteral("-1") << QStringLiteral("1");
    QTest::newRow("lives -1e999 -> 1") << lives << QStringLiteral("-1e999") << QStringLiteral("1");
    QTest::newRow("lives -0 -> 1") << lives << QStringLiteral("-0") << QStringLiteral("1");
    QTest::newRow("lives 1 stays") << lives << QStringLiteral("1") << QStringLiteral("1");
    QTest::newRow("lives - stays") << lives << QStringLiteral("-") << QStringLiteral("-");
    QTest::newRow("lives -5abc stays")
        << lives << QStringLiteral("-5abc") << QStringLiteral("-5abc");
    QTest::newRow("lives empty stays") << lives << QString() << QString();
    // A text that starts with no number is left for the user to correct and is refused only at the
    // save. Replacing it here would wipe out a text while it is still being typed.
    QTest::newRow("abc stays") << lives << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("x7 stays") << lives << QStringLiteral("x7") << QStringLiteral("x7");
    QTest::newRow("nan stays") << lives << QStringLiteral("nan") << QStringLiteral("nan");
    QTest::newRow("12abc stays") << health << QStringLiteral("12abc") << QStringLiteral("12abc");
    // The upper limit goes by the leading number: 17 is above 16, so the whole text gives way. In
    // the row above, 12 is within the limit and the text keeps its letters.
    QTest::newRow("17abc -> 16") << health << QStringLiteral("17abc") << QStringLiteral("16");
    // Has to be read as a number above 16, which it is when the blanks are passed over: 123. Read
    // only up to the first blank it would be 1 and would stay.
    QTest::newRow("1 2 3 -> 16") << health << QStringLiteral("1 2 3") << QStringLiteral("16");
}

void TestProcess::clampText() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const Field f = Field(field);
    // The change event runs inside this call, and so does the replacement it makes. The text is
    // therefore final when the call returns, and no event loop is needed.
    view_.setText(f, typed);
    QCOMPARE(view_.text(f), shown);
    // A replaced text raises exactly one more change event, and no third.
    QCOMPARE(view_.changeEvents[Index(f)], typed.isEmpty() ? 0 : typed == shown ? 1 : 2);
    // Any limit holds, not only the field's own: a number above it becomes the limit, and
    // anything else stays as the field's own limits left it.
    process_->ClampText(f, 10);
    // Example: typed as 51, Lives shows 50 by now, which is above 10, so the text becomes 10. A
    // Health of 0 is not above 10 and stays.
    QCOMPARE(view_.text(f), duskvale::ReadNumber(shown) > 10 ? QStringLiteral("10") : shown);
}

void TestProcess::healthBarFollowsHealth_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("bar");
    QTest::newRow("15.5") << QStringLiteral("15.5") << QStringLiteral("15.5") << 16;
    QTest::newRow("14.5") << QStringLiteral("14.5") << QStringLiteral("14.5") << 14;
    // A text without a number is kept in the field, and the bar falls to 0 instead of keeping its
    // former length.
    QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("abc") << 0;
    QTest::newRow("-3") << QStringLiteral("-3") << QStringLiteral("0") << 0;
    QTest::newRow("1e999") << QStringLiteral("1e999") << QStringLiteral("16") << 16;
}

void TestProcess::healthBarFollowsHealth() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, bar);
    view_.type(Field::Health, typed);
    QCOMPARE(view_.text(Field::Health), shown);
    QCOMPARE(view_.bar(), bar);

    // Starts the next entry from an empty field, so that the 2 and the 0 typed below form 20 and
    // are not appended to what the row left behind.
    view_.setText(Field::Health, QString());
    QCOMPARE(view_.bar(), 0);
    // Drops the values recorded so far, so that the list compared below holds only those caused by
    // typing 20.
    view_.barValues.clear();
    view_.type(Field::Health, QStringLiteral("20"));
    // After the 2 the bar shows 2; the 0 makes 16, set by the nested event and then the outer.
    QCOMPARE(view_.barValues, (std::vector<int>{2, 16, 16}));
    QCOMPARE(view_.text(Field::Health), QStringLiteral("16"));
}

// Each row puts one byte into the default state and names what the window must show. Lives is
// stored one lower than it is shown, so byte 2 shows 3; the other text fields show the byte
// itself, unless it has to be held at a limit.
void TestProcess::loadShowsTheFile_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("shown");  // for a list, the selected index
    QTest::addColumn<QString>("note");   // what the user is told at load, if anything
    const QString none;
    QTest::newRow("lives 2 shows 3") << int(Field::Lives) << 2 << QStringLiteral("3") << none;
    QTest::newRow("lives 0 shows 1") << int(Field::Lives) << 0 << QStringLiteral("1") << none;
    QTest::newRow("lives 49 shows 50") << int(Field::Lives) << 49 << QStringLiteral("50") << none;
    // The byte 60 means 61 lives, which is above the limit of 50. The note gives the number as the
    // player would see it, 61, and not the stored byte.
    QTest::newRow("lives 60 held at 50")
        << int(Field::Lives) << 60 << QStringLiteral("50")
        << QStringLiteral("Lives: 61 (the game's range: 1 to 50), shown and saved as 50");
    QTest::newRow("hearts 99") << int(Field::Hearts) << 99 << QStringLiteral("99") << none;
    QTest::newRow("hearts 150 in full")
        << int(Field::Hearts) << 150 << QStringLiteral("150") << none;
    // 255 is the largest value a byte can hold, and Hearts shows it without a note. Unlike the
    // other text fields, Hearts has no narrower range to be held to.
    QTest::newRow("hearts 255 in full")
        << int(Field::Hearts) << 255 << QStringLiteral("255") << none;
    QTest::newRow("health 20 held at 16")
        << int(Field::Health) << 20 << QStringLiteral("16")
        << QStringLiteral("Health: 20 (the game's range: 0 to 16), shown and saved as 16");
    QTest::newRow("stage 0") << int(Field::Stage) << 0 << QStringLiteral("0") << none;
    QTest::newRow("stage 67") << int(Field::Stage) << 67 << QStringLiteral("67") << none;
    QTest::newRow("stage 68 held at 67")
        << int(Field::Stage) << 68 << QStringLiteral("67")
        << QStringLiteral("Current Stage: 68 (the game's range: 0 to 67), shown and saved as 67");
    QTest::newRow("stage 255 held at 67")
        << int(Field::Stage) << 255 << QStringLiteral("67")
        << QStringLiteral("Current Stage: 255 (the game's range: 0 to 67)");
    QTest::newRow("weapon 5") << int(Field::Weapon) << 5 << QStringLiteral("5") << none;
    QTest::newRow("enemy 0") << int(Field::Enemy) << 0 << QStringLiteral("0") << none;
}

void TestProcess::loadShowsTheFile() {
    QFETCH(int, field);
    QFETCH(int, byte);
    QFETCH(QString, shown);
    QFETCH(QString, note);
    const QString file = writeState(QStringLiteral("state.zst"), MakeState({{Field(field), byte}}));
    const QByteArray before = Hash(file);

    QVERIFY(process_->LoadState(file));
    const Field f = Field(field);
    // A list is compared by its selected index, written as a number, so that one column of text
    // can serve both kinds of field.
    QCOMPARE(duskvale::Spec(f).kind == duskvale::FieldKind::Text
                 ? view_.text(f)
                 : QString::number(view_.selectedIndex(f)),
             shown);
    // The other fields hold the fixture's values.
    if (f != Field::Weapon) QCOMPARE(view_.selectedIndex(Field::Weapon), 3);
    if (f != Field::Stage) QCOMPARE(view_.text(Field::Stage), QStringLiteral("14"));
    // The bar follows Health: 11 in the default state. The one Health row stores 20, which is held
    // at 16, and the bar must show the held value and not the stored one.
    QCOMPARE(view_.bar(), f == Field::Health ? 16 : 11);
    QCOMPARE(view_.problems.size(), note.isEmpty() ? 0 : 1);
    if (!note.isEmpty()) {
        QCOMPARE(view_.problemKinds[0], Kind::ValuesNote);
        QVERIFY2(view_.problems[0].contains(note), qPrintable(view_.problems[0]));
    }
    // The busy state has to end before a message is shown, or the user would have to answer a
    // dialog under a wait cursor. busyDepth must be back at 0, and the two calls show that it was
    // entered and left just once.
    QVERIFY(!view_.busyDuringMessage);
    QCOMPARE(view_.busyDepth, 0);
    QCOMPARE(view_.busyCalls, 2);  // busy once, and back
    // A load never writes, not even when it shows a value other than the stored one. The held
    // value reaches the file only through a save.
    QCOMPARE(Hash(file), before);

    // The same file again: the same values, and nothing told twice.
    const auto once = view_.texts;
    // Loading the same file again must not repeat the note. That can only work if what was told is
    // remembered beyond the load that told it.
    QVERIFY(process_->LoadState(file));
    QCOMPARE(view_.texts, once);
    QCOMPARE(view_.problems.size(), note.isEmpty() ? 0 : 1);
}

void TestProcess::fieldsStandWhereZsnes20PutsThem() {
    // The byte positions, counted from 1, that editors of ZSNES 1.51 and 2.0 states have used.
    const std::array<int, 8> positions = {3216, 8198, 3234, 8200, 3236, 3238, 3226, 4507};
    for (const auto& spec : duskvale::kFields) {
        // Work RAM starts at 0xC13, which is 3091, in these states. Hearts lies 0x13F2, or 5106,
        // into it: 3091 + 5106 + 1 = 8198, the second entry. The 1 is added because the list
        // counts from 1 and offsets count from 0.
        QCOMPARE(0xC13 + qint64(spec.address - duskvale::kWramBase) + 1,
                 qint64(positions[Index(spec.field)]));
    }
}

void TestProcess::realZsnesStates_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("wramOffset");
    QTest::addColumn<QString>("format");
    // The two versions keep work RAM 30 bytes apart, 3091 against 3121. Writing one version's
    // state at the other's offsets would change the wrong bytes, so the rows check the recognised
    // format as well as the values.
    QTest::newRow("2.0.12") << QStringLiteral("zsnes-2.0.12.zst") << qint64(3091)
                            << QStringLiteral("ZSNES 1.51 or 2.0");
    QTest::newRow("2.1.1") << QStringLiteral("zsnes-2.1.1.zst") << qint64(3121)
                           << QStringLiteral("ZSNES 2.1");
}

void TestProcess::realZsnesStates() {
    QFETCH(QString, name);
    QFETCH(qint64, wramOffset);
    QFETCH(QString, format);
    const QString file = copyRealState(name);
    const QByteArray original = ReadFile(file);

    // The eight values checked below are the same for both rows, as both files hold the same
    // moment of the game as far as these fields go. Only the place they are read from differs.
    QVERIFY(process_->LoadState(file));
    QVERIFY(view_.problems.isEmpty());
    QCOMPARE(process_->LoadedFormat(), format);
    QCOMPARE(view_.text(Field::Lives), QStringLiteral("3"));
    QCOMPARE(view_.text(Field::Hearts), QStringLiteral("99"));
    QCOMPARE(view_.text(Field::Health), QStringLiteral("10"));
    QCOMPARE(view_.text(Field::Stage), QStringLiteral("5"));
    QCOMPARE(view_.selectedIndex(Field::Weapon), 3);
    QCOMPARE(view_.selectedIndex(Field::Throw), 1);
    QCOMPARE(view_.selectedIndex(Field::Whip), 2);
    QCOMPARE(view_.selectedIndex(Field::Enemy), 4);

    view_.setText(Field::Lives, QStringLiteral("8"));
    view_.setText(Field::Hearts, QStringLiteral("42"));
    view_.setSelectedIndex(Field::Enemy, 1);
    QVERIFY(process_->SaveState(file));
    QVERIFY(view_.problems.isEmpty());
    // Starts from a copy of the whole file and changes three bytes in it, so the comparison also
    // catches a write to any other place or a change of size. Lives typed as 8 is stored as 7.
    QByteArray expected = original;
    expected[OffsetOf(Field::Lives, wramOffset)] = char(7);
    expected[OffsetOf(Field::Hearts, wramOffset)] = char(42);
    expected[OffsetOf(Field::Enemy, wramOffset)] = char(1);
    QCOMPARE(ReadFile(file), expected);
}

void TestProcess::loadAcceptsOldHeader() {
    // 199699 bytes is a length this older header is accepted with. The refusal rows use the same
    // header with one byte less and expect it to be called cut short, so the two tests together
    // hold the limit in place.
    const QString old =
        writeState(QStringLiteral("old.zs1"),
                   MakeState({{Field::Stage, 9}}, 199699, "ZSNES Save State File V0.6\x1a\x3c"));
    QVERIFY(process_->LoadState(old));
    QCOMPARE(view_.text(Field::Stage), QStringLiteral("9"));
    QCOMPARE(process_->LoadedFormat(), QStringLiteral("ZSNES 0.60 to 1.42"));
}

void TestProcess::loadRefusesHugeFileUnread() {
    // A sparse gibibyte is larger than any state: refused from its status, before any read.
    const QString large = writeState(QStringLiteral("large.zs2"), MakeState());
    QFile file(large);
    // Makes the file 1073741824 bytes long by moving its end, which most file systems do without
    // storing the added zeros. The header is still that of a good state, so nothing but the size
    // can be the reason for the refusal.
    QVERIFY(file.resize(qint64(1) << 30));
    files_.bytesRead = 0;
    QVERIFY(!process_->LoadState(large));
    QCOMPARE(files_.bytesRead, qint64(0));
    QCOMPARE(view_.problems.size(), 1);
    QCOMPARE(view_.problemKinds[0], Kind::TooLarge);
    QVERIFY2(view_.details[0].contains(QStringLiteral("1073741824 bytes")),
             qPrintable(view_.details[0]));
}

void TestProcess::loadWithEmptyNameDoesNothing() {
    QVERIFY(!process_->LoadState(QString()));
    // With no name the call returns before anything is begun: no busy state, no message, and no
    // change event in any of the eight fields. This is what a cancelled file dialog needs.
    QCOMPARE(view_.busyCalls, 0);
    QVERIFY(view_.problems.isEmpty());
    QCOMPARE(view_.changeEvents, (std::array<int, 8>{}));
}

void TestProcess::loadRefuses_data() {
    // What the user is told, by its kind, and the technical reason in the details.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("told");
    QTest::addColumn<QString>("reason");
    // Keeps each row to one line: the name in the test log, the case that loadRefuses builds by
    // it, the kind of message and a part of its details. The kind is passed as a number and turned
    // back when compared.
    const auto row = [](const char* name, const char* kind, Kind told, const QString& reason) {
        QTest::newRow(name) << QString::fromLatin1(kind) << int(told) << reason;
    };
    const QString unknownLayout = QStringLiteral("layout is not one this editor knows");
    const QString unknown = QStringLiteral("not a save state this editor knows");
    row("missing", "missing", Kind::NotFound, Reason(ENOENT));
    row("directory", "directory", Kind::Folder, QStringLiteral("folder"));
    row("empty", "empty", Kind::Empty, QStringLiteral("It is empty"));
    // The expected text gives the length of the file as found. It is built with kStateSize - 1
    // bytes, so a full state has 274267.
    row("one byte short", "short", Kind::Layout,
        QStringLiteral("ZSNES V143 state of 274266 bytes"));
    row("one byte long", "long", Kind::Layout, unknownLayout);
    // 8200 bytes are just enough to reach all eight fields, whose highest position is 8200 counted
    // from 1. It has to be refused all the same, because most of the work RAM is missing; checking
    // only that the fields are in reach would let it through.
    row("work RAM past the end", "head", Kind::Layout, unknownLayout);
    row("sound switch off, length of sound on", "switch", Kind::Layout,
        QStringLiteral("with the sound processor off"));
    row("V0.6 cut short", "old", Kind::Layout, QStringLiteral("cut short"));
    row("png", "png", Kind::Unknown, unknown);
    row("signature cut", "cut", Kind::Unknown, unknown);
    row("text", "text", Kind::Unknown, unknown);
    row("LoROM game", "lorom", Kind::GameImage, QStringLiteral("\u201CDUSKVALE\u201D"));
    row("HiROM game with a copier's header", "hirom", Kind::GameImage,
        QStringLiteral("\u201CDUSKVALE\u201D"));
    // A header at 0x7FC0 with the map mode that belongs to 0xFFC0 does not count as a game.
    // Without this cross-check, chance bytes in another file could be reported as a ROM image.
    row("LoROM header with a HiROM map mode", "misplaced", Kind::Unknown, unknown);
    row("gzip cut in half", "gzip", Kind::Damaged, QString());
    row("RetroArch state cut short", "retroarch", Kind::Layout, QString());
    row("Mednafen state cut short", "mednafen", Kind::Layout, QString());
#ifdef Q_OS_UNIX
    row("fifo", "fifo", Kind::NotRegular, QStringLiteral("not a regular file"));
    row("device", "device", Kind::NotRegular, QStringLiteral("not a regular file"));
    row("unreadable", "unreadable", Kind::Unreadable, Reason(EACCES));
#endif
}

void TestProcess::loadRefuses() {
    QFETCH(QString, kind);
    QFETCH(int, told);
    QFETCH(QString, reason);
    // Fills the window from a good file first. A refused load then has something to disturb, and
    // the three copies taken next show whether it did, down to the number of change events.
    loadDefault();
    const auto texts = view_.texts;
    const auto indices = view_.indices;
    const auto events = view_.changeEvents;

    QString file = path(kind + QStringLiteral(".zst"));
    if (kind == u"directory") {
        QVERIFY(QDir(dir_->path()).mkdir(kind + QStringLiteral(".zst")));
    } else if (kind == u"empty") {
        QVERIFY(WriteFile(file, {}));
    } else if (kind == u"short") {
        QVERIFY(WriteFile(file, MakeState({}, kStateSize - 1)));
    } else if (kind == u"long") {
        QVERIFY(WriteFile(file, MakeState({}, kStateSize + 1)));
    } else if (kind == u"head") {
        QVERIFY(WriteFile(file, MakeState({}, 8200)));
    } else if (kind == u"switch") {
        QByteArray state = MakeState();
        // Changes the sound switch in the header and leaves the length alone, so the two
        // contradict each other. The state has to be refused although its size is one that is
        // known.
        state[36] = 0;
        QVERIFY(WriteFile(file, state));
    } else if (kind == u"old") {
        QVERIFY(WriteFile(file, MakeState({}, 199698, "ZSNES Save State File V0.6\x1a\x3c")));
    } else if (kind == u"png") {
        // Swaps the first eight bytes for the PNG signature, which has the same length. The file
        // keeps the size of a good state, so it can be turned away only by how it starts.
        QVERIFY(WriteFile(file, QByteArray("\x89PNG\r\n\x1a\n") + MakeState().mid(8)));
    } else if (kind == u"cut") {
        QVERIFY(WriteFile(file, MakeState({}, kStateSize, "ZSNES Save State Fil")));
    } else if (kind == u"text") {
        QVERIFY(WriteFile(file, QByteArray("Lives 10, Hearts 42\n").repeated(100)));
    } else if (kind == u"lorom" || kind == u"hirom" || kind == u"misplaced") {
        QVERIFY(WriteFile(file, GameImage(kind == u"hirom" ? 0xFFC0 : 0x7FC0,
                                          kind == u"lorom" ? 0x20 : 0x31, kind == u"hirom")));
    } else if (kind == u"gzip" || kind == u"retroarch" || kind == u"mednafen") {
        // The copy lies in the folder under its own name, and half of it is written to a file
        // ending in ".zst". The kind expected is still that of the real format, so the content has
        // to decide and not the ending.
        const QString real =
            copyRealState(kind == u"gzip"        ? QStringLiteral("snes9x.000")
                          : kind == u"retroarch" ? QStringLiteral("retroarch-snes9x.state")
                                                 : QStringLiteral("mednafen-snes_faust-raw.mca"));
        const QByteArray whole = ReadFile(real);
        QVERIFY(WriteFile(file, whole.left(whole.size() / 2)));
    }
#ifdef Q_OS_UNIX
    else if (kind == u"fifo") {
        // Opening a pipe to read waits until somebody writes into it, and nobody does here. A load
        // that did not check the kind of file first would hang instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == u"device") {
        // This device never ends, so reading it to the end would go on until memory runs out. The
        // path lies outside the temporary folder, and the test only ever tries to load and save
        // it.
        file = QStringLiteral("/dev/zero");
    } else if (kind == u"unreadable") {
        if (::geteuid() == 0) QSKIP("root reads every file; see the failing-step rows");
        QVERIFY(WriteFile(file, MakeState()));
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    }
#endif
    // Only regular files are hashed. Hashing the pipe or the device would never finish, and a
    // folder or a missing file has no content to compare.
    const bool regular = QFileInfo(file).isFile();
    const QByteArray before = regular ? Hash(file) : QByteArray();

    QVERIFY(!process_->LoadState(file));
    QCOMPARE(view_.problems.size(), 1);
    QCOMPARE(int(view_.problemKinds[0]), told);
    // The first sentence is for a player: it names the file by its name, with no byte counts
    // and no folder.
    QVERIFY2(view_.problems[0].startsWith(
                 QStringLiteral("\u201C%1\u201D").arg(QFileInfo(file).fileName())),
             qPrintable(view_.problems[0]));
    // The sizes belong in the details, which are written for whoever looks into the cause. The
    // message itself has to be of use to a player.
    QVERIFY2(!view_.problems[0].contains(QStringLiteral("bytes")), qPrintable(view_.problems[0]));
    QVERIFY2(!view_.problems[0].contains(QDir::toNativeSeparators(QFileInfo(file).path())),
             qPrintable(view_.problems[0]));
    QVERIFY2(view_.details[0].startsWith(QStringLiteral("File: ") + QDir::toNativeSeparators(file)),
             qPrintable(view_.details[0]));
    QVERIFY2(view_.details[0].contains(reason), qPrintable(view_.details[0]));
    // The path with its label "File: " is only six characters longer than the path. Asking for
    // more than ten makes sure that something follows it, also in the rows that name no reason to
    // look for.
    QVERIFY(view_.details[0].size() > file.size() + 10);
    QVERIFY(!view_.busyDuringMessage);
    QCOMPARE(view_.busyDepth, 0);
    QCOMPARE(view_.texts, texts);
    QCOMPARE(view_.indices, indices);
    QCOMPARE(view_.changeEvents, events);
    if (kind == u"missing") QVERIFY(!QFileInfo::exists(file));
    if (regular) QCOMPARE(Hash(file), before);

    // Refused quietly, it says nothing.
    QVERIFY(!process_->LoadState(file, Notice::Quiet));
    QCOMPARE(view_.problems.size(), 1);

    // A refused file is not the loaded one: a save into it is refused too, and writes nothing.
    view_.setText(Field::Stage, QStringLiteral("33"));
    // The loaded file is still default.zst, so this is a save into a file whose present content
    // was never shown. It must be refused before any question is asked, and a missing target must
    // not be created.
    QVERIFY(!process_->SaveState(file));
    QCOMPARE(view_.problems.size(), 2);
    QCOMPARE(view_.problemKinds[1],
             kind == u"missing" ? Kind::TargetNotFound : Kind::NotReadForSave);
    QVERIFY(view_.questions.isEmpty());
    QVERIFY(view_.confirmations.isEmpty());
    if (kind == u"missing") QVERIFY(!QFileInfo::exists(file));
    if (regular) QCOMPARE(Hash(file), before);
    // The edit survives both the refused load and the refused save, so the user can still save it
    // into the right file.
    QCOMPARE(view_.text(Field::Stage), QStringLiteral("33"));
}

// A reload in the background tells nothing, also of values beyond the game's range; the next
// load the user asks for tells them.
void TestProcess::quietLoadTellsNothing() {
    const QString file = writeState(QStringLiteral("held.zst"),
                                    MakeState({{Field::Health, 20}, {Field::Weapon, 9}}));
    // Quiet suppresses the message but not the holding: Health is shown as 16 at once. What was
    // not told is not counted as told either, and so the second load, with Show, brings the note.
    QVERIFY(process_->LoadState(file, Notice::Quiet));
    QCOMPARE(view_.text(Field::Health), QStringLiteral("16"));
    QVERIFY(view_.problems.isEmpty());
    QVERIFY(process_->LoadState(file, Notice::Show));
    QCOMPARE(view_.problems.size(), 1);
    QVERIFY2(view_.problems[0].contains(QStringLiteral("Health: 20")),
             qPrintable(view_.problems[0]));
    QVERIFY(view_.problems[0].contains(QStringLiteral("Weapon: 9")));
}

void TestProcess::loadShowsUnknownListValuesAsNoSelection() {
    loadDefault();
    // Selects an entry other than the loaded one first. If the load left an unknown byte's list
    // untouched, the 2 would remain and the check for -1 would catch it.
    view_.setSelectedIndex(Field::Weapon, 2);
    const QString file =
        writeState(QStringLiteral("odd.zst"),
                   MakeState({{Field::Weapon, 9}, {Field::Enemy, 200}, {Field::Stage, 5}}));
    QVERIFY(process_->LoadState(file));
    QCOMPARE(view_.selectedIndex(Field::Weapon), -1);
    QCOMPARE(view_.selectedIndex(Field::Enemy), -1);
    QCOMPARE(view_.selectedIndex(Field::Throw), 1);
    QCOMPARE(view_.text(Field::Stage), QStringLiteral("5"));
    QCOMPARE(view_.problems.size(), 1);
    QVERIFY(view_.problems[0].contains(QStringLiteral("Weapon: 9")));
    QVERIFY(view_.problems[0].contains(QStringLiteral("Enemy Health: 200")));
    QVERIFY(!view_.problems[0].contains(QStringLiteral("Can throw")));

    // Told once: not again when the same file is loaded again or refreshed by a save, also
    // when the user has picked an entry for one of the two.
    QVERIFY(process_->LoadState(file));
    // Both lists have no selection here, and the save goes through. An entry is demanded only
    // where the user took a known one away, not where the file's own byte has none.
    QVERIFY(process_->SaveState(file));
    view_.setSelectedIndex(Field::Enemy, 2);
    QVERIFY(process_->SaveState(file));
    QCOMPARE(view_.selectedIndex(Field::Enemy), 2);
    QCOMPARE(view_.problems.size(), 1);
    // A new unknown value, 7 instead of 9, is a new fact about the file and is told. The memory of
    // what was told therefore goes by the values and not only by the file's name.
    QVERIFY(WriteFile(file, MakeState({{Field::Weapon, 7}})));
    QVERIFY(process_->LoadState(file));
    QCOMPARE(view_.problems.size(), 2);
    QVERIFY(view_.problems[1].contains(QStringLiteral("Weapon: 7")));
}

void TestProcess::saveWithEmptyNameDoesNothing() {
    QVERIFY(!process_->SaveState(QString()));
    QCOMPARE(view_.busyCalls, 0);
    QVERIFY(view_.problems.isEmpty());
}

void TestProcess::loadThenSaveChangesOnlyWhatTheLimitsChanged() {
    // Health 20 and stage 70 are beyond their limits and are saved as 16 and 67. Lives 0 is shown
    // as 1 and stored as 0 again, so its byte must not move: the way out has to undo exactly what
    // the way in did.
    const QByteArray original =
        MakeState({{Field::Health, 20}, {Field::Stage, 70}, {Field::Lives, 0}});
    const QString file = writeState(QStringLiteral("limits.zst"), original);
    QVERIFY(process_->LoadState(file));
    QCOMPARE(view_.problems.size(), 1);
    QVERIFY(view_.problems[0].contains(QStringLiteral("Health: 20")));
    QVERIFY(view_.problems[0].contains(QStringLiteral("Current Stage: 70")));
    QVERIFY(process_->SaveState(file));
    // The save tells nothing new. The changes it makes to the two held values were announced by
    // the note at the load.
    QCOMPARE(view_.problems.size(), 1);

    QByteArray expected = original;
    expected[OffsetOf(Field::Health)] = char(16);
    expected[OffsetOf(Field::Stage)] = char(67);
    QCOMPARE(ReadFile(file), expected);

    const QString clean =
        writeState(QStringLiteral("clean.zst"), MakeState({{Field::Hearts, 255}}));
    QVERIFY(process_->LoadState(clean));
    QVERIFY(process_->SaveState(clean));
    // Without a held value, a load followed by a save has to give back the same bytes, also for
    // Hearts at the very top of its range.
    QCOMPARE(ReadFile(clean), MakeState({{Field::Hearts, 255}}));
    QCOMPARE(view_.busyDepth, 0);
}

void TestProcess::saveWritesEachField_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");  // text, or the index to select
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("shown");
    // Fractions are rounded at the save, with halves going to the even number: 15.5 becomes 16 and
    // 2.5 becomes 2. The window then shows the whole number that was written.
    QTest::newRow("health 15.5") << int(Field::Health) << QStringLiteral("15.5") << 16
                                 << QStringLiteral("16");
    QTest::newRow("stage 2.5") << int(Field::Stage) << QStringLiteral("2.5") << 2
                               << QStringLiteral("2");
    QTest::newRow("hearts 200") << int(Field::Hearts) << QStringLiteral("200") << 200
                                << QStringLiteral("200");
    // Digits of other scripts count as digits, and the rows after this one use two more kinds.
    // After the save the field shows the same number in ASCII digits, because the window is
    // refreshed from what was written.
    QTest::newRow("hearts full-width 12")
        << int(Field::Hearts) << QStringLiteral("\uFF11\uFF12") << 12 << QStringLiteral("12");
    QTest::newRow("stage arabic-indic 39")
        << int(Field::Stage) << QStringLiteral("\u0663\u0669") << 39 << QStringLiteral("39");
    QTest::newRow("health devanagari 7 with blanks")
        << int(Field::Health) << QStringLiteral(" \u096D ") << 7 << QStringLiteral("7");
    QTest::newRow("lives 5") << int(Field::Lives) << QStringLiteral("5") << 4
                             << QStringLiteral("5");
    // The top of the range: 50 lives shown are stored as 49. A byte of 50 would show as 51 at the
    // next load and be held.
    QTest::newRow("lives 50") << int(Field::Lives) << QStringLiteral("50") << 49
                              << QStringLiteral("50");
    QTest::newRow("weapon holy water")
        << int(Field::Weapon) << QStringLiteral("3") << 3 << QStringLiteral("3");
    QTest::newRow("whip normal") << int(Field::Whip) << QStringLiteral("0") << 0
                                 << QStringLiteral("0");
    QTest::newRow("enemy full") << int(Field::Enemy) << QStringLiteral("4") << 4
                                << QStringLiteral("4");
}

void TestProcess::saveWritesEachField() {
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(int, byte);
    QFETCH(QString, shown);
    const Field f = Field(field);
    const bool isText = duskvale::Spec(f).kind == duskvale::FieldKind::Text;
    // Starts the lists at entries other than the ones the rows choose, so that each list row
    // really changes its byte.
    const QByteArray original =
        MakeState({{Field::Weapon, 1}, {Field::Whip, 2}, {Field::Enemy, 1}});
    const QString file = writeState(QStringLiteral("edit.zst"), original);
    QVERIFY(process_->LoadState(file));
    if (isText) {
        view_.setText(f, value);
    } else {
        QVERIFY(view_.setSelectedIndex(f, value.toInt()));
    }
    // An edit is expected unless the row happens to ask for the byte the file already holds, in
    // which case there is nothing to save and HasEdits may rightly be false.
    QVERIFY(process_->HasEdits() || ByteOf(original, f) == byte);

    QVERIFY(process_->SaveState(file));
    QVERIFY(view_.problems.isEmpty());
    QByteArray expected = original;
    expected[OffsetOf(f)] = char(byte);
    QCOMPARE(ReadFile(file), expected);
    QCOMPARE(isText ? view_.text(f) : QString::number(view_.selectedIndex(f)), shown);
    QVERIFY(!process_->HasEdits());
    QCOMPARE(view_.busyDepth, 0);
}

void TestProcess::saveRefusesFieldsWithoutByte_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("told");
    const auto row = [](const char* name, Field field, const char* value, Kind told) {
        QTest::newRow(name) << int(field) << QString::fromLatin1(value) << int(told);
    };
    // An empty text and one of blanks get a message of their own. Neither may be written as 0,
    // although a lenient reader of numbers could take it for that.
    row("lives empty", Field::Lives, "", Kind::FieldEmpty);
    row("hearts blanks", Field::Hearts, "  ", Kind::FieldEmpty);
    row("health l6", Field::Health, "l6", Kind::FieldNotNumber);
    row("hearts O9", Field::Hearts, "O9", Kind::FieldNotNumber);
    // A number with letters behind it passes the limits while it is being typed, but a save
    // demands that the whole text is a number. Writing 12 here would store something the user did
    // not clearly ask for.
    row("stage 12abc", Field::Stage, "12abc", Kind::FieldNotNumber);
    row("stage 1e", Field::Stage, "1e", Kind::FieldNotNumber);
    // %3 is a place marker to QString::arg. If the typed text went into the message before a later
    // argument was filled in, the marker would be replaced and the quotation would no longer match
    // what was typed.
    row("lives %3 in the text", Field::Lives, "%3x", Kind::FieldNotNumber);
    row("weapon none", Field::Weapon, "-1", Kind::NoEntry);
}

void TestProcess::saveRefusesFieldsWithoutByte() {
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(int, told);
    const Field f = Field(field);
    const QString file = loadDefault();
    // Makes a valid edit next to the invalid one. The save has to refuse as a whole: the 99 must
    // not reach the file, and it must still stand in the window. The two Hearts rows overwrite it,
    // which is why the check below leaves them out.
    view_.setText(Field::Hearts, QStringLiteral("99"));
    if (duskvale::Spec(f).kind == duskvale::FieldKind::Text) {
        view_.setText(f, value);
    } else {
        view_.setSelectedIndex(f, value.toInt());
    }
    const QByteArray before = Hash(file);
    QVERIFY(!process_->SaveState(file));
    QCOMPARE(view_.problems.size(), 1);
    QCOMPARE(int(view_.problemKinds[0]), told);
    // What was typed is quoted as typed.
    if (Kind(told) == Kind::FieldNotNumber) {
        QVERIFY2(view_.problems[0].contains(QStringLiteral("\u201C%1\u201D").arg(value)),
                 qPrintable(view_.problems[0]));
    }
    QCOMPARE(Hash(file), before);
    // The edits stay as typed.
    if (f != Field::Hearts) QCOMPARE(view_.text(Field::Hearts), QStringLiteral("99"));
    if (duskvale::Spec(f).kind == duskvale::FieldKind::Text) QCOMPARE(view_.text(f), value);
    QCOMPARE(view_.busyDepth, 0);
}

void TestProcess::saveKeepsUnknownListBytes() {
    // Both lists start with bytes that no entry stands for. Weapon is left alone and keeps its 9,
    // while throw gets a choice and becomes 2: only a choice made by the user may replace an
    // unknown byte.
    const QByteArray original = MakeState({{Field::Weapon, 9}, {Field::Throw, 7}});
    const QString file = writeState(QStringLiteral("unknown.zst"), original);
    QVERIFY(process_->LoadState(file));
    view_.setText(Field::Stage, QStringLiteral("20"));
    view_.setSelectedIndex(Field::Throw, 2);
    QVERIFY(process_->SaveState(file));
    const QByteArray saved = ReadFile(file);
    QCOMPARE(ByteOf(saved, Field::Weapon), 9);
    QCOMPARE(ByteOf(saved, Field::Throw), 2);
    QCOMPARE(ByteOf(saved, Field::Stage), 20);
    // The refresh after the save still shows no selection for the byte that was kept. Falling back
    // to an entry here would make the next save overwrite it.
    QCOMPARE(view_.selectedIndex(Field::Weapon), -1);
}

void TestProcess::saveRefusesFileNoLongerAState_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");
    QTest::newRow("deleted") << QStringLiteral("deleted") << Reason(ENOENT);
    QTest::newRow("directory in its place")
        << QStringLiteral("directory") << QStringLiteral("folder");
    // A hundred bytes still hold the whole signature, so the file is recognised as a ZSNES state
    // and refused for its length, not as something unknown.
    QTest::newRow("truncated") << QStringLiteral("truncated")
                               << QStringLiteral("ZSNES V143 state of 100 bytes");
    QTest::newRow("emptied") << QStringLiteral("emptied") << QStringLiteral("It is empty");
    QTest::newRow("another kind of file")
        << QStringLiteral("other") << QStringLiteral("not a save state this editor knows");
#ifdef Q_OS_UNIX
    QTest::newRow("fifo in its place")
        << QStringLiteral("fifo") << QStringLiteral("not a regular file");
#endif
}

void TestProcess::saveRefusesFileNoLongerAState() {
    QFETCH(QString, change);
    QFETCH(QString, reason);
    const QString file = loadDefault();
    view_.setText(Field::Stage, QStringLiteral("30"));
    if (change == u"deleted") {
        QVERIFY(QFile::remove(file));
    } else if (change == u"directory") {
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
    } else if (change == u"truncated") {
        QVERIFY(QFile::resize(file, 100));
    } else if (change == u"emptied") {
        QVERIFY(QFile::resize(file, 0));
    } else if (change == u"fifo") {
        QVERIFY(QFile::remove(file));
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#endif
    } else {
        // Keeps the exact size of a state and changes only how the file begins. A check that
        // compared no more than the size with that of the load would go on and write into it.
        QVERIFY(WriteFile(file, MakeState({}, kStateSize, "PK\x03\x04")));
    }
    // QFileInfo remembers what it has looked up, so this one describes the file before the save.
    // The checks afterwards make new objects to see its state then.
    const QFileInfo info(file);
    const QByteArray before = info.isFile() ? Hash(file) : QByteArray();
    const qint64 size = info.isFile() ? info.size() : -1;

    QVERIFY(!process_->SaveState(file));
    QCOMPARE(view_.problems.size(), 1);
    QVERIFY2(view_.told(0).contains(reason), qPrintable(view_.told(0)));
    QVERIFY(view_.problems[0].contains(QDir::toNativeSeparators(file)));
    // The file has changed since the load, yet the question about that must not come up. Saving
    // anyway could not be offered for a file that is no longer a state.
    QVERIFY(view_.questions.isEmpty());
    QCOMPARE(QFileInfo(file).isFile(), info.isFile());
    if (info.isFile()) {
        QCOMPARE(Hash(file), before);
        QCOMPARE(QFileInfo(file).size(), size);
    }
    QCOMPARE(view_.text(Field::Stage), QStringLiteral("30"));
    QCOMPARE(view_.busyDepth, 0);
}

void TestProcess::saveRefusesUnwritableFile() {
#ifdef Q_OS_UNIX
    if (::geteuid() == 0) QSKIP("root writes every file; the unprivileged run tries this");
#endif
    const QString file = loadDefault();
    // Taking the write permission away after the load leaves the file readable, so the refusal has
    // to come from opening it for writing and not from reading it.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
    // Wine keeps the read-only attribute as the file's mode, which root writes through.
    if (QFile probe(file); probe.open(QIODevice::ReadWrite))
        QSKIP("this user writes a read-only file (Wine run by root)");
    view_.setText(Field::Stage, QStringLiteral("30"));
    const QByteArray before = Hash(file);
    QVERIFY(!process_->SaveState(file));
    QCOMPARE(view_.problems.size(), 1);
    QVERIFY2(view_.details[0].contains(Reason(EACCES)), qPrintable(view_.told(0)));
    QCOMPARE(Hash(file), before);
    QCOMPARE(view_.text(Field::Stage), QStringLiteral("30"));
}

void TestProcess::saveAsksWhenFileChanged_data() {
    QTest::addColumn<bool>("replaced");  // a new file in its place, or the same file rewritten
    QTest::addColumn<int>("answer");
    QTest::newRow("replaced, cancel") << true << int(ChangedFileChoice::Cancel);
    QTest::newRow("replaced, reload") << true << int(ChangedFileChoice::Reload);
    QTest::newRow("replaced, save anyway") << true << int(ChangedFileChoice::SaveAnyway);
    QTest::newRow("rewritten, cancel") << false << int(ChangedFileChoice::Cancel);
    QTest::newRow("rewritten, save anyway") << false << int(ChangedFileChoice::SaveAnyway);
}

void TestProcess::saveAsksWhenFileChanged() {
    QFETCH(bool, replaced);
    QFETCH(int, answer);
    const QString file = loadDefault();
    view_.setText(Field::Stage, QStringLiteral("30"));

    // The emulator saves a new state into the same slot.
    QByteArray fresh = MakeState({{Field::Stage, 50}, {Field::Hearts, 77}});
    // A byte that belongs to none of the fields. It marks the emulator's new state, so that a save
    // built on the old content would be noticed.
    fresh[20000] = 'N';
    if (replaced) {
        const QString next = path(QStringLiteral("next.zst"));
        QVERIFY(WriteFile(next, fresh));
        // The old file is removed first because QFile::rename does not rename over an existing
        // one. The state that follows is another file under the same name, unlike the rewritten
        // rows, where the same file gets new content.
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::rename(next, file));
    } else {
        QVERIFY(WriteFile(file, fresh));
    }
    QVERIFY(process_->ChangedOnDisk(file));
    view_.answer = ChangedFileChoice(answer);

    const bool saved = process_->SaveState(file);
    QCOMPARE(view_.questions.size(), 1);
    QVERIFY(view_.questions[0].contains(QDir::toNativeSeparators(file)));
    QVERIFY(!view_.busyDuringMessage);
    QCOMPARE(view_.busyDepth, 0);
    switch (ChangedFileChoice(answer)) {
        case ChangedFileChoice::Cancel:
            QVERIFY(!saved);
            QCOMPARE(ReadFile(file), fresh);
            QCOMPARE(view_.text(Field::Stage), QStringLiteral("30"));
            break;
        case ChangedFileChoice::Reload:
            QVERIFY(!saved);
            QCOMPARE(ReadFile(file), fresh);
            // Reload gives up the user's 30 for the file's 50. Cancel, in the branch above, keeps
            // it, and both leave the file alone.
            QCOMPARE(view_.text(Field::Stage), QStringLiteral("50"));
            QCOMPARE(view_.text(Field::Hearts), QStringLiteral("77"));
            break;
        case ChangedFileChoice::SaveAnyway: {
            QVERIFY(saved);
            // The value the user changed goes into the new file; all its other bytes stay.
            QByteArray expected = fresh;
            expected[OffsetOf(Field::Stage)] = char(30);
            QCOMPARE(ReadFile(file), expected);
            // The user never touched Hearts, so the emulator's 77 stays in the file, and the
            // window has to move from the loaded 27 to it. Otherwise the next save would take the
            // old number for an edit.
            QCOMPARE(view_.text(Field::Hearts), QStringLiteral("77"));
            QVERIFY(!process_->ChangedOnDisk(file));
            break;
        }
    }
}

void TestProcess::saveAnywayWritesOnlyChanges_data() {
    // Values as "control=value ...": a byte of the file, or what the user types or chooses.
    QTest::addColumn<QString>("loaded");    // the file's bytes at load, over the defaults
    // Text values in this column are what the user types, while those in the next two are bytes.
    // Lives therefore differs by one between them: txtLives=40 here is txtLives=39 in what is
    // written.
    QTest::addColumn<QString>("edits");     // the user's edits after the load
    QTest::addColumn<QString>("emulator");  // the bytes the emulator then saved
    QTest::addColumn<QString>("written");   // the bytes Save Anyway must write over those
    QTest::addColumn<QString>("named");     // the changes the question names
    const QString none;
    QTest::newRow("stage only; the emulator saved lives, hearts, weapon")
        << none << QStringLiteral("txtStage=30")
        << QStringLiteral("txtLives=19 txtHearts=77 cboWeapon=5") << QStringLiteral("txtStage=30")
        << QStringLiteral("Current Stage");
    QTest::newRow("stage and weapon; the emulator saved the stage too")
        << none << QStringLiteral("txtStage=30 cboWeapon=1")
        << QStringLiteral("txtStage=50 txtHearts=77") << QStringLiteral("txtStage=30 cboWeapon=1")
        << QStringLiteral("Weapon and Current Stage");
    QTest::newRow("all eight; the emulator saved all eight")
        << none
        << QStringLiteral(
               "txtLives=40 txtHearts=200 cboWeapon=0 txtHealth=3 cboThrow=2 "
               "cboWhip=0 txtStage=66 cboEnemy=0")
        << QStringLiteral(
               "txtLives=9 txtHearts=9 cboWeapon=4 txtHealth=9 cboThrow=0 cboWhip=1 "
               "txtStage=9 cboEnemy=2")
        << QStringLiteral(
               "txtLives=39 txtHearts=200 cboWeapon=0 txtHealth=3 cboThrow=2 "
               "cboWhip=0 txtStage=66 cboEnemy=0")
        << QStringLiteral(
               "Lives, Hearts, Weapon, Health, Can throw, Whip Type, Current Stage and Enemy "
               "Health");
    // 27.0 is the number the file already held, so Hearts does not count as changed and the
    // emulator's 77 stays. Comparing the texts instead of the values would write 27 over it.
    QTest::newRow("hearts typed as the same number; the emulator saved hearts")
        << none << QStringLiteral("txtHearts=27.0 txtLives=7") << QStringLiteral("txtHearts=77")
        << QStringLiteral("txtLives=6") << QStringLiteral("Lives");
    // Each of the two is changed and then set back. What counts is the value at the moment of the
    // save, not that there was an edit in between.
    QTest::newRow("health and whip set to what they were; the emulator saved both")
        << none << QStringLiteral("txtHealth=9 txtHealth=11 cboWhip=0 cboWhip=2 txtStage=1")
        << QStringLiteral("txtHealth=5 cboWhip=0") << QStringLiteral("txtStage=1")
        << QStringLiteral("Current Stage");
    // A held value is not a change of the user's, so it is not written over the emulator's state.
    // A plain save, with no change on disk, does write the 16, as announced at the load.
    QTest::newRow("health held at 16 at load; the emulator's 20 stays")
        << QStringLiteral("txtHealth=20") << QStringLiteral("txtStage=5")
        << QStringLiteral("txtHealth=20 txtHearts=1") << QStringLiteral("txtStage=5")
        << QStringLiteral("Current Stage");
    QTest::newRow("a list byte with no entry; the emulator's new one stays")
        << QStringLiteral("cboWeapon=9") << QStringLiteral("cboThrow=0")
        << QStringLiteral("cboWeapon=7") << QStringLiteral("cboThrow=0")
        << QStringLiteral("Can throw");
    QTest::newRow("the emulator changed only other bytes")
        << none << QStringLiteral("txtLives=20") << none << QStringLiteral("txtLives=19")
        << QStringLiteral("Lives");
    // With nothing of the user's to write there is nothing to decide, so no question is asked. The
    // save returns false, says so, and shows the emulator's state.
    QTest::newRow("nothing changed: no question, nothing written")
        << none << none << QStringLiteral("txtStage=50") << none << QString();
}

// The emulator saves into the slot after the load, and the user answers Save Anyway: only the
// values the user changed go into the emulator's new state, every other byte of it stays, and
// the window then shows the file as it is.
void TestProcess::saveAnywayWritesOnlyChanges() {
    QFETCH(QString, loaded);
    QFETCH(QString, edits);
    QFETCH(QString, emulator);
    QFETCH(QString, written);
    QFETCH(QString, named);
    // Each "control=value" of a column, with the field the control shows, in the given order.
    const auto values = [](const QString& column) {
        // Keeps the order of the column, and allows a control to occur twice. Health set to 9 and
        // then to 11 must arrive as two edits.
        QList<std::pair<Field, QString>> list;
        for (const QString& item : column.split(u' ', Qt::SkipEmptyParts)) {
            const QString control = item.section(u'=', 0, 0);
            const auto spec =
                std::find_if(duskvale::kFields.begin(), duskvale::kFields.end(), [&](auto& s) {
                    return QLatin1String(s.control.data(), qsizetype(s.control.size())) == control;
                });
            // A misspelt control in a row would otherwise read past the end of the table. qFatal
            // ends the whole run and names the control, so the mistake is found at once.
            if (spec == duskvale::kFields.end()) qFatal("no control %s", qPrintable(control));
            list.append({spec->field, item.section(u'=', 1)});
        }
        return list;
    };
    const auto overlay = [&](QByteArray state, const QString& bytes) {
        // Writes raw bytes at the offsets of the default layout, with none of the conversions the
        // window makes. Lives has to be given here as stored.
        for (const auto& [field, byte] : values(bytes)) state[OffsetOf(field)] = char(byte.toInt());
        return state;
    };

    const QString file = writeState(QStringLiteral("slot.zst"), overlay(MakeState(), loaded));
    QVERIFY(process_->LoadState(file));
    // Drops the notes about values held or unknown at the load, which two of the rows cause on
    // purpose. From here on the list holds only what the save tells.
    view_.problems.clear();
    for (const auto& [field, value] : values(edits)) {
        if (duskvale::Spec(field).kind == duskvale::FieldKind::Text)
            view_.setText(field, value);
        else
            QVERIFY(view_.setSelectedIndex(field, value.toInt()));
    }
    // Built on the file and not on a new default state, so that the bytes a row set at load stay
    // unless the emulator column changes them.
    QByteArray fresh = overlay(ReadFile(file), emulator);
    fresh[20000] = 'N';
    QVERIFY(WriteFile(file, fresh));

    view_.answer = ChangedFileChoice::SaveAnyway;
    const bool saved = process_->SaveState(file);
    // Compares the whole file. In the row without edits the last column is empty, so this demands
    // the emulator's state unchanged.
    QCOMPARE(ReadFile(file), overlay(fresh, written));
    if (named.isEmpty()) {
        QVERIFY(!saved);
        QVERIFY(view_.questions.isEmpty());
        QCOMPARE(view_.problemKinds, std::vector<Kind>{Kind::ChangedNothingToSave});
    } else {
        QVERIFY(saved);
        QCOMPARE(view_.questions.size(), 1);
        // The blank after the names closes the list. Without it, a question naming Lives and
        // further fields would also satisfy a row that expects Lives alone.
        QVERIFY2(view_.questions[0].contains(QStringLiteral("your changes to %1 ").arg(named)),
                 qPrintable(view_.questions[0]));
        // The values not written are not told as values the file failed to hold.
        QVERIFY2(std::find(view_.problemKinds.begin(), view_.problemKinds.end(),
                           Kind::ValuesNotHeld) == view_.problemKinds.end(),
                 qPrintable(view_.problems.join(u'\n')));
    }
    // The window shows the file as it now is, as a fresh load of it shows it.
    FakeView other;
    // A second window and a second Process, which know nothing of the edits, load the file from
    // scratch. Comparing with them is stricter than checking single fields, and covers values held
    // or without an entry too. This reader only loads, so it needs no backups.
    Process reader(other, files_, duskvale::Backups::None());
    other.process = &reader;
    QVERIFY(reader.LoadState(file));
    QCOMPARE(view_.texts, other.texts);
    QCOMPARE(view_.indices, other.indices);
    QVERIFY(!process_->HasEdits());
    QVERIFY(!process_->ChangedOnDisk(file));
}

// With all eight fields changed there is one write for each, numbered 0 to 7. The rows fail the
// first, one in the middle and the last, so that zero, three and seven fields are already written
// when the failure comes.
void TestProcess::saveReportsFailingSteps_data() {
    QTest::addColumn<int>("failWrite");
    QTest::addColumn<bool>("failSync");
    QTest::addColumn<int>("error");
    QTest::newRow("first write") << 0 << false << EIO;
    QTest::newRow("fourth write") << 3 << false << EIO;
    QTest::newRow("last write") << 7 << false << EIO;
    QTest::newRow("sync") << -1 << true << ENOSPC;
}

void TestProcess::saveReportsFailingSteps() {
    QFETCH(int, failWrite);
    QFETCH(bool, failSync);
    QFETCH(int, error);
    const QString file = loadDefault();
    // Every value set here differs from the default state's, so that no field is skipped at the
    // save. Were one left as it was, there would be fewer writes and the last row would not fail
    // at all.
    for (const auto& spec : duskvale::kFields) {
        if (spec.kind == duskvale::FieldKind::Text)
            view_.setText(spec.field, QStringLiteral("9"));
        else
            view_.setSelectedIndex(spec.field, 0);
    }
    const auto edits = view_.texts;
    const QByteArray before = Hash(file);
    files_.failWrite = failWrite;
    files_.failSync = failSync;

    QVERIFY(!process_->SaveState(file));
    QCOMPARE(view_.problems.size(), 1);
    QVERIFY2(view_.details[0].contains(Reason(error)), qPrintable(view_.told(0)));
    QVERIFY(view_.problems[0].contains(QDir::toNativeSeparators(file)));
    QCOMPARE(view_.texts, edits);
    QCOMPARE(view_.busyDepth, 0);
    QCOMPARE(Hash(file), before);
    // The bytes written before the failure were put back, and the message says so.
    QCOMPARE(view_.problemKinds[0], Kind::LeftAsItWas);

    // What the put-back wrote is the editor's own doing: the next Save does not take it for
    // the emulator's and asks nothing.
    files_.failWrite = -1;
    files_.failSync = false;
    QVERIFY(process_->SaveState(file));
    QVERIFY(view_.questions.isEmpty());
    QCOMPARE(ByteOf(ReadFile(file), Field::Stage), 9);
}

void TestProcess::saveWithFailingCloseIsSaved() {
    // The values are on the disk once the sync succeeded: a close that fails after it is a
    // saved file with a warning, and the window shows what the file now holds.
    const QString file = loadDefault();
    view_.setText(Field::Stage, QStringLiteral("33"));
    // Only files opened for writing fail at their close. The save must not treat it as a reason to
    // put the old bytes back: the values are in the file and synced.
    files_.failClose = true;
    QVERIFY(process_->SaveState(file));
    QCOMPARE(view_.problems.size(), 1);
    QVERIFY2(view_.problems[0].contains(Reason(EDQUOT)), qPrintable(view_.problems[0]));
    QCOMPARE(view_.problemKinds[0], Kind::NotClosed);
    QCOMPARE(ByteOf(ReadFile(file), Field::Stage), 33);
    QVERIFY(!process_->HasEdits());
    QVERIFY(!process_->ChangedOnDisk(file));

    files_.failClose = false;
    view_.setText(Field::Stage, QStringLiteral("34"));
    QVERIFY(process_->SaveState(file));
    // The question would appear if the failed close had kept the editor from noting the file's new
    // state. The first save's own change would then look like somebody else's.
    QVERIFY(view_.questions.isEmpty());
}

void TestProcess::saveReportsRealWriteFailure() {
#ifdef Q_OS_UNIX
    // A file-size limit below the fields' positions makes every write fail with EFBIG.
    const QString file = loadDefault();
    view_.setText(Field::Stage, QStringLiteral("40"));
    const QByteArray before = Hash(file);
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action for this signal ends the process. With the signal ignored, a write beyond
    // the limit returns the error EFBIG instead, which is what the test is after.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The lowest field lies more than 3000 bytes into the file, so no field can be written under a
    // limit of 1000. Only the soft limit is lowered; the hard one stays, which is what allows the
    // old value to be set again.
    small.rlim_cur = 1000;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit keeps the backup from being written too; the user says to save without it.
    view_.confirm = true;
    // The result is kept and checked only after the limit and the signal handler are back. A
    // failing QVERIFY returns at once, and in between it would leave the limit in force for all
    // the tests that follow.
    const bool ok = process_->SaveState(file);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!ok);
    QCOMPARE(view_.confirmations.size(), 1);
    QCOMPARE(view_.confirmationKinds[0], Kind::NoBackup);
    QCOMPARE(view_.problems.size(), 1);
    QCOMPARE(view_.problemKinds[0], Kind::LeftAsItWas);
    QVERIFY2(view_.details[0].contains(Reason(EFBIG)), qPrintable(view_.told(0)));
    QCOMPARE(Hash(file), before);
    QCOMPARE(view_.text(Field::Stage), QStringLiteral("40"));
#else
    QSKIP("file-size limits are a POSIX facility");
#endif
}

void TestProcess::saveKeepsFileIdentity() {
#ifdef Q_OS_UNIX
    const QString file = loadDefault();
    const QString link = path(QStringLiteral("link.zst"));
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    // Gives the file a mode that a newly made one would hardly have by chance, so that an
    // unchanged mode afterwards means something.
    QVERIFY(QFile::setPermissions(
        file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);

    // Loads and saves through the second name and then looks at the first. Writing in place
    // reaches both, while a new file put under the link's name would leave the first one with the
    // old stage.
    QVERIFY(process_->LoadState(link));
    view_.setText(Field::Stage, QStringLiteral("12"));
    QVERIFY(process_->SaveState(link));

    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
    // The same inode proves that the file was written into and not replaced. The link count of 2
    // proves that both names still belong to it.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_nlink, nlink_t(2));
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(ByteOf(ReadFile(file), Field::Stage), 12);
#else
    QSKIP("inodes and hard links are POSIX facilities");
#endif
}

void TestProcess::editsAndChangesOnDisk() {
    QVERIFY(!process_->HasEdits());
    const QString file = loadDefault();
    QVERIFY(!process_->HasEdits());
    QVERIFY(!process_->ChangedOnDisk(file));
    view_.setText(Field::Lives, QStringLiteral("7"));
    QVERIFY(process_->HasEdits());
    // The default state holds 3 lives, so typing 3 again takes the edit back. HasEdits compares
    // values with the file's and does not remember that something was typed.
    view_.setText(Field::Lives, QStringLiteral("3"));
    QVERIFY(!process_->HasEdits());
    view_.setSelectedIndex(Field::Enemy, 0);
    QVERIFY(process_->HasEdits());

    // For a file that is not the loaded one there is nothing to compare with, so it counts as
    // changed.
    QVERIFY(process_->ChangedOnDisk(path(QStringLiteral("other.zst"))));
    QByteArray touched = ReadFile(file);
    // Flips one bit far from all the fields, which is sure to change the byte and keeps the size.
    // Comparing only the size or the eight values would miss it.
    touched[50000] = char(touched[50000] ^ 1);
    QVERIFY(WriteFile(file, touched));
    QVERIFY(process_->ChangedOnDisk(file));
}

namespace {

// The real compressed states with where their work RAM lies once decoded.
void CompressedStates() {
    // Shared by two tests, both of which look for the fields in the decoded content and not in the
    // file. The RetroArch state has its work RAM 16 bytes further on than the plain Snes9x one,
    // 68519 against 68503.
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("wramOffset");
    QTest::newRow("Snes9x, gzip") << QStringLiteral("snes9x.000") << qint64(68503);
    QTest::newRow("RetroArch, RZIP")
        << QStringLiteral("retroarch-snes9x-rzip.state") << qint64(68519);
    QTest::newRow("Mednafen, gzip") << QStringLiteral("mednafen-snes_faust.mca") << qint64(249);
}

}  // namespace

void TestProcess::saveReplacesCompressedState_data() { CompressedStates(); }

void TestProcess::saveReplacesCompressedState() {
    QFETCH(QString, name);
    QFETCH(qint64, wramOffset);
    const QString file = copyRealState(name);
    QVERIFY(QFile::setPermissions(
        file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QByteArray original = ReadFile(file);
    const QByteArray content = Decoded(original);
    QVERIFY(!content.isEmpty());

    QVERIFY(process_->LoadState(file));
    QVERIFY2(view_.problems.isEmpty(), qPrintable(view_.problems.join(u'\n')));
    QCOMPARE(view_.text(Field::Hearts), QStringLiteral("99"));
    QCOMPARE(view_.selectedIndex(Field::Weapon), 3);
    view_.setText(Field::Hearts, QStringLiteral("7"));
    view_.setText(Field::Stage, QStringLiteral("60"));
    view_.setSelectedIndex(Field::Weapon, 5);
    QVERIFY(process_->SaveState(file));
    QVERIFY2(view_.problems.isEmpty(), qPrintable(view_.problems.join(u'\n')));
    QVERIFY(view_.confirmations.isEmpty());

    // The same container and compression, decoding to the old content but for the edits.
    const QByteArray saved = ReadFile(file);
    // The first two bytes tell gzip from RZIP. The next line compares addresses, which works
    // because CodecFor returns a reference to the one object for each codec, so the same address
    // means the same codec.
    QCOMPARE(saved.left(2), original.left(2));
    QCOMPARE(&duskvale::CodecFor(saved), &duskvale::CodecFor(original));
    QByteArray expected = content;
    expected[OffsetOf(Field::Hearts, wramOffset)] = char(7);
    expected[OffsetOf(Field::Stage, wramOffset)] = char(60);
    expected[OffsetOf(Field::Weapon, wramOffset)] = char(5);
    // Compares decoded contents, since the compressed bytes may differ widely after a change of
    // three values. An equal content also means an equal length.
    QCOMPARE(Decoded(saved), expected);
    // Windows keeps no modes but read-only; its access list is the save set-ups' part.
#ifdef Q_OS_UNIX
    QCOMPARE(QFileInfo(file).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                QFileDevice::ReadGroup);
#endif
    // The save makes a new file beside the old one and renames it. Finding only the state's own
    // name shows that the new file is no longer there under a temporary one.
    QCOMPARE(filesInDir(), QStringList{name});
    QCOMPARE(view_.text(Field::Stage), QStringLiteral("60"));
    QVERIFY(!process_->HasEdits());
    QVERIFY(!process_->ChangedOnDisk(file));
    QCOMPARE(view_.busyDepth, 0);
}

void TestProcess::saveCompressedChangedOnDisk_data() { CompressedStates(); }

// The emulator saves into the slot after the load: "save anyway" builds on the file's new
// content, never on what the load decoded.
void TestProcess::saveCompressedChangedOnDisk() {
    QFETCH(QString, name);
    QFETCH(qint64, wramOffset);
    const QString file = copyRealState(name);
    const QByteArray original = ReadFile(file);
    QVERIFY(process_->LoadState(file));
    QByteArray fresh = Decoded(original);
    // The emulator's change consists of one field and one byte beyond all the fields, at 0x2000 of
    // work RAM. The save must keep both, which it cannot do from the content decoded at the load.
    fresh[OffsetOf(Field::Hearts, wramOffset)] = char(50);
    fresh[wramOffset + 0x2000] = char(0x77);
    // Packs the new content in the same container as the old file. The checks after it make sure
    // that it worked and that the file really differs, as otherwise no question would be due.
    const QByteArray raw = Encoded(original, fresh);
    QVERIFY(!raw.isEmpty());
    QVERIFY(raw != original);
    QVERIFY(WriteFile(file, raw));

    view_.setText(Field::Stage, QStringLiteral("60"));
    view_.answer = ChangedFileChoice::SaveAnyway;
    QVERIFY(process_->SaveState(file));
    QCOMPARE(view_.questions.size(), 1);
    QByteArray expected = fresh;
    expected[OffsetOf(Field::Stage, wramOffset)] = char(60);
    QCOMPARE(Decoded(ReadFile(file)), expected);
    QCOMPARE(view_.text(Field::Hearts), QStringLiteral("50"));
    QVERIFY(!process_->ChangedOnDisk(file));
    QVERIFY(!process_->HasEdits());
}

void TestProcess::saveCompressedAsksFirst_data() {
    QTest::addColumn<bool>("linked");  // a second name, or an owner the new file cannot get
    QTest::addColumn<bool>("confirm");
    QTest::newRow("hard link, cancel") << true << false;
    QTest::newRow("hard link, save") << true << true;
    QTest::newRow("owner, cancel") << false << false;
    QTest::newRow("owner, save") << false << true;
}

void TestProcess::saveCompressedAsksFirst() {
    QFETCH(bool, linked);
    QFETCH(bool, confirm);
    const QString file = copyRealState(QStringLiteral("snes9x.000"));
    const QString link = path(QStringLiteral("link.000"));
    if (linked) {
#ifdef Q_OS_UNIX
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()),
                 0);
#else
        QSKIP("hard links are a POSIX facility here");
#endif
    } else {
        // A file of another user's, whose owner the new file cannot be given.
#ifdef Q_OS_UNIX
        if (::geteuid() != 0) QSKIP("only root can give a file to another user");
        QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
#else
        QSKIP("owners are a POSIX facility here");
#endif
        files_.failOwner = true;
    }
    const QByteArray original = ReadFile(file);
    QVERIFY(process_->LoadState(file));
    view_.setText(Field::Health, QStringLiteral("3"));
    view_.confirm = confirm;

    // The save succeeds exactly when the user agrees. In both cases there is one question and no
    // problem: declining is not an error and is not reported as one.
    QCOMPARE(process_->SaveState(file), confirm);
    QCOMPARE(view_.confirmations.size(), 1);
    QCOMPARE(view_.confirmationKinds[0], linked ? Kind::HardLinks : Kind::LosesMetadata);
    QVERIFY2(view_.confirmations[0].contains(linked ? QStringLiteral("2 names") : Reason(EPERM)),
             qPrintable(view_.confirmations[0]));
    QVERIFY(!view_.busyDuringMessage);
    QVERIFY(view_.problems.isEmpty());
    QCOMPARE(view_.busyDepth, 0);
    QStringList names{QStringLiteral("snes9x.000")};
    // The link's name goes first because the listing is sorted by name.
    if (linked) names.prepend(QStringLiteral("link.000"));
    QCOMPARE(filesInDir(), names);
    // A compressed state is replaced by a new file, so the second name keeps the old content even
    // after a confirmed save. That splitting of the two names is what the user is asked about.
    if (linked) QCOMPARE(ReadFile(link), original);
    if (confirm) {
        // Offset 68503 is where work RAM starts in the decoded Snes9x state, as in the table of
        // compressed states above.
        QCOMPARE(ByteOf(Decoded(ReadFile(file)), Field::Health, 68503), 3);
    } else {
        QCOMPARE(ReadFile(file), original);
        QCOMPARE(view_.text(Field::Health), QStringLiteral("3"));
    }
}

void TestProcess::saveCompressedFailingSteps_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("error");
    QTest::newRow("make the new file") << QStringLiteral("create") << EROFS;
    QTest::newRow("write it") << QStringLiteral("write") << EIO;
    QTest::newRow("sync it") << QStringLiteral("sync") << ENOSPC;
    // Unlike a save in place, where a failing close comes after the values are safely in the file,
    // here it comes before the rename. The new file can still be given up, so the save is refused
    // and the old state stays.
    QTest::newRow("close it") << QStringLiteral("close") << EDQUOT;
    QTest::newRow("rename it") << QStringLiteral("replace") << EXDEV;
    QTest::newRow("sync the folder") << QStringLiteral("folder") << EIO;
}

void TestProcess::saveCompressedFailingSteps() {
    QFETCH(QString, step);
    QFETCH(int, error);
    const QString file = copyRealState(QStringLiteral("mednafen-snes_faust.mc0"));
    const QByteArray original = ReadFile(file);
    QVERIFY(process_->LoadState(file));
    view_.setText(Field::Lives, QStringLiteral("9"));
    // Each row turns on a single step, by comparing its name. For a write, 0 picks the first one
    // and -1 picks none.
    files_.failCreate = step == u"create";
    files_.failWrite = step == u"write" ? 0 : -1;
    files_.failSync = step == u"sync";
    files_.failClose = step == u"close";
    files_.failReplace = step == u"replace";
    files_.failFolderSync = step == u"folder";

    const bool saved = process_->SaveState(file);
    QCOMPARE(view_.problems.size(), 1);
    QVERIFY2(view_.told(0).contains(Reason(error)), qPrintable(view_.told(0)));
    QVERIFY(view_.problems[0].contains(QDir::toNativeSeparators(file)));
    QCOMPARE(view_.busyDepth, 0);
    // Whichever step fails, only the state may be left in the folder. The new file has either
    // never been made, been removed again, or taken the state's name.
    QCOMPARE(filesInDir(), QStringList{QStringLiteral("mednafen-snes_faust.mc0")});
    if (step == u"folder") {
        // Renamed already: saved, with a warning that the disk may not have the folder yet.
        QVERIFY(saved);
        QCOMPARE(view_.problemKinds[0], Kind::FolderNotSynced);
        // Lives typed as 9 is stored as 8. The rename took place before the folder's sync failed,
        // so the new content must be there and the old one cannot come back.
        QCOMPARE(ByteOf(Decoded(ReadFile(file)), Field::Lives, 172281), 8);
        return;
    }
    QVERIFY(!saved);
    // Before the new file exists nothing was written; after, it was removed again.
    QCOMPARE(view_.problemKinds[0], step == u"create" ? Kind::NoNewFile : Kind::LeftAsItWas);
    QCOMPARE(ReadFile(file), original);
    QCOMPARE(view_.text(Field::Lives), QStringLiteral("9"));
    // Nothing was changed on the disk, so the file must still count as the one that was loaded.
    // Otherwise the next try would ask about a change that nobody made.
    QVERIFY(!process_->ChangedOnDisk(file));
}

// Where no file can be renamed over another, the old state goes aside under a name of the
// editor's own until the new one has its name; each step that fails leaves the state under its
// name as it was, or says where it is.
void TestProcess::saveWithoutRenameOver_data() {
    QTest::addColumn<QList<int>>("failRenames");  // 0 moving aside, 1 renaming in, 2 putting back
    QTest::addColumn<bool>("failRemove");
    QTest::addColumn<bool>("failFolderSync");
    QTest::addColumn<int>("kind");  // the one problem told, -1 for none
    QTest::newRow("saved") << QList<int>{} << false << false << -1;
    QTest::newRow("not moved aside") << QList<int>{0} << false << false << int(Kind::LeftAsItWas);
    // Rename 0 moves the old state aside, rename 1 fails to bring the new one in, and rename 2
    // puts the old one back under its name. The user ends up with the file as it was.
    QTest::newRow("not renamed in, put back")
        << QList<int>{1} << false << false << int(Kind::LeftAsItWas);
    // Here the putting back fails as well, so for once the state is not under its own name. The
    // message is then the only way for the user to find it.
    QTest::newRow("not renamed in, not put back")
        << QList<int>{1, 2} << false << false << int(Kind::LeftAside);
    // The new state has its name already, so this is a successful save. The old file that stays
    // behind is named in the message, so that the user can delete it.
    QTest::newRow("old one not removed") << QList<int>{} << true << false << int(Kind::AsideKept);
    QTest::newRow("folder not synced")
        << QList<int>{} << false << true << int(Kind::FolderNotSynced);
}

void TestProcess::saveWithoutRenameOver() {
    QFETCH(QList<int>, failRenames);
    QFETCH(bool, failRemove);
    QFETCH(bool, failFolderSync);
    QFETCH(int, kind);
    const QString file = copyRealState(QStringLiteral("mednafen-snes_faust.mc0"));
    const QByteArray original = ReadFile(file);
    QVERIFY(process_->LoadState(file));
    view_.setText(Field::Lives, QStringLiteral("9"));
    // Set after the load, together with the failures of the row. Each save now runs into the
    // refused rename over the old state before any of the numbered renames takes place.
    files_.noRenameOver = true;
    files_.failRenames = failRenames;
    files_.failRemoveAside = failRemove;
    files_.failFolderSync = failFolderSync;

    const bool saved = process_->SaveState(file);
    QCOMPARE(view_.busyDepth, 0);
    QCOMPARE(view_.problems.size(), kind < 0 ? 0 : 1);
    if (kind >= 0) QCOMPARE(view_.problemKinds[0], Kind(kind));
    // Besides the state, at most the old one aside; never a new file left behind.
    QStringList names = filesInDir();
    names.removeOne(QStringLiteral("mednafen-snes_faust.mc0"));
    // The name is the state's own with a dot in front, followed by the editor's mark, eight
    // hexadecimal digits and ".old". The anchors at both ends keep a longer or different name from
    // passing.
    const QRegularExpression aside(QStringLiteral("^\\.mednafen-snes_faust\\.mc0\\.duskvale-[0-9a-f]{8}\\.old$"));
    // Only two outcomes leave the old state aside: it could not be put back, or it could not be
    // removed after a good save. In the others the folder must hold nothing but the state.
    const bool asideKept = kind == int(Kind::LeftAside) || kind == int(Kind::AsideKept);
    QCOMPARE(names.size(), asideKept ? 1 : 0);
    if (asideKept) {
        QVERIFY2(aside.match(names[0]).hasMatch(), qPrintable(names[0]));
        // Whatever is kept aside has to be the old state, byte for byte, since it may be the only
        // copy under the folder's names.
        QCOMPARE(ReadFile(path(names[0])), original);
        QVERIFY2(view_.problems[0].contains(names[0]), qPrintable(view_.problems[0]));
    }
    if (kind == int(Kind::LeftAside)) {
        QVERIFY(!saved);
        QVERIFY(!QFile::exists(file));
        // Both errors have to be told: EEXIST, for which the rename over the old state was
        // refused, and EIO, at which the way around it failed. Either alone would explain only
        // half of what happened.
        QVERIFY2(view_.told(0).contains(Reason(EEXIST)) && view_.told(0).contains(Reason(EIO)),
                 qPrintable(view_.told(0)));
    } else if (kind == int(Kind::LeftAsItWas)) {
        QVERIFY(!saved);
        QCOMPARE(ReadFile(file), original);
        QVERIFY2(view_.told(0).contains(Reason(EEXIST)) && view_.told(0).contains(Reason(EIO)),
                 qPrintable(view_.told(0)));
        QCOMPARE(view_.text(Field::Lives), QStringLiteral("9"));
    } else {
        QVERIFY(saved);
        QCOMPARE(ByteOf(Decoded(ReadFile(file)), Field::Lives, 172281), 8);
        QVERIFY(!process_->ChangedOnDisk(file));
    }
}

QTEST_GUILESS_MAIN(TestProcess)
#include "test_process.moc"
