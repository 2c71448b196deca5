// SPDX-License-Identifier: GPL-3.0-or-later
// Every real state in tests/states (as manifest.json lists it) through Process, as the user
// works with it: a copy in a temporary folder is loaded and shows the game's values, four of
// them are edited and saved, and the file then decodes, in the same container and compression,
// to the old content (or, where the format keeps the game's memory packed, to the old unpacked
// memory) but for exactly the edited work-RAM bytes. Copies of the newer emulators'
// states that are cut short, padded or altered are refused and left as they were.
#include "fakeview.h"
#include "state/fieldmap.h"
#include "state/formats/format.h"
#include "statefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using duskvale::Field;
using testing::Decode;
using testing::DecodedState;
using testing::FakeView;
using testing::ManifestState;
using testing::ManifestStates;
using testing::OffsetOf;
using testing::ReadFile;
using testing::StatePath;
using testing::WriteFile;

namespace {

// The file a codec makes of content changed by `change`, compressed as raw was.
QByteArray Reencoded(const QByteArray& raw, const std::function<void(QByteArray&)>& change) {
    // Decode also yields the codec, and encode is given raw again besides the content so that the
    // new file can follow the old one's container. A refused encode comes back as an empty array,
    // which brokenCopyIsRefused turns into a failure of that row.
    DecodedState decoded = Decode(raw);
    change(decoded.content);
    const duskvale::Refusable<QByteArray> out = decoded.codec->encode(raw, decoded.content);
    return out ? *out : QByteArray();
}

}  // namespace

// Both tests are data-driven: the _data slot builds the rows, and the slot of the same name runs
// once per row with a fresh view and process. Only dir_ is shared between rows.
class TestRealStates : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Since dir_ outlives a row and every broken row uses the same file name, the earlier file is
    // removed first. An empty return means the write failed, so callers check it before they load.
    QString copy(const QString& name, const QByteArray& bytes) {
        const QString file = dir_.filePath(name);
        QFile::remove(file);
        return WriteFile(file, bytes) ? file : QString();
    }

private Q_SLOTS:
    void editedAndSaved_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("wramOffset");
        const QList<ManifestState> states = ManifestStates();
        // Without this check an empty list would leave no state to test and no failure to show for
        // it.
        QVERIFY(!states.isEmpty());
        for (const ManifestState& state : states)
            QTest::newRow(qPrintable(state.file)) << state.file << state.wramOffset;
    }

    void editedAndSaved() {
        QFETCH(QString, file);
        QFETCH(qint64, wramOffset);
        const QByteArray original = ReadFile(StatePath(file));
        const QString path = copy(file, original);
        QVERIFY(!path.isEmpty());
        // Decoded from the bytes in hand, not from the path, so the save below cannot alter what
        // the result is compared with.
        const DecodedState before = Decode(original);
        QVERIFY(!before.content.isEmpty());

        FakeView view;
        duskvale::Process process(view);
        // Process takes the view in its constructor, so the pointer back can only be set
        // afterwards; it is set before the first load.
        view.process = &process;
        QVERIFY(process.LoadState(path));
        QVERIFY2(view.problems.isEmpty(), qPrintable(view.problems.join(u'\n')));
        // The same eight values are expected of every row, so a state added to the manifest must
        // hold them too.
        QCOMPARE(view.text(Field::Lives), QStringLiteral("3"));
        QCOMPARE(view.text(Field::Hearts), QStringLiteral("99"));
        QCOMPARE(view.text(Field::Health), QStringLiteral("10"));
        QCOMPARE(view.text(Field::Stage), QStringLiteral("5"));
        QCOMPARE(view.selectedIndex(Field::Weapon), 3);
        QCOMPARE(view.selectedIndex(Field::Throw), 1);
        QCOMPARE(view.selectedIndex(Field::Whip), 2);
        QCOMPARE(view.selectedIndex(Field::Enemy), 4);

        // Each new value differs from the loaded one (99 to 42, 5 to 12, 3 to 1, 4 to 0), so an
        // edit that never reached the file shows up in the comparison of memory.
        view.setText(Field::Hearts, QStringLiteral("42"));
        view.setText(Field::Stage, QStringLiteral("12"));
        view.setSelectedIndex(Field::Weapon, 1);
        view.setSelectedIndex(Field::Enemy, 0);
        QVERIFY(process.SaveState(path));
        QVERIFY2(view.problems.isEmpty(), qPrintable(view.problems.join(u'\n')));

        const QByteArray saved = ReadFile(path);
        const DecodedState after = Decode(saved);
        QCOMPARE(after.codec, before.codec);
        // The raw first eight bytes are compared as well, because a changed file header need not
        // show in the decoded content.
        QCOMPARE(saved.left(8).toHex(), original.left(8).toHex());
        QCOMPARE(after.packed, before.packed);
        // wramOffset counts into the decoded memory, not into the raw file. The two lists are
        // stored as their plain index, so choosing entry 1 for Weapon means byte 1.
        QByteArray expected = before.memory;
        expected[OffsetOf(Field::Hearts, wramOffset)] = char(42);
        expected[OffsetOf(Field::Stage, wramOffset)] = char(12);
        expected[OffsetOf(Field::Weapon, wramOffset)] = char(1);
        expected[OffsetOf(Field::Enemy, wramOffset)] = char(0);
        QCOMPARE(after.memory.size(), expected.size());
        QVERIFY(after.memory == expected);
        QCOMPARE(after.content.size(), before.content.size());
        // Here no compression or packing lies between file and memory, so the saved file itself
        // must match byte for byte.
        if (before.codec->inPlace() && !before.packed) QVERIFY(saved == expected);
    }

    void brokenCopyIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        using Change = std::function<void(char*)>;
        // blob is where the altered part starts in the decoded content, and alter counts from
        // there: with blob 16, a change to blob[10] lands on content byte 26. A file gives four
        // rows, or six when its codec does not write in place.
        const auto rows = [](const char* file, qsizetype blob, const char* alteration,
                             const Change& alter) {
            const QByteArray raw = ReadFile(StatePath(QLatin1String(file)));
            // Cutting off one byte below needs at least one byte to be there. A failure leaves
            // only this lambda, so the files after it still get their rows.
            QVERIFY(!raw.isEmpty());
            const DecodedState decoded = Decode(raw);
            QTest::addRow("%s, cut short", file) << raw.first(raw.size() / 2);
            QTest::addRow("%s, cut by a byte", file) << raw.first(raw.size() - 1);
            QTest::addRow("%s, padded", file) << raw + QByteArray(16, '\0');
            // The cuts above damage the outer file. These rows wrap wrong content in a newly
            // encoded container, so it is the content's length that has to give them away.
            if (!decoded.codec->inPlace()) {
                // The content itself cut short and padded, compressed again.
                QTest::addRow("%s, content cut short", file)
                    << Reencoded(raw, [](QByteArray& c) { c.chop(c.size() / 3); });
                QTest::addRow("%s, content padded", file)
                    << Reencoded(raw, [](QByteArray& c) { c.append(QByteArray(8, '\0')); });
            }
            // One byte changes and the length stays the same, so a check of size alone would not
            // refuse this row.
            QTest::addRow("%s, %s", file, alteration)
                << Reencoded(raw, [&](QByteArray& c) { alter(c.data() + blob); });
        };
        // Overwrites the last digit of the version text, so 115 becomes 116 and 115.1 becomes
        // 116.1. The speed below is the number 7, not the character.
        const auto bsnesVersion = [](char* blob) { blob[10] = '6'; };
        const auto snes9x2005Speed = [](char* blob) { blob[80] = 7; };
        const auto snes9x2010Version = [](char* blob) { blob[12] = '9'; };
        rows("libretro-bsnes-115.bst", 0, "version 116", bsnesVersion);
        rows("libretro-bsnes-115.1.bst", 0, "version 116.1", bsnesVersion);
        rows("libretro-bsnes-115-sram8k.bst", 0, "version 116", bsnesVersion);
        rows("retroarch-bsnes-115.state", 16, "version 116", bsnesVersion);
        rows("retroarch-bsnes-115.1-rzip.state", 16, "version 116.1", bsnesVersion);
        rows("libretro-snes9x2005.bin", 0, "memory speed 7", snes9x2005Speed);
        rows("retroarch-snes9x2005.state", 16, "memory speed 7", snes9x2005Speed);
        rows("retroarch-snes9x2005-rzip.state", 16, "memory speed 7", snes9x2005Speed);
        rows("libretro-snes9x2010.s9x", 0, "version 19", snes9x2010Version);
        rows("retroarch-snes9x2010-rzip.state", 16, "version 19", snes9x2010Version);
    }

    void brokenCopyIsRefused() {
        QFETCH(QByteArray, bytes);
        // Empty bytes mean that Reencoded was refused; without this check the refusal of an empty
        // file would pass for the one under test.
        QVERIFY(!bytes.isEmpty());
        const QString path = copy(QStringLiteral("broken.state"), bytes);
        QVERIFY(!path.isEmpty());

        FakeView view;
        duskvale::Process process(view);
        view.process = &process;
        QVERIFY(!process.LoadState(path));
        // Counted before the Save, so the one message is the load's own.
        QCOMPARE(view.problems.size(), 1);
        // After a refused load there is nothing to save, and the attempt must leave the broken
        // file's bytes alone.
        QVERIFY(!process.SaveState(path));
        QVERIFY(ReadFile(path) == bytes);
    }
};

QTEST_GUILESS_MAIN(TestRealStates)
#include "test_realstates.moc"
