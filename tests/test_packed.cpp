// SPDX-License-Identifier: GPL-3.0-or-later
// Load and Save through Process, on real files in a temporary folder, of the states whose game
// memory the format keeps packed inside the content (Mesen-S's zlib stream, bare and inside
// RetroArch's container, plain and RZIP), and of crafted RZIP files whose header sizes are out
// of all proportion. A save changes exactly the edited bytes of the unpacked state and keeps the
// file's size, container and compression; a state that no longer fits, or a copy that is cut,
// padded or altered, is refused and left byte for byte as it was.
#include "addressspace.h"
#include "fakeview.h"
#include "mesenblob.h"
#include "state/formats/format.h"
#include "state/messages/messages.h"
#include "state/process.h"
#include "statefile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <cstdlib>
#include <new>

using duskvale::Field;
using testing::AddressSpaceCap;
using testing::Decode;
using testing::Decoded;
using testing::FakeView;
using testing::PutLe32;
using testing::ReadFile;
using testing::StatePath;
using testing::WriteFile;

namespace {

constexpr qint64 kMesenWram = 66;  // in the unpacked state of each real Mesen-S state

// The bytes the game's memory is in: the unpacked state, or the content itself.
QByteArray Memory(const QByteArray& raw) { return Decode(raw).memory; }

}  // namespace

class TestPacked : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakeView> view_;
    std::unique_ptr<duskvale::Process> process_;

    QString put(const QString& name, const QByteArray& bytes) {
        const QString file = dir_->filePath(name);
        [&] { QVERIFY(WriteFile(file, bytes)); }();
        return file;
    }
    QStringList files() const { return QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden); }
    // A window that shows a real state's values, so that a save has eight values to write.
    void loadGood() {
        const QString file = put(QStringLiteral("good.mss"),
                                 ReadFile(StatePath(QStringLiteral("libretro-mesen-s.mss"))));
        QVERIFY(process_->LoadState(file));
        QVERIFY(view_->problems.isEmpty());
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        view_ = std::make_unique<FakeView>();
        process_ = std::make_unique<duskvale::Process>(*view_);
        view_->process = process_.get();
    }

    void realMesenStateSaves_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("bare blob") << QStringLiteral("libretro-mesen-s.mss");
        QTest::newRow("RetroArch") << QStringLiteral("retroarch-mesen-s.state");
        QTest::newRow("RetroArch, RZIP") << QStringLiteral("retroarch-mesen-s-rzip.state");
    }

    void realMesenStateSaves() {
        QFETCH(QString, name);
        const QByteArray original = ReadFile(StatePath(name));
        const QString file = put(name, original);
        const QByteArray memory = Memory(original);
        QVERIFY(!memory.isEmpty());

        QVERIFY(process_->LoadState(file));
        QVERIFY2(view_->problems.isEmpty(), qPrintable(view_->problems.join(u'\n')));
        QCOMPARE(view_->text(Field::Hearts), QStringLiteral("99"));
        QCOMPARE(view_->text(Field::Lives), QStringLiteral("3"));
        QCOMPARE(view_->selectedIndex(Field::Weapon), 3);
        QVERIFY(process_->LoadedFormat().contains(QStringLiteral("Mesen-S 0.4.0")));
        view_->setText(Field::Hearts, QStringLiteral("7"));
        view_->setText(Field::Stage, QStringLiteral("60"));
        view_->setSelectedIndex(Field::Weapon, 5);
        QVERIFY(process_->SaveState(file));
        QVERIFY2(view_->problems.isEmpty(), qPrintable(view_->problems.join(u'\n')));

        const QByteArray saved = ReadFile(file);
        QCOMPARE(duskvale::CodecFor(saved).name(), duskvale::CodecFor(original).name());
        QCOMPARE(Decoded(saved).size(), Decoded(original).size());
        if (duskvale::CodecFor(original).inPlace()) QCOMPARE(saved.size(), original.size());
        QByteArray expected = memory;
        expected[kMesenWram + 0x13F2] = char(7);
        expected[kMesenWram + 0x0086] = char(60);
        expected[kMesenWram + 0x008E] = char(5);
        QVERIFY(Memory(saved) == expected);
        QCOMPARE(files(), QStringList{name});
        QVERIFY(!process_->HasEdits());
        QVERIFY(!process_->ChangedOnDisk(file));
        QCOMPARE(view_->text(Field::Stage), QStringLiteral("60"));
    }

    // A bare blob is no compressed file, but is written whole all the same: with a second name
    // the editor asks first, in words that say why.
    void bareMesenStateAsksBeforeSplittingLinks() {
#ifdef Q_OS_UNIX
        const QByteArray original = ReadFile(StatePath(QStringLiteral("libretro-mesen-s.mss")));
        const QString file = put(QStringLiteral("slot.mss"), original);
        const QString link = dir_->filePath(QStringLiteral("link.mss"));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()),
                 0);
        QVERIFY(process_->LoadState(file));
        view_->setText(Field::Hearts, QStringLiteral("7"));
        view_->confirm = false;
        QVERIFY(!process_->SaveState(file));
        QCOMPARE(view_->confirmations.size(), 1);
        QCOMPARE(view_->confirmationKinds[0], duskvale::Kind::HardLinks);
        // Asked as a state that keeps the game's memory compressed, not as a compressed file.
        duskvale::Problem links(duskvale::Kind::HardLinks);
        links.names = 2;
        QCOMPARE(view_->confirmations[0], duskvale::Tell(links, file).text);
        QVERIFY(ReadFile(file) == original);
        QVERIFY(view_->problems.isEmpty());
#else
        QSKIP("hard links are a POSIX facility here");
#endif
    }

    // A state whose stream, deflated at the core's level again, needs more room than the blob's
    // fixed size leaves: the save is refused with the reason, and nothing is written.
    void mesenStateThatNoLongerFitsIsLeftAlone() {
        const QByteArray tight =
            testing::TightMesenBlob(ReadFile(StatePath(QStringLiteral("libretro-mesen-s.mss"))));
        const QString file = put(QStringLiteral("tight.mss"), tight);
        QVERIFY(process_->LoadState(file));
        QVERIFY2(view_->problems.isEmpty(), qPrintable(view_->problems.join(u'\n')));
        view_->setText(Field::Hearts, QStringLiteral("7"));
        QVERIFY(!process_->SaveState(file));
        QCOMPARE(view_->problems.size(), 1);
        QCOMPARE(view_->problemKinds[0], duskvale::Kind::NotPacked);
        QVERIFY2(view_->details[0].contains(QStringLiteral("does not fit in the")),
                 qPrintable(view_->problems[0] + u'\n' + view_->details[0]));
        QVERIFY(ReadFile(file) == tight);
        QCOMPARE(files(), QStringList{QStringLiteral("tight.mss")});
        QCOMPARE(view_->text(Field::Hearts), QStringLiteral("7"));
    }

    void brokenMesenStateIsLeftAlone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray blob = ReadFile(StatePath(QStringLiteral("libretro-mesen-s.mss")));
        const QByteArray ra = ReadFile(StatePath(QStringLiteral("retroarch-mesen-s.state")));
        QTest::newRow("cut") << QStringLiteral("cut.mss") << blob.first(300000);
        QTest::newRow("padded") << QStringLiteral("padded.mss") << blob + QByteArray(512, '\0');
        QTest::newRow("stream altered")
            << QStringLiteral("altered.mss") << PutLe32(blob, 76 + 264403, 0x12345678);
        QTest::newRow("RetroArch, cut") << QStringLiteral("cut.state") << ra.first(300000);
        QTest::newRow("RetroArch, padding altered")
            << QStringLiteral("altered.state") << PutLe32(ra, 16 + 500000, 1);
    }

    // Refused at Load and at Save, and afterwards the same bytes and no other file.
    void brokenMesenStateIsLeftAlone() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        loadGood();
        const QString file = put(name, bytes);
        QVERIFY(!process_->LoadState(file));
        QCOMPARE(view_->problems.size(), 1);
        QCOMPARE(view_->problemKinds[0], duskvale::Kind::Layout);
        QVERIFY(!process_->SaveState(file));
        QCOMPARE(view_->problems.size(), 2);
        QCOMPARE(view_->problemKinds[1], duskvale::Kind::NotReadForSave);
        QVERIFY(ReadFile(file) == bytes);
        QStringList expected{name, QStringLiteral("good.mss")};
        expected.sort();
        QCOMPARE(files(), expected);
    }

    // RZIP files whose headers ask for what no state needs: a chunk size of 0xFFFFFFFF (around
    // a real chunk that decodes), and one-byte chunks. Load and Save refuse them under an
    // address-space cap of four times the state-size limit, without throwing.
    void rzipHeaderOutOfProportionIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        const QByteArray rzip = ReadFile(StatePath(QStringLiteral("retroarch-snes9x-rzip.state")));
        QTest::newRow("chunk size 0xFFFFFFFF")
            << PutLe32(rzip, 8, 0xFFFFFFFFu) << QStringLiteral("chunk size of 4294967295 bytes");
        // The whole content in one chunk: a file that decodes, and the size a save sized its
        // output by before it was bounded.
        const QByteArray content = ReadFile(StatePath(QStringLiteral("retroarch-snes9x.state")));
        uLongf length = compressBound(uLong(content.size()));
        QByteArray stream(qsizetype(length), '\0');
        compress2(reinterpret_cast<Bytef*>(stream.data()), &length,
                  reinterpret_cast<const Bytef*>(content.data()), uLong(content.size()), 6);
        stream.truncate(qsizetype(length));
        QByteArray whole = QByteArray("#RZIPv\x01#", 8) + QByteArray(12, '\0');
        whole = PutLe32(PutLe32(whole, 8, 0xFFFFFFFFu), 12, quint32(content.size()));
        QTest::newRow("chunk size 0xFFFFFFFF, the whole content in one chunk")
            << whole + PutLe32(QByteArray(4, '\0'), 0, quint32(stream.size())) + stream
            << QStringLiteral("chunk size of 4294967295 bytes");
        const QByteArray oneByte = QByteArray::fromHex("789c6300000001000100");
        QByteArray ones = QByteArray("#RZIPv\x01#", 8) + QByteArray(12, '\0');
        ones = PutLe32(PutLe32(ones, 8, 1), 12, 823432);
        for (int i = 0; i < 1000; ++i) ones += PutLe32(QByteArray(4, '\0'), 0, 10) + oneByte;
        QTest::newRow("one-byte chunks") << ones << QStringLiteral("823432 chunks");
    }

    void rzipHeaderOutOfProportionIsRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        loadGood();
        const QString file = put(QStringLiteral("slot.state"), bytes);
        bool loaded = true;
        bool saved = true;
        {
            AddressSpaceCap cap(4 * duskvale::kMaxStateBytes);
            if (cap.active()) {
                void* volatile probe = std::malloc(size_t(8 * duskvale::kMaxStateBytes));
                const bool capped = probe == nullptr;
                std::free(probe);
                QVERIFY2(capped, "the address space cap does not hold");
            }
            try {
                loaded = process_->LoadState(file);
                saved = process_->SaveState(file);
            } catch (const std::bad_alloc&) {
                QFAIL("a crafted header made the editor ask for more memory than a state needs");
            }
        }
        QVERIFY(!loaded);
        QVERIFY(!saved);
        QCOMPARE(view_->problems.size(), 2);
        for (qsizetype i = 0; i < view_->problems.size(); ++i) {
            const QString told = view_->problems[i] + u'\n' + view_->details[i];
            QVERIFY2(told.contains(says), qPrintable(told));
        }
        QVERIFY(ReadFile(file) == bytes);
        QCOMPARE(files(), (QStringList{QStringLiteral("good.mss"), QStringLiteral("slot.state")}));
    }
};

QTEST_GUILESS_MAIN(TestPacked)
#include "test_packed.moc"
