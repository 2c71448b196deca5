// SPDX-License-Identifier: GPL-3.0-or-later
// The file steps of a save on their own, with no window: a step that needs the user's yes writes
// nothing and gives the question; run again with the answer it writes, and it still looks at the
// file first. A read that is refused gives the kind of what it found.
#include "state/files/backups.h"
#include "state/files/fileaccess.h"
#include "state/files/statefile.h"
#include "statefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using duskvale::Backups;
using duskvale::Kind;
using duskvale::NativeFiles;
using duskvale::StateFile;
using Is = StateFile::Outcome::Is;
using namespace testing;

class TestFileSteps : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }

private Q_SLOTS:
    void readGivesKinds() {
        StateFile steps(NativeFiles(), Backups::None());
        QVERIFY(WriteFile(path(QStringLiteral("empty.zst")), {}));
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.zst")));
        QCOMPARE(steps.read(path(QStringLiteral("none.zst"))).problem().kind, Kind::NotFound);
        QCOMPARE(steps.read(path(QStringLiteral("empty.zst"))).problem().kind, Kind::Empty);
        QCOMPARE(steps.read(path(QStringLiteral("folder.zst"))).problem().kind, Kind::Folder);
        QVERIFY(WriteFile(path(QStringLiteral("slot.zst")), MakeState()));
        const auto read = steps.read(path(QStringLiteral("slot.zst")));
        QVERIFY2(read, qPrintable(read.account()));
        QCOMPARE(read->raw, MakeState());
        QCOMPARE(steps.target(path(QStringLiteral("none.zst"))).problem().kind,
                 Kind::TargetNotFound);
    }

    // A backup that cannot be kept is asked about before anything is written; with the yes the
    // step writes, and it keeps trying the backup.
    void backupAskedThenWritten() {
        const QString file = path(QStringLiteral("backup.zst"));
        const QByteArray original = MakeState();
        QVERIFY(WriteFile(file, original));
        const QString blocked = path(QStringLiteral("blocked"));
        QVERIFY(WriteFile(blocked, "not a folder"));
        StateFile steps(NativeFiles(), Backups(blocked + QStringLiteral("/backups")));
        const StateFile::Edits edits{{OffsetOf(Field::Stage), char(40)}};

        const StateFile::Outcome asked = steps.writeInPlace(file, original, edits, {});
        QCOMPARE(asked.is, Is::Asks);
        QVERIFY(asked.problem);
        QCOMPARE(asked.problem->kind, Kind::NoBackup);
        QVERIFY(!asked.problem->account.isEmpty());
        QCOMPARE(ReadFile(file), original);

        const StateFile::Outcome written =
            steps.writeInPlace(file, original, edits, {Kind::NoBackup});
        QCOMPARE(written.is, Is::Written);
        QVERIFY(!written.problem);
        QCOMPARE(ByteOf(ReadFile(file), Field::Stage), 40);
    }

    // A file with two names is asked about before it is replaced; after the yes the step looks
    // at the file once more and finds it changed by another program meanwhile.
    void hardLinksAskedThenLookedAt() {
#ifdef Q_OS_UNIX
        const QString file = path(QStringLiteral("linked.zst"));
        const QByteArray original = MakeState();
        QVERIFY(WriteFile(file, original));
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(path(QStringLiteral("other.zst"))).constData()),
                 0);
        StateFile steps(NativeFiles(), Backups::None());
        const QByteArray raw = MakeState({{ Field::Stage, 41 }});

        const StateFile::Outcome asked = steps.replace(
            file, original, raw, Kind::ReplacesCompressed, QStringLiteral("gzip"), {});
        QCOMPARE(asked.is, Is::Asks);
        QCOMPARE(asked.problem->kind, Kind::HardLinks);
        QCOMPARE(asked.problem->names, qint64(2));
        QCOMPARE(asked.problem->subject, QStringLiteral("gzip"));
        QCOMPARE(ReadFile(file), original);
        // No new file was left beside it.
        QVERIFY(QDir(dir_.path())
                    .entryList(QDir::Files)
                    .filter(QRegularExpression(duskvale::LeftoverPattern()))
                    .isEmpty());

        // Another program writes the slot while the question waits.
        const QByteArray emulators = MakeState({{ Field::Stage, 50 }});
        QVERIFY(WriteFile(file, emulators));
        const StateFile::Outcome changed =
            steps.replace(file, original, raw, Kind::ReplacesCompressed, QStringLiteral("gzip"),
                          {Kind::HardLinks});
        QCOMPARE(changed.is, Is::Changed);
        QCOMPARE(ReadFile(file), emulators);

        const StateFile::Outcome written =
            steps.replace(file, emulators, raw, Kind::ReplacesCompressed, QStringLiteral("gzip"),
                          {Kind::HardLinks});
        QCOMPARE(written.is, Is::Written);
        QCOMPARE(ReadFile(file), raw);
        QCOMPARE(ReadFile(path(QStringLiteral("other.zst"))), emulators);
#else
        QSKIP("hard links are a POSIX facility here");
#endif
    }
};

QTEST_GUILESS_MAIN(TestFileSteps)
#include "test_filesteps.moc"
