// SPDX-License-Identifier: GPL-3.0-or-later
// The running game as a place of the values, against a stand-in RetroArch on 127.0.0.1: the one
// form of every command sent, byte for byte; replies that come late, get lost, come twice, come
// from another port or address, or are malformed; cores that show the memory map, the system RAM
// or nothing; and Process opening the game, saving only the edited fields while the game changes
// the others, and telling what did not stick or could not be reached. The port is looked up in
// retroarch.cfg files written to a temporary folder.
#include "fakeretroarch.h"
#include "fakeview.h"
#include "state/livegame.h"
#include "state/process.h"
#include "state/retroarchclient.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using duskvale::CommandPort;
using duskvale::Kind;
using duskvale::LiveGame;
using duskvale::Notice;
using duskvale::Process;
using duskvale::RetroArchClient;
using duskvale::RetroArchCommand;
using duskvale::ValueSource;
using namespace testing;
using Fault = FakeRetroArch::Fault;
using Verb = RetroArchCommand::Verb;

Q_DECLARE_METATYPE(RetroArchCommand)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Kind)

namespace {

// Short enough for the tests, long enough for a loaded machine: a late reply comes in the
// second try, and three tries outlast it.
constexpr duskvale::RetroArchTiming kTiming{300, 3};

// The eight fields' addresses, in the field map's order, and the values the game holds.
constexpr std::array<std::uint32_t, 8> kAddresses = {0x7E007C, 0x7E13F2, 0x7E008E, 0x7E13F4,
                                                     0x7E0090, 0x7E0092, 0x7E0086, 0x7E0587};
constexpr std::array<std::uint8_t, 8> kGame = {0x02, 0x63, 0x03, 0x0A, 0x01, 0x02, 0x05, 0x04};

void Fill(FakeRetroArch& fake, const std::array<std::uint8_t, 8>& values = kGame) {
    for (std::size_t i = 0; i < 8; ++i) fake.set(kAddresses[i], values[i]);
}

QByteArray Reads(const char* verb, int count) {
    QByteArray datagram;
    for (std::uint32_t address : kAddresses) {
        const std::uint32_t shown = QByteArray(verb).endsWith("RAM") ? address - 0x7E0000 : address;
        datagram += QByteArray(verb) + ' ' + QByteArray::number(shown, 16) + ' ' +
                    QByteArray::number(count) + '\n';
    }
    return datagram;
}

CommandPort Port(const FakeRetroArch& fake) {
    CommandPort port;
    port.port = fake.port();
    return port;
}

}  // namespace

class TestLiveGame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandLines_data();
    void commandLines();
    void everyLineIsASafeForm();
    void readsEachCoreFamily_data();
    void readsEachCoreFamily();
    void refusesWhatIsNotTheGame_data();
    void refusesWhatIsNotTheGame();
    void nothingListening();
    void faultyReplies_data();
    void faultyReplies();
    void aCopyOfAnOldReplyIsNotTheNewOne();
    void saveWritesOnlyEditedFields_data();
    void saveWritesOnlyEditedFields();
    void valueThatDidNotStickIsTold();
    void retroArchQuitsMidway();
    void oddValuesAskFirst();
    void anotherGameIsNotWritten();
    void refusedWriteIsTold();
    void portFromConfig();
};

void TestLiveGame::commandLines_data() {
    QTest::addColumn<RetroArchCommand>("command");
    QTest::addColumn<QByteArray>("line");
    const auto read = [](Verb verb, std::uint32_t address, int count) {
        return RetroArchCommand{verb, address, count, {}};
    };
    const auto write = [](Verb verb, std::uint32_t address, QByteArray bytes) {
        return RetroArchCommand{verb, address, 0, bytes};
    };
    QTest::newRow("status") << RetroArchCommand::Status() << QByteArray("GET_STATUS\n");
    QTest::newRow("version") << RetroArchCommand::Version() << QByteArray("VERSION\n");
    QTest::newRow("status with an address") << read(Verb::Status, 0x7E0000, 0) << QByteArray();
    QTest::newRow("read map") << read(Verb::ReadMemory, 0x7E007C, 1)
                              << QByteArray("READ_CORE_MEMORY 7e007c 1\n");
    QTest::newRow("read RAM") << read(Verb::ReadRam, 0x7E007C, 2)
                              << QByteArray("READ_CORE_RAM 7c 2\n");
    QTest::newRow("read RAM at 0")
        << read(Verb::ReadRam, 0x7E0000, 1) << QByteArray("READ_CORE_RAM 0 1\n");
    QTest::newRow("write map") << write(Verb::WriteMemory, 0x7E007C, "\x0b")
                               << QByteArray("WRITE_CORE_MEMORY 7e007c 0B\n");
    QTest::newRow("write RAM, two digits a byte")
        << write(Verb::WriteRam, 0x7E13F2, QByteArray("\x00\xff\x5a", 3))
        << QByteArray("WRITE_CORE_RAM 13f2 00 FF 5A\n");
    QTest::newRow("last byte") << write(Verb::WriteMemory, 0x7FFFFF, "\x01")
                               << QByteArray("WRITE_CORE_MEMORY 7fffff 01\n");
    QTest::newRow("past the last byte")
        << write(Verb::WriteMemory, 0x7FFFFF, "\x01\x02") << QByteArray();
    QTest::newRow("read past the last byte") << read(Verb::ReadRam, 0x7FFFFF, 2) << QByteArray();
    QTest::newRow("beyond work RAM") << write(Verb::WriteMemory, 0x800000, "\x01") << QByteArray();
    QTest::newRow("below work RAM") << read(Verb::ReadMemory, 0x7DFFFF, 1) << QByteArray();
    QTest::newRow("bare write") << write(Verb::WriteRam, 0x7E007C, {}) << QByteArray();
    QTest::newRow("bare read") << read(Verb::ReadMemory, 0x7E007C, 0) << QByteArray();
    QTest::newRow("read with bytes")
        << RetroArchCommand{Verb::ReadMemory, 0x7E007C, 1, "\x01"} << QByteArray();
    QTest::newRow("write with a count")
        << RetroArchCommand{Verb::WriteMemory, 0x7E007C, 1, "\x01"} << QByteArray();
    QTest::newRow("longer than a datagram")
        << write(Verb::WriteMemory, 0x7E0000, QByteArray(2000, 'x')) << QByteArray();
}

void TestLiveGame::commandLines() {
    QFETCH(RetroArchCommand, command);
    QFETCH(QByteArray, line);
    const QByteArray built = duskvale::CommandLine(command);
    QCOMPARE(built, line);
    // Whatever it builds: one line, no carriage return, no blank before the line feed.
    if (!built.isEmpty()) {
        QCOMPARE(built.count('\n'), 1);
        QVERIFY(built.endsWith('\n') && !built.contains('\r') && !built.endsWith(" \n"));
    }
    // An unsafe command is never sent.
    if (line.isEmpty()) {
        FakeRetroArch fake;
        RetroArchClient client(fake.port(), kTiming);
        std::vector<duskvale::RetroArchReply> replies;
        const std::array<RetroArchCommand, 2> commands = {RetroArchCommand::Status(), command};
        QCOMPARE(client.exchange(commands, replies), RetroArchClient::Outcome::Unsafe);
        QTest::qWait(50);
        QVERIFY(fake.received().isEmpty());
    }
}

// Many commands of every verb, at and around the edges of work RAM and of the sizes, even ones
// the editor never makes: each line built is one of the safe forms, and reaches no byte outside
// $7E0000 to $7FFFFF.
void TestLiveGame::everyLineIsASafeForm() {
    const QRegularExpression form(QStringLiteral(
        "^(GET_STATUS|VERSION|READ_CORE_MEMORY (7[ef][0-9a-f]{4}) ([1-9][0-9]*)|READ_CORE_RAM "
        "(0|[1-9a-f][0-9a-f]{0,4}) ([1-9][0-9]*)|WRITE_CORE_MEMORY (7[ef][0-9a-f]{4})((?: "
        "[0-9A-F]{2})+)|WRITE_CORE_RAM (0|[1-9a-f][0-9a-f]{0,4})((?: [0-9A-F]{2})+))\\n$"));
    const std::uint32_t addresses[] = {0,        0x7DFFFF, 0x7E0000, 0x7E0001, 0x7E13F2,
                                       0x7FFFC0, 0x7FFFFE, 0x7FFFFF, 0x800000, 0xFFFFFFFF};
    const int sizes[] = {-1, 0, 1, 2, 63, 64, 65, 341, 342, 1000};
    QRandomGenerator random(24);
    int built = 0;
    for (Verb verb : {Verb::Status, Verb::Version, Verb::ReadMemory, Verb::WriteMemory,
                      Verb::ReadRam, Verb::WriteRam}) {
        for (int round = 0; round < 2000; ++round) {
            RetroArchCommand command{verb, 0, 0, {}};
            command.address = round % 3 == 0 ? addresses[random.bounded(10)]
                                             : 0x7E0000 + random.bounded(0x20010) - 8;
            const int size = round % 2 == 0 ? sizes[random.bounded(10)] : random.bounded(80);
            if (random.bounded(2) == 0) command.count = size;
            if (random.bounded(2) == 0) {
                for (int i = 0; i < size; ++i) command.bytes += char(random.bounded(256));
            }
            const QByteArray line = duskvale::CommandLine(command);
            if (line.isEmpty()) continue;
            ++built;
            const QRegularExpressionMatch match = form.match(QString::fromLatin1(line));
            QVERIFY2(match.hasMatch(), line.constData());
            // The first and last byte reached, as a bus address.
            std::uint64_t first = 0;
            std::uint64_t length = 0;
            if (!match.captured(2).isEmpty()) {
                first = match.captured(2).toULongLong(nullptr, 16);
                length = match.captured(3).toULongLong();
            } else if (!match.captured(4).isEmpty()) {
                first = 0x7E0000 + match.captured(4).toULongLong(nullptr, 16);
                length = match.captured(5).toULongLong();
            } else if (!match.captured(6).isEmpty()) {
                first = match.captured(6).toULongLong(nullptr, 16);
                length = std::uint64_t(match.captured(7).size() / 3);
            } else if (!match.captured(8).isEmpty()) {
                first = 0x7E0000 + match.captured(8).toULongLong(nullptr, 16);
                length = std::uint64_t(match.captured(9).size() / 3);
            } else {
                continue;
            }
            QVERIFY2(first >= 0x7E0000 && first + length - 1 <= 0x7FFFFF, line.constData());
            // The line says what the command asked for, no more.
            QCOMPARE(first, std::uint64_t(command.address));
            QCOMPARE(length, std::uint64_t(verb == Verb::ReadMemory || verb == Verb::ReadRam
                                               ? command.count
                                               : command.bytes.size()));
        }
    }
    QVERIFY(built > 1000);
}

void TestLiveGame::readsEachCoreFamily_data() {
    QTest::addColumn<bool>("memoryMap");
    QTest::addColumn<bool>("systemRam");
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QString>("access");
    const QByteArray first = "VERSION\nGET_STATUS\n";
    QTest::newRow("memory map (bsnes-mercury, Snes9x 2010)")
        << true << true << QList<QByteArray>{first + Reads("READ_CORE_MEMORY", 1)}
        << QStringLiteral("memory map");
    QTest::newRow("system RAM only (Snes9x, Snes9x 2005, Mesen-S)")
        << false << true
        << QList<QByteArray>{first + Reads("READ_CORE_MEMORY", 1),
                             first + Reads("READ_CORE_RAM", 1)}
        << QStringLiteral("system RAM");
    QTest::newRow("no memory (bsnes 115)")
        << false << false
        << QList<QByteArray>{first + Reads("READ_CORE_MEMORY", 1),
                             first + Reads("READ_CORE_RAM", 1)}
        << QString();
}

void TestLiveGame::readsEachCoreFamily() {
    QFETCH(bool, memoryMap);
    QFETCH(bool, systemRam);
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QString, access);
    FakeRetroArch fake;
    fake.memoryMap = memoryMap;
    fake.systemRam = systemRam;
    Fill(fake);
    LiveGame game(Port(fake), kTiming);
    duskvale::Result<ValueSource::Values> values = game.read();
    QCOMPARE(fake.received(), datagrams);
    QCOMPARE(values.ok(), !access.isEmpty());
    QCOMPARE(game.access(), access);
    if (!values) {
        // Told with the game's name and RetroArch's reasons.
        QCOMPARE(values.problem().kind, Kind::NoMemoryShown);
        QCOMPARE(values.problem().subject, QStringLiteral("Duskvale (USA)"));
        QVERIFY2(values.account().contains(u"no memory map defined"), qPrintable(values.account()));
        return;
    }
    QCOMPARE(values->stored, kGame);
    QCOMPARE(game.name(), QStringLiteral("Duskvale (USA)"));
    QVERIFY(values->format.contains(u"1.14.0"));
    // The next read goes the way that worked, with two bytes, and asks the version no more.
    fake.clearReceived();
    values = game.read();
    QVERIFY(values);
    QCOMPARE(fake.received(),
             QList<QByteArray>{"GET_STATUS\n" +
                               Reads(memoryMap ? "READ_CORE_MEMORY" : "READ_CORE_RAM", 2)});
    QCOMPARE(values->stored, kGame);
}

void TestLiveGame::refusesWhatIsNotTheGame_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("subject");
    QTest::newRow("no game") << "CONTENTLESS" << Kind::NoGameRunning << QString();
    QTest::newRow("another system")
        << "PLAYING genesis,Sonic,crc32=1" << Kind::OtherSystem << QStringLiteral("genesis");
    QTest::newRow("unknown answer") << "WAITING super_nes" << Kind::UnknownStatus << QString();
}

void TestLiveGame::refusesWhatIsNotTheGame() {
    QFETCH(QString, status);
    QFETCH(Kind, kind);
    QFETCH(QString, subject);
    FakeRetroArch fake;
    fake.status = status.toStdString();
    LiveGame game(Port(fake), kTiming);
    const duskvale::Result<ValueSource::Values> values = game.read();
    QVERIFY(!values);
    QCOMPARE(values.problem().kind, kind);
    QCOMPARE(values.problem().subject, subject);
    QVERIFY(values.account().contains(status));
}

void TestLiveGame::nothingListening() {
    quint16 port = 0;
    {
        FakeRetroArch fake;  // a port that was free a moment ago, and is closed again
        port = fake.port();
    }
    CommandPort where;
    where.port = port;
    LiveGame game(where, kTiming);
    const duskvale::Result<ValueSource::Values> values = game.read();
    QVERIFY(!values);
    // The system says at once that nothing listens: one datagram, no tries waited out.
    QCOMPARE(game.client().sent(), 1);
    QCOMPARE(values.problem().kind, Kind::GameNotAnswering);
    QCOMPARE(values.problem().number, port);
    QVERIFY(values.problem().subject.isEmpty());
}

void TestLiveGame::faultyReplies_data() {
    QTest::addColumn<QList<Fault>>("faults");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("datagrams");
    QTest::newRow("late") << QList<Fault>{Fault::Late} << true << 2;
    QTest::newRow("lost") << QList<Fault>{Fault::Drop} << true << 2;
    QTest::newRow("lost twice") << QList<Fault>{Fault::Drop, Fault::Drop} << true << 3;
    QTest::newRow("all lost") << QList<Fault>{Fault::Drop, Fault::Drop, Fault::Drop} << false << 3;
    QTest::newRow("twice") << QList<Fault>{Fault::Twice} << true << 1;
    QTest::newRow("from another port") << QList<Fault>{Fault::OtherPort} << true << 1;
    QTest::newRow("from another address") << QList<Fault>{Fault::OtherAddress} << true << 1;
    QTest::newRow("malformed first") << QList<Fault>{Fault::Malformed} << true << 1;
}

void TestLiveGame::faultyReplies() {
    QFETCH(QList<Fault>, faults);
    QFETCH(bool, answered);
    QFETCH(int, datagrams);
    FakeRetroArch fake;
    fake.lateMs = kTiming.replyMs * 3 / 2;
    Fill(fake);
    for (Fault fault : faults) fake.faults({fault});
    LiveGame game(Port(fake), kTiming);
    const duskvale::Result<ValueSource::Values> values = game.read();
    QCOMPARE(values.ok(), answered);
    if (answered) QCOMPARE(values->stored, kGame);
    if (!answered) QCOMPARE(values.problem().kind, Kind::GameNotAnswering);
    // A late reply may arrive before the last try is sent: at most as many as said.
    const QList<QByteArray> received = fake.received();
    QVERIFY2(received.size() <= datagrams &&
                 received.size() >= (faults[0] == Fault::Late ? 1 : datagrams),
             qPrintable(QString::number(received.size())));
    // Every datagram the same exact commands: those not yet answered, here all of them.
    for (const QByteArray& datagram : received)
        QCOMPARE(datagram, "VERSION\nGET_STATUS\n" + Reads("READ_CORE_MEMORY", 1));
}

void TestLiveGame::aCopyOfAnOldReplyIsNotTheNewOne() {
    FakeRetroArch fake;
    Fill(fake);
    LiveGame game(Port(fake), kTiming);
    // Each reply of the first read comes twice; the copies must not pass for the next read's.
    fake.faults({Fault::Twice});
    QVERIFY(game.read());
    fake.set(kAddresses[0], 0x30);
    const duskvale::Result<ValueSource::Values> values = game.read();
    QVERIFY(values);
    QCOMPARE(values->stored[0], 0x30);
}

void TestLiveGame::saveWritesOnlyEditedFields_data() {
    QTest::addColumn<bool>("memoryMap");
    QTest::addColumn<QByteArray>("writes");
    QTest::newRow("memory map") << true
                                << QByteArray(
                                       "WRITE_CORE_MEMORY 7e13f2 2A\n"
                                       "WRITE_CORE_MEMORY 7e0086 0C\n");
    QTest::newRow("system RAM") << false
                                << QByteArray("WRITE_CORE_RAM 13f2 2A\nWRITE_CORE_RAM 86 0C\n");
}

void TestLiveGame::saveWritesOnlyEditedFields() {
    QFETCH(bool, memoryMap);
    QFETCH(QByteArray, writes);
    FakeRetroArch fake;
    fake.memoryMap = memoryMap;
    Fill(fake);
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(Port(fake), kTiming);
    QVERIFY(process.Open(game));
    QCOMPARE(view.texts[Index(Field::Lives)], QStringLiteral("3"));
    QCOMPARE(view.texts[Index(Field::Hearts)], QStringLiteral("99"));
    QCOMPARE(view.indices[Index(Field::Weapon)], 3);
    QVERIFY(view.problems.isEmpty());

    view.setText(Field::Hearts, QStringLiteral("42"));
    view.setText(Field::Stage, QStringLiteral("12"));
    // Meanwhile the game changes the other six.
    const std::array<std::uint8_t, 8> played = {0x09, 0x63, 0x01, 0x03, 0x00, 0x00, 0x05, 0x02};
    Fill(fake, played);
    fake.clearReceived();
    QVERIFY(process.Save(game));
    const QList<QByteArray> received = fake.received();
    QCOMPARE(received.size(), 3);
    QCOMPARE(received[0], QByteArray("GET_STATUS\n"));
    QCOMPARE(received[1], writes);
    QVERIFY(received[2].startsWith("GET_STATUS\nREAD_CORE_"));
    std::array<std::uint8_t, 8> expected = played;
    expected[1] = 42;
    expected[6] = 12;
    for (std::size_t i = 0; i < 8; ++i) QCOMPARE(fake.at(kAddresses[i]), expected[i]);
    // The window shows what the game now holds, and holds no edits.
    QCOMPARE(view.texts[Index(Field::Lives)], QStringLiteral("10"));
    QCOMPARE(view.texts[Index(Field::Hearts)], QStringLiteral("42"));
    QCOMPARE(view.texts[Index(Field::Health)], QStringLiteral("3"));
    QCOMPARE(view.texts[Index(Field::Stage)], QStringLiteral("12"));
    QCOMPARE(view.indices[Index(Field::Weapon)], 1);
    QVERIFY(!process.HasEdits());
    QVERIFY2(view.problems.isEmpty(), qPrintable(view.problems.join(u'\n')));
}

void TestLiveGame::valueThatDidNotStickIsTold() {
    FakeRetroArch fake;
    Fill(fake);
    fake.readOnly = {0x7E0086};
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(Port(fake), kTiming);
    QVERIFY(process.Open(game));
    view.setText(Field::Stage, QStringLiteral("12"));
    view.setText(Field::Health, QStringLiteral("16"));
    QVERIFY(process.Save(game));
    QCOMPARE(fake.at(0x7E13F4), 16);
    QCOMPARE(view.problemKinds, std::vector<Kind>{Kind::ValuesNotHeld});
    QVERIFY2(view.problems[0].contains(u"Current Stage: written 12, now 5") &&
                 !view.problems[0].contains(u"Health"),
             qPrintable(view.problems[0]));
    QCOMPARE(view.texts[Index(Field::Stage)], QStringLiteral("5"));
}

void TestLiveGame::retroArchQuitsMidway() {
    auto fake = std::make_unique<FakeRetroArch>();
    Fill(*fake);
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(Port(*fake), kTiming);
    QVERIFY(process.Open(game));
    view.setText(Field::Hearts, QStringLiteral("42"));
    fake.reset();
    QVERIFY(!process.Save(game));
    QCOMPARE(view.problemKinds, std::vector<Kind>{Kind::NothingWritten});
    // The edits stay in the window for a Save once RetroArch is back.
    QCOMPARE(view.texts[Index(Field::Hearts)], QStringLiteral("42"));
    QVERIFY(process.HasEdits());
    // A window that follows the game is told once the game is gone, and keeps its values.
    QVERIFY(!process.Open(game, Notice::Changed));
    QCOMPARE(view.problemKinds.back(), Kind::GameNotAnswering);
    QVERIFY(view.problems.last().contains(u"The window keeps the values it showed"));
    QCOMPARE(view.texts[Index(Field::Hearts)], QStringLiteral("42"));
}

void TestLiveGame::oddValuesAskFirst() {
    FakeRetroArch fake;
    // The title screen: nothing where the game keeps its values yet, Lives and Stage beyond.
    Fill(fake, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00});
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(Port(fake), kTiming);
    QVERIFY(process.Open(game));
    QCOMPARE(view.problemKinds, std::vector<Kind>{Kind::ValuesNote});
    QVERIFY(view.problems[0].contains(u"Save writes only the values you change"));
    view.setText(Field::Hearts, QStringLiteral("42"));
    fake.clearReceived();
    view.confirm = false;
    QVERIFY(!process.Save(game));
    QCOMPARE(view.confirmationKinds, std::vector<Kind>{Kind::OddGameValues});
    QVERIFY(fake.received().isEmpty());
    QCOMPARE(fake.at(0x7E13F2), 0);
    view.confirm = true;
    QVERIFY(process.Save(game));
    QCOMPARE(fake.at(0x7E13F2), 42);
    // Only the edited field: the others keep what the game holds.
    QCOMPARE(fake.at(0x7E007C), 0xFF);
    QCOMPARE(fake.at(0x7E0086), 0xFF);
}

void TestLiveGame::anotherGameIsNotWritten() {
    FakeRetroArch fake;
    Fill(fake);
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(Port(fake), kTiming);
    QVERIFY(process.Open(game));
    view.setText(Field::Hearts, QStringLiteral("42"));
    fake.status = "PLAYING super_nes,Other Game,crc32=12345678";
    QVERIFY(!process.Save(game));
    QCOMPARE(view.problemKinds.back(), Kind::GameSwitched);
    QVERIFY(view.problems.last().contains(u"Other Game"));
    QCOMPARE(fake.at(0x7E13F2), 0x63);
}

void TestLiveGame::refusedWriteIsTold() {
    FakeRetroArch fake;
    Fill(fake);
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(Port(fake), kTiming);
    QVERIFY(process.Open(game));
    view.setText(Field::Hearts, QStringLiteral("42"));
    // The core no longer shows its memory map: each write is answered with -1.
    fake.memoryMap = false;
    QVERIFY(!process.Save(game));
    QCOMPARE(view.problemKinds.back(), Kind::WriteRefused);
    QVERIFY2(view.details.last().contains(u"no memory map defined"),
             qPrintable(view.told(view.problems.size() - 1)));
    QCOMPARE(fake.at(0x7E13F2), 0x63);
    QCOMPARE(view.texts[Index(Field::Hearts)], QStringLiteral("42"));
    QVERIFY(process.HasEdits());
}

void TestLiveGame::portFromConfig() {
    QTemporaryDir folder;
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    const QStringList places = {folder.filePath(QStringLiteral("missing.cfg")),
                                folder.filePath(QStringLiteral("a.cfg")),
                                folder.filePath(QStringLiteral("b.cfg"))};
    CommandPort port = duskvale::FindCommandPort(duskvale::NativeFiles(), places);
    QCOMPARE(port.port, 55355);
    QVERIFY(port.config.isEmpty());

    write(QStringLiteral("b.cfg"), "network_cmd_enable = \"true\"\nnetwork_cmd_port = \"55400\"\n");
    port = duskvale::FindCommandPort(duskvale::NativeFiles(), places);
    QCOMPARE(port.port, 55400);
    QCOMPARE(port.config, places[2]);
    QVERIFY(!port.disabled);

    // The first file found counts; its last line of a key wins, and the commands are off.
    write(QStringLiteral("a.cfg"),
          "# network_cmd_port = \"1\"\nnetwork_cmd_port = \"55401\"\nnetwork_cmd_port_x = "
          "\"2\"\nnetwork_cmd_port=\"55402\"\nnetwork_cmd_enable = \"false\"\n");
    port = duskvale::FindCommandPort(duskvale::NativeFiles(), places);
    QCOMPARE(port.port, 55402);
    QVERIFY(port.disabled);
    // Told so when nothing answers.
    CommandPort closed = port;
    {
        FakeRetroArch fake;
        closed.port = fake.port();
    }
    LiveGame game(closed, kTiming);
    const duskvale::Result<ValueSource::Values> values = game.read();
    QVERIFY(!values);
    QCOMPARE(values.problem().kind, Kind::GameNotAnswering);
    QCOMPARE(values.problem().subject, folder.filePath(QStringLiteral("a.cfg")));

    write(QStringLiteral("a.cfg"), "network_cmd_port = \"99999\"\n");
    QCOMPARE(duskvale::FindCommandPort(duskvale::NativeFiles(), places).port, 55355);
}

QTEST_GUILESS_MAIN(TestLiveGame)
#include "test_livegame.moc"
