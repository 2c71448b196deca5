// SPDX-License-Identifier: GPL-3.0-or-later
// The running game as a place of the values, against a stand-in RetroArch on 127.0.0.1: the one
// form of every command sent, byte for byte; replies that come late, get lost, come twice, come
// from another port or address, or are malformed; cores that show the memory map, the system RAM
// or nothing; and Process opening the game, saving only the edited fields while the game changes
// the others, and telling what did not stick or could not be reached, or went into another game.
// Every test ends with no line sent in another form than the editor's, and none from elsewhere
// than 127.0.0.1. The port is looked up in retroarch.cfg files written to a temporary folder,
// each read as RetroArch 1.14 was seen to read it.
#include "fakeretroarch.h"
#include "fakeview.h"
#include "state/live/livegame.h"
#include "state/live/nwaprotocol.h"
#include "state/live/portholders.h"
#include "state/live/retroarchclient.h"
#include "state/live/retroarchprotocol.h"
#include "state/process.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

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

// The running game in RetroArch at the port, and its protocol.
std::unique_ptr<duskvale::LiveProtocol> RetroArch(const CommandPort& port) {
    return std::make_unique<duskvale::RetroArchProtocol>(port, kTiming);
}

duskvale::RetroArchProtocol& Protocol(LiveGame& game) {
    return static_cast<duskvale::RetroArchProtocol&>(game.protocol());
}

// GET_STATUS as the editor asks it: behind a read of the count that marks the exchange.
QByteArray Asked(const char* verb, int mark) {
    const bool ram = QByteArray(verb).endsWith("RAM");
    return QByteArray(verb) + (ram ? " 0 " : " 7e0000 ") + QByteArray::number(mark) +
           "\nGET_STATUS\n";
}

// A socket of a second account at the port, as another user's program binds it beside
// RetroArch's: a child process that takes an account of no one's on this machine, binds
// 127.0.0.1 at the port with SO_REUSEADDR and counts the datagrams it receives until stopped;
// or, for TCP, listens there (port 0: at a free one) and counts the connections it takes.
// Root only.
class SecondAccount {
public:
    explicit SecondAccount(quint16 port, bool tcp = false) : port_(port) {
        uid_ = 60000;
        while (getpwuid(uid_)) ++uid_;
        int ready[2], stop[2], result[2];
        if (pipe(ready) != 0 || pipe(stop) != 0 || pipe(result) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Only system calls in the child of a process with threads.
            close(ready[0]);
            close(stop[1]);
            close(result[0]);
            char bound = 0;
            int fd = -1;
            // The socket is made as the second account: the system names its maker as owner.
            if (syscall(SYS_setgroups, 0, nullptr) == 0 &&
                syscall(SYS_setresgid, uid_, uid_, uid_) == 0 &&
                syscall(SYS_setresuid, uid_, uid_, uid_) == 0) {
                fd = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
                const int one = 1;
                setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
                sockaddr_in at{};
                at.sin_family = AF_INET;
                at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                at.sin_port = htons(port);
                bound = bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                        (!tcp || listen(fd, 4) == 0);
                socklen_t length = sizeof at;
                getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
                port = ntohs(at.sin_port);
            }
            (void)!write(ready[1], &bound, 1);
            (void)!write(ready[1], &port, sizeof port);
            int count = 0;
            for (;;) {
                pollfd waiting[2] = {{fd, POLLIN, 0}, {stop[0], POLLIN, 0}};
                if (poll(waiting, 2, -1) < 0) continue;
                if (waiting[1].revents) break;
                char buffer[4096];
                if (tcp) {
                    const int taken = accept(fd, nullptr, nullptr);
                    if (taken >= 0) {
                        ++count;
                        close(taken);
                    }
                } else if (recv(fd, buffer, sizeof buffer, 0) >= 0) {
                    ++count;
                }
            }
            (void)!write(result[1], &count, sizeof count);
            _exit(0);
        }
        close(ready[1]);
        close(stop[0]);
        close(result[1]);
        stop_ = stop[1];
        result_ = result[0];
        char bound = 0;
        bound_ = read(ready[0], &bound, 1) == 1 && bound &&
                 read(ready[0], &port_, sizeof port_) == sizeof port_;
        close(ready[0]);
    }
    ~SecondAccount() { stop(); }
    bool bound() const { return bound_; }
    quint32 uid() const { return quint32(uid_); }
    quint16 port() const { return port_; }
    // Ends the child; how many datagrams or connections it took.
    int stop() {
        if (pid_ <= 0) return -1;
        close(stop_);
        int count = -1;
        if (read(result_, &count, sizeof count) != sizeof count) count = -1;
        close(result_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return count;
    }

private:
    uid_t uid_ = 0;
    quint16 port_ = 0;
    pid_t pid_ = -1;
    int stop_ = -1, result_ = -1;
    bool bound_ = false;
};

// A line of a table of sockets as the system gives it: the address's bytes in hexadecimal, each
// 32-bit word in this machine's byte order.
QByteArray TableLine(const QHostAddress& address, quint16 port, int state, quint32 uid) {
    QByteArray bytes;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v4 = address.toIPv4Address();
        bytes = QByteArray(1, char(v4 >> 24)) + char(v4 >> 16) + char(v4 >> 8) + char(v4);
    } else {
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        bytes = QByteArray(reinterpret_cast<const char*>(v6.c), 16);
    }
    QByteArray hex;
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        quint32 word = 0;
        std::memcpy(&word, bytes.constData() + i, 4);
        hex += QByteArray::number(word, 16).rightJustified(8, '0').toUpper();
    }
    return "   0: " + hex + ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper() +
           ' ' + QByteArray(hex.size(), '0') + ":0000 " +
           QByteArray::number(state, 16).rightJustified(2, '0').toUpper() +
           " 00000000:00000000 00:00000000 00000000  " + QByteArray::number(uid) +
           "        0 4242 2 0000000000000000 0\n";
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
    // Each test ends with nothing sent that the editor must never send, nor from elsewhere.
    void cleanup();
    void commandLines_data();
    void commandLines();
    void everyLineIsASafeForm();
    void everyByteOfEveryFieldIsASafeForm();
    void commandsLongerThanRetroArchReadsAreNotSent();
    void readsEachCoreFamily_data();
    void readsEachCoreFamily();
    void refusesWhatIsNotTheGame_data();
    void refusesWhatIsNotTheGame();
    void aKnownCoresLibraryIsTheSnes();
    void nothingListening();
    void anotherProgramAtThePort();
    void faultyReplies_data();
    void faultyReplies();
    void aCopyOfAnOldReplyIsNotTheNewOne();
    void aReplyAfterTheTimeoutIsNotTheNextOnes();
    void saveWritesOnlyEditedFields_data();
    void saveWritesOnlyEditedFields();
    void valueThatDidNotStickIsTold();
    void retroArchQuitsMidway();
    void oddValuesAskFirst();
    void anotherGameIsNotWritten_data();
    void anotherGameIsNotWritten();
    void writesAreSentOnce();
    void portTables_data();
    void portTables();
    void secondAccountAtThePort();
    void anotherCoreMidway_data();
    void anotherCoreMidway();
    void refusedWriteIsTold();
    void portFromConfig_data();
    void portFromConfig();
    void configsThatCannotBeRead_data();
    void configsThatCannotBeRead();
};

void TestLiveGame::cleanup() {
    const QList<QByteArray> misuses = FakeRetroArch::TakeMisuses();
    QVERIFY2(misuses.isEmpty(), misuses.join('\n').constData());
}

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
        QVERIFY(FakeRetroArch::Allowed(built.chopped(1)));
    }
    // An unsafe command is never sent.
    if (line.isEmpty()) {
        FakeRetroArch fake;
        RetroArchClient client(fake.port(), kTiming);
        const std::array<RetroArchCommand, 2> commands = {RetroArchCommand::Status(), command};
        const auto replies = client.exchange(commands);
        QVERIFY(!replies);
        QCOMPARE(replies.problem().kind, Kind::GameNotReached);
        QVERIFY2(replies.account().endsWith(u"was not sent."), qPrintable(replies.account()));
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

void TestLiveGame::everyByteOfEveryFieldIsASafeForm() {
    // Every byte into every field by both families: each line one of the exact forms the stand-in
    // RetroArch takes, checked by a grammar of its own.
    for (Verb verb : {Verb::WriteMemory, Verb::WriteRam}) {
        for (std::uint32_t address : kAddresses) {
            for (int value = 0; value < 256; ++value) {
                const QByteArray line =
                    duskvale::CommandLine({verb, address, 0, QByteArray(1, char(value))});
                QVERIFY2(line.count('\n') == 1 && line.endsWith('\n') &&
                             FakeRetroArch::Allowed(line.chopped(1)),
                         line.constData());
            }
        }
    }
}

void TestLiveGame::commandsLongerThanRetroArchReadsAreNotSent() {
    // RetroArch reads 2047 bytes of a datagram: more would cut the last write, here after a
    // blank, which would clear the rest of work RAM.
    FakeRetroArch fake;
    RetroArchClient client(fake.port(), kTiming);
    const QByteArray line =
        duskvale::CommandLine({Verb::WriteMemory, 0x7E0000, 0, QByteArray(200, '\x11')});
    const int lines = 2047 / int(line.size());
    const int rest = 2047 - lines * int(line.size());
    QCOMPARE((rest - 25) % 3, 0);
    std::vector<RetroArchCommand> commands(
        lines, RetroArchCommand{Verb::WriteMemory, 0x7E0000, 0, QByteArray(200, '\x11')});
    // Filled to the last byte RetroArch reads: sent.
    commands.push_back({Verb::WriteMemory, 0x7E1000, 0, QByteArray((rest - 25) / 3, '\x22')});
    QCOMPARE(duskvale::CommandLine(commands.back()).size() + lines * line.size(), 2047);
    const auto replies = client.exchange(commands);
    QVERIFY2(replies, qPrintable(replies.account()));
    QCOMPARE(fake.received().size(), 1);
    QCOMPARE(fake.received()[0].size(), 2047);
    // One byte more: nothing at all.
    commands.back().bytes += '\x22';
    fake.clearReceived();
    const auto refused = client.exchange(commands);
    QVERIFY(!refused);
    QVERIFY2(refused.account().endsWith(u"and were not sent."), qPrintable(refused.account()));
    QTest::qWait(50);
    QVERIFY(fake.received().isEmpty());
    QCOMPARE(fake.at(0x7E1000 + (rest - 25) / 3), 0);
}

void TestLiveGame::readsEachCoreFamily_data() {
    QTest::addColumn<bool>("memoryMap");
    QTest::addColumn<bool>("systemRam");
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QString>("access");
    const QByteArray byMap = "VERSION\n" + Asked("READ_CORE_MEMORY", 3);
    const QByteArray byRam = "VERSION\n" + Asked("READ_CORE_RAM", 4);
    QTest::newRow("memory map (bsnes-mercury, Snes9x 2010)")
        << true << true << QList<QByteArray>{byMap + Reads("READ_CORE_MEMORY", 1)}
        << QStringLiteral("memory map");
    QTest::newRow("system RAM only (Snes9x, Snes9x 2005, Mesen-S)")
        << false << true
        << QList<QByteArray>{byMap + Reads("READ_CORE_MEMORY", 1),
                             byRam + Reads("READ_CORE_RAM", 1)}
        << QStringLiteral("system RAM");
    QTest::newRow("no memory (bsnes 115)")
        << false << false
        << QList<QByteArray>{byMap + Reads("READ_CORE_MEMORY", 1),
                             byRam + Reads("READ_CORE_RAM", 1)}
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
    LiveGame game(RetroArch(Port(fake)));
    duskvale::Result<ValueSource::Values> values = game.read();
    QCOMPARE(fake.received(), datagrams);
    QCOMPARE(values.ok(), !access.isEmpty());
    QCOMPARE(Protocol(game).access(), access);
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
    const char* verb = memoryMap ? "READ_CORE_MEMORY" : "READ_CORE_RAM";
    QCOMPARE(fake.received(), QList<QByteArray>{Asked(verb, memoryMap ? 4 : 5) + Reads(verb, 2)});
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
    // A core's library name where RetroArch has no .info file for it: only a known Super
    // Nintendo core's counts.
    QTest::newRow("an unknown core's library")
        << "PLAYING Genesis Plus GX,Sonic,crc32=1" << Kind::OtherSystem
        << QStringLiteral("Genesis Plus GX");
    QTest::newRow("a name like a Super Nintendo core's")
        << "PLAYING snes9x,Duskvale,crc32=1" << Kind::OtherSystem << QStringLiteral("snes9x");
}

void TestLiveGame::refusesWhatIsNotTheGame() {
    QFETCH(QString, status);
    QFETCH(Kind, kind);
    QFETCH(QString, subject);
    FakeRetroArch fake;
    fake.status = status.toStdString();
    LiveGame game(RetroArch(Port(fake)));
    const duskvale::Result<ValueSource::Values> values = game.read();
    QVERIFY(!values);
    QCOMPARE(values.problem().kind, kind);
    QCOMPARE(values.problem().subject, subject);
    QVERIFY(values.account().contains(status));
}

void TestLiveGame::aKnownCoresLibraryIsTheSnes() {
    // RetroArch 1.20 names the core's library where it has no .info file for the core.
    for (const char* system : {"Snes9x", "Snes9x 2010", "bsnes-mercury", "Mesen-S", "bsnes"}) {
        FakeRetroArch fake;
        Fill(fake);
        fake.status = std::string("PLAYING ") + system + ",Duskvale (USA),crc32=2d0b95af";
        LiveGame game(RetroArch(Port(fake)));
        const duskvale::Result<ValueSource::Values> values = game.read();
        QVERIFY2(values, system);
        QCOMPARE(values->stored, kGame);
        QCOMPARE(game.name(), QStringLiteral("Duskvale (USA)"));
    }
}

void TestLiveGame::nothingListening() {
    quint16 port = 0;
    {
        FakeRetroArch fake;  // a port that was free a moment ago, and is closed again
        port = fake.port();
    }
    CommandPort where;
    where.port = port;
    LiveGame game(RetroArch(where));
    const duskvale::Result<ValueSource::Values> values = game.read();
    QVERIFY(!values);
    // The system says at once that nothing listens: one datagram, no tries waited out.
    QCOMPARE(Protocol(game).client().sent(), 1);
    QCOMPARE(values.problem().kind, Kind::GameNotAnswering);
    QCOMPARE(values.problem().port, port);
    QVERIFY(values.problem().subject.isEmpty());
    const QString step = QStringLiteral("Port %1 on 127.0.0.1 ").arg(port);
    QVERIFY2(values.account().startsWith(
                 step + QStringLiteral("(RetroArch's usual port; no retroarch.cfg")),
             qPrintable(values.account()));
    // A port the player named is told as such, not as the one RetroArch usually takes.
    LiveGame asked(RetroArch(duskvale::AskedCommandPort(port)));
    const duskvale::Result<ValueSource::Values> named = asked.read();
    QVERIFY(!named);
    QCOMPARE(named.problem().kind, Kind::GameNotAnswering);
    QVERIFY2(named.account().startsWith(step + QStringLiteral("(the port asked for)")),
             qPrintable(named.account()));
}

// Another program holds the port and answers every datagram in a form of its own: told as such,
// not as RetroArch with its commands off.
void TestLiveGame::anotherProgramAtThePort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t length = sizeof at;
    QCOMPARE(getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length), 0);
    std::atomic<bool> stop{false};
    std::thread other([&] {
        while (!stop) {
            pollfd waiting{fd, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            char buffer[4096];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            if (recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                         &fromLength) < 0)
                continue;
            static constexpr char kReply[] = "HELLO from another program\n";
            sendto(fd, kReply, sizeof kReply - 1, 0, reinterpret_cast<sockaddr*>(&from),
                   fromLength);
        }
    });
    CommandPort where;
    where.port = ntohs(at.sin_port);
    LiveGame game(RetroArch(where));
    const duskvale::Result<ValueSource::Values> values = game.read();
    stop = true;
    other.join();
    close(fd);
    QVERIFY(!values);
    QCOMPARE(values.problem().kind, Kind::GameAnswersOddly);
    QCOMPARE(values.problem().port, where.port);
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
    // The rows count the tries, so each try waits long enough that only the faults make one:
    // a loaded machine's late answer to a try must not pass for one more lost reply.
    constexpr duskvale::RetroArchTiming patient{1000, 3};
    FakeRetroArch fake;
    fake.lateMs = patient.replyMs * 3 / 2;
    Fill(fake);
    for (Fault fault : faults) fake.faults({fault});
    LiveGame game(std::make_unique<duskvale::RetroArchProtocol>(Port(fake), patient));
    const duskvale::Result<ValueSource::Values> values = game.read();
    QCOMPARE(values.ok(), answered);
    if (answered) {
        QCOMPARE(values->stored, kGame);
        QCOMPARE(game.name(), QStringLiteral("Duskvale (USA)"));
        QVERIFY2(values->format.contains(u"RetroArch 1.14.0 "), qPrintable(values->format));
    }
    if (!answered) QCOMPARE(values.problem().kind, Kind::GameNotAnswering);
    // A late reply may arrive before the last try is sent: at most as many as said.
    const QList<QByteArray> received = fake.received();
    QVERIFY2(received.size() <= datagrams &&
                 received.size() >= (faults[0] == Fault::Late ? 1 : datagrams),
             qPrintable(QString::number(received.size())));
    // Every datagram the same exact commands: those not yet answered, here all of them.
    for (const QByteArray& datagram : received)
        QCOMPARE(datagram,
                 "VERSION\n" + Asked("READ_CORE_MEMORY", 3) + Reads("READ_CORE_MEMORY", 1));
}

void TestLiveGame::aCopyOfAnOldReplyIsNotTheNewOne() {
    FakeRetroArch fake;
    Fill(fake);
    LiveGame game(RetroArch(Port(fake)));
    // Each reply of the first read comes twice; the copies must not pass for the next read's.
    fake.faults({Fault::Twice});
    QVERIFY(game.read());
    fake.set(kAddresses[0], 0x30);
    const duskvale::Result<ValueSource::Values> values = game.read();
    QVERIFY(values);
    QCOMPARE(values->stored[0], 0x30);
}

void TestLiveGame::aReplyAfterTheTimeoutIsNotTheNextOnes() {
    FakeRetroArch fake;
    Fill(fake);
    LiveGame game(RetroArch(Port(fake)));
    QVERIFY(game.read());
    // The replies to the next read come only after it has given up, amid those of the read
    // after it, and tell what the game held before it changed.
    fake.faults({Fault::Held, Fault::Drop, Fault::Drop});
    QVERIFY(!game.read());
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
    LiveGame game(RetroArch(Port(fake)));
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
    // The game asked for first; then the edited two alone, and the read-back behind them.
    QCOMPARE(received.size(), 2);
    // Opening by the system RAM took two marks, one for each way tried.
    const char* verb = memoryMap ? "READ_CORE_MEMORY" : "READ_CORE_RAM";
    const int mark = memoryMap ? 4 : 5;
    QCOMPARE(received[0], Asked(verb, mark));
    QCOMPARE(received[1], Asked(verb, mark + 1) + writes + Reads(verb, 2));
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
    LiveGame game(RetroArch(Port(fake)));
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
    LiveGame game(RetroArch(Port(*fake)));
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
    LiveGame game(RetroArch(Port(fake)));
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

void TestLiveGame::anotherGameIsNotWritten_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("turns");  // GET_STATUS answers before RetroArch plays it
    // The writes' datagram starts the game, and a late copy of the status asked before them
    // comes ahead of its replies.
    QTest::addColumn<bool>("late");
    QTest::addColumn<Kind>("kind");  // Kind::ValuesNote: written
    QTest::addColumn<QString>("told");
    const QString other = QStringLiteral("PLAYING super_nes,Other Game,crc32=12345678");
    QTest::newRow("paused: the same game") << "PAUSED super_nes,Duskvale (USA),crc32=2d0b95af" << 0
                                           << false << Kind::ValuesNote << QString();
    QTest::newRow("another game")
        << other << 0 << false << Kind::GameSwitched
        << "now runs \u201COther Game\u201D, not \u201CDuskvale (USA)\u201D";
    QTest::newRow("the same name, another checksum")
        << "PLAYING super_nes,Duskvale (USA),crc32=2d0b95b0" << 0 << false << Kind::GameSwitched
        << "now runs \u201CDuskvale (USA), crc32=2d0b95b0\u201D, not \u201CDuskvale (USA)\u201D";
    QTest::newRow("no game") << "CONTENTLESS" << 0 << false << Kind::NothingWritten
                             << "runs no game";
    QTest::newRow("another system") << "PLAYING genesis,Duskvale (USA),crc32=2d0b95af" << 0 << false
                                    << Kind::NothingWritten << "another system (genesis)";
    // Started between the look at what plays and the writes: the writes' own GET_STATUS, in the
    // same turn of RetroArch's loop, tells.
    QTest::newRow("another game as the writes go")
        << other << 1 << false << Kind::SwitchedWhileWriting
        << "stopped running \u201CDuskvale (USA)\u201D just as your changes were sent: they may "
           "have gone into \u201COther Game\u201D";
    QTest::newRow("no game as the writes go")
        << "CONTENTLESS" << 1 << false << Kind::SwitchedWhileWriting << "may not have reached it";
    // A game the server names not is still a game the changes may have gone into.
    QTest::newRow("a game without a name as the writes go")
        << "PLAYING super_nes" << 1 << false << Kind::SwitchedWhileWriting
        << "they may have gone into \u201Cthe running game\u201D";
    QTest::newRow("a game known by its checksum alone as the writes go")
        << "PLAYING super_nes,,crc32=12345678" << 1 << false << Kind::SwitchedWhileWriting
        << "they may have gone into \u201Cthe running game\u201D";
    QTest::newRow("another game as the writes go, behind a late status")
        << other << -1 << true << Kind::SwitchedWhileWriting
        << "they may have gone into \u201COther Game\u201D";
}

void TestLiveGame::anotherGameIsNotWritten() {
    QFETCH(QString, status);
    QFETCH(int, turns);
    QFETCH(bool, late);
    QFETCH(Kind, kind);
    QFETCH(QString, told);
    FakeRetroArch fake;
    Fill(fake);
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(RetroArch(Port(fake)));
    QVERIFY(process.Open(game));
    view.setText(Field::Hearts, QStringLiteral("42"));
    fake.clearReceived();
    if (turns == 0) fake.status = status.toStdString();
    fake.statusTurns = turns;
    fake.nextStatus = status.toStdString();
    if (late) fake.faults({Fault::None, Fault::Stale});
    QCOMPARE(process.Save(game), kind == Kind::ValuesNote);
    if (kind == Kind::ValuesNote) {
        QCOMPARE(fake.at(0x7E13F2), 42);
        QVERIFY(view.problems.isEmpty());
        return;
    }
    QCOMPARE(view.problemKinds.back(), kind);
    QVERIFY2(view.problems.last().contains(told), qPrintable(view.problems.last()));
    QCOMPARE(view.texts[Index(Field::Hearts)], QStringLiteral("42"));
    QVERIFY(process.HasEdits());
    if (turns == 0) {
        QCOMPARE(fake.received(), QList<QByteArray>{Asked("READ_CORE_MEMORY", 4)});
        QCOMPARE(fake.at(0x7E13F2), 0x63);
    }
}

void TestLiveGame::writesAreSentOnce() {
    // A write unanswered is not sent again, which could put it into a game started meanwhile:
    // the one datagram waits as long as every try would, and the player is told.
    FakeRetroArch fake;
    Fill(fake);
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(RetroArch(Port(fake)));
    QVERIFY(process.Open(game));
    view.setText(Field::Hearts, QStringLiteral("42"));
    fake.clearReceived();
    fake.faults({Fault::None, Fault::Drop});
    QVERIFY(!process.Save(game));
    QCOMPARE(fake.received(),
             (QList<QByteArray>{Asked("READ_CORE_MEMORY", 4), Asked("READ_CORE_MEMORY", 5) +
                                                                  "WRITE_CORE_MEMORY 7e13f2 2A\n" +
                                                                  Reads("READ_CORE_MEMORY", 2)}));
    QCOMPARE(view.problemKinds.back(), Kind::PartlyWritten);
    // A reply late by more than a try, but within all of them, is taken.
    fake.clearReceived();
    fake.lateMs = kTiming.replyMs * 3 / 2;
    fake.faults({Fault::None, Fault::Late});
    QVERIFY(process.Save(game));
    // The read-back came behind the writes: no third datagram.
    QCOMPARE(fake.received().size(), 2);
    QCOMPARE(fake.at(0x7E13F2), 42);
}

void TestLiveGame::portTables_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<int>("transport");
    QTest::addColumn<QList<QByteArray>>("found");
    constexpr quint16 port = 55355;
    constexpr quint32 self = 1000, other = 1001;
    constexpr int unconnected = 0x07, listening = 0x0A, established = 0x01;
    const QByteArray heading =
        "  sl  local_address rem_address   st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode ref pointer drops\n";
    const auto line = [&](const char* address, quint16 at, int state, quint32 uid) {
        return TableLine(QHostAddress(QString::fromLatin1(address)), at, state, uid);
    };
    const int udp = int(duskvale::Transport::Udp), tcp = int(duskvale::Transport::Tcp);
    QTest::newRow("another account's, at 127.0.0.1 and at every address")
        << heading + line("127.0.0.1", port, unconnected, other) +
               line("0.0.0.0", port, unconnected, other + 1)
        << false << udp << QList<QByteArray>{"127.0.0.1 1001", "0.0.0.0 1002"};
    QTest::newRow("the own account's, another port, another address")
        << heading + line("0.0.0.0", port, unconnected, self) +
               line("127.0.0.1", port + 1, unconnected, other) +
               line("127.0.0.2", port, unconnected, other) +
               line("192.168.1.5", port, unconnected, other)
        << false << udp << QList<QByteArray>{};
    QTest::newRow("IPv6: every address, loopback, mapped; not link-local")
        << heading + line("::", port, unconnected, other) + line("::1", port, unconnected, other) +
               line("::ffff:127.0.0.1", port, unconnected, other) +
               line("fe80::1", port, unconnected, other) + line("::", port, unconnected, self)
        << true << udp << QList<QByteArray>{":: 1001", "::1 1001", "::ffff:127.0.0.1 1001"};
    QTest::newRow("TCP: listeners only") << heading + line("127.0.0.1", port, listening, other) +
                                                line("127.0.0.1", port, established, other + 1)
                                         << false << tcp << QList<QByteArray>{"127.0.0.1 1001"};
    QTest::newRow("lines of no table")
        << QByteArray("\n\nnot a table\n   0: ZZ:D83B\n") << false << udp << QList<QByteArray>{};
}

void TestLiveGame::portTables() {
    QFETCH(QByteArray, table);
    QFETCH(bool, ipv6);
    QFETCH(int, transport);
    QFETCH(QList<QByteArray>, found);
    QList<QByteArray> got;
    for (const duskvale::ForeignSocket& socket :
         duskvale::ForeignInTable(table, ipv6, duskvale::Transport(transport), 55355, 1000))
        got << socket.address.toUtf8() + ' ' + QByteArray::number(socket.uid);
    QCOMPARE(got, found);
}

void TestLiveGame::secondAccountAtThePort() {
    if (geteuid() != 0) QSKIP("only root can bind the port as a second account");
    FakeRetroArch fake;
    Fill(fake);
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(RetroArch(Port(fake)));
    {
        SecondAccount other(fake.port());
        QVERIFY(other.bound());
        QVERIFY(!process.Open(game));
        QCOMPARE(view.problemKinds.back(), Kind::PortHeldByOther);
        QVERIFY2(
            view.told(0).contains(u"Another account on this computer holds RetroArch's port") &&
                view.told(0).contains(QStringLiteral("127.0.0.1 by uid %1").arg(other.uid())),
            qPrintable(view.told(0)));
        QCOMPARE(other.stop(), 0);
        QVERIFY(fake.received().isEmpty());
    }
    // RetroArch alone at its port: the game opens. Another account binding the port while the
    // game is followed: the next read sends nothing, as it could show values of its choosing.
    QVERIFY(process.Open(game));
    fake.clearReceived();
    {
        SecondAccount other(fake.port());
        QVERIFY(other.bound());
        const duskvale::Result<ValueSource::Values> followed = game.read();
        QVERIFY(!followed);
        QCOMPARE(followed.problem().kind, Kind::PortHeldByOther);
        QCOMPARE(other.stop(), 0);
        QVERIFY(fake.received().isEmpty());
    }
    // Another account there by the Save: nothing is written, nothing sent.
    QVERIFY(process.Open(game));
    view.setText(Field::Hearts, QStringLiteral("42"));
    fake.clearReceived();
    SecondAccount other(fake.port());
    QVERIFY(other.bound());
    QVERIFY(!process.Save(game));
    QCOMPARE(view.problemKinds.back(), Kind::NothingWritten);
    QVERIFY2(view.problems.last().contains(u"Another account"), qPrintable(view.problems.last()));
    QCOMPARE(other.stop(), 0);
    QVERIFY(fake.received().isEmpty());
    QCOMPARE(fake.at(0x7E13F2), 0x63);
    QVERIFY(process.HasEdits());

    // A TCP listener of another account where emulator network access is looked for: nothing
    // connects to it.
    SecondAccount listener(0, true);
    QVERIFY(listener.bound());
    LiveGame nwa(std::make_unique<duskvale::NwaProtocol>(listener.port()));
    const duskvale::Result<ValueSource::Values> values = nwa.read();
    QVERIFY(!values);
    QCOMPARE(values.problem().kind, Kind::PortHeldByOther);
    QVERIFY2(values.account().startsWith(QStringLiteral("TCP port %1").arg(listener.port())),
             qPrintable(values.account()));
    QCOMPARE(listener.stop(), 0);
}

void TestLiveGame::anotherCoreMidway_data() {
    QTest::addColumn<bool>("mapBefore");
    QTest::addColumn<bool>("ramAfter");
    QTest::addColumn<Kind>("kind");
    // The same game started again with a core without a memory map: the write is refused.
    QTest::newRow("memory map, then the system RAM alone") << true << true << Kind::WriteRefused;
    // With bsnes 115, which shows nothing: RetroArch drops the write without a word, and the
    // read back says why.
    QTest::newRow("system RAM, then nothing") << false << false << Kind::NoMemoryShown;
}

void TestLiveGame::anotherCoreMidway() {
    QFETCH(bool, mapBefore);
    QFETCH(bool, ramAfter);
    QFETCH(Kind, kind);
    FakeRetroArch fake;
    fake.memoryMap = mapBefore;
    Fill(fake);
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(RetroArch(Port(fake)));
    QVERIFY(process.Open(game));
    view.setText(Field::Hearts, QStringLiteral("42"));
    fake.memoryMap = false;
    fake.systemRam = ramAfter;
    (void)process.Save(game);
    QCOMPARE(view.problemKinds.back(), kind);
    QCOMPARE(fake.at(0x7E13F2), 0x63);
    QCOMPARE(view.texts[Index(Field::Hearts)], QStringLiteral("42"));
}

void TestLiveGame::refusedWriteIsTold() {
    FakeRetroArch fake;
    Fill(fake);
    FakeView view;
    Process process(view);
    view.process = &process;
    LiveGame game(RetroArch(Port(fake)));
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

void TestLiveGame::portFromConfig_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QString>("unusable");
    const QByteArray on = "network_cmd_enable = \"true\"\n";
    // As RetroArch 1.14 reads them, each checked against it: the first line of a key counts;
    // the number in any base C's strtoul takes, up to its first character that is no digit.
    QTest::newRow("quoted") << on + "network_cmd_port = \"55400\"\n" << 55400 << false << QString();
    QTest::newRow("bare, no blanks")
        << QByteArray("network_cmd_enable=true\nnetwork_cmd_port=55400\n") << 55400 << false
        << QString();
    QTest::newRow("comments") << QByteArray(
                                     "# network_cmd_port = \"1\"\nnetwork_cmd_enable = 1 # on\n"
                                     "network_cmd_port = \"55400\" # mine\n")
                              << 55400 << false << QString();
    QTest::newRow("the first line counts")
        << on + "network_cmd_port = \"55401\"\nnetwork_cmd_port_x = \"2\"\n"
                "network_cmd_port = \"55402\"\nnetwork_cmd_enable = \"false\"\n"
        << 55401 << false << QString();
    QTest::newRow("carriage returns")
        << QByteArray("network_cmd_enable = \"true\"\r\nnetwork_cmd_port = 55400\r\n") << 55400
        << false << QString();
    QTest::newRow("hexadecimal") << on + "network_cmd_port = \"0xd848\"\n"
                                 << 0xD848 << false << QString();
    QTest::newRow("octal") << on + "network_cmd_port = \"0154110\"\n"
                           << 0154110 << false << QString();
    QTest::newRow("blanks and a sign") << on + "network_cmd_port = \" +55400 \"\n"
                                       << 55400 << false << QString();
    QTest::newRow("digits, then text") << on + "network_cmd_port = \"55400abc\"\n"
                                       << 55400 << false << QString();
    QTest::newRow("off") << QByteArray(
                                "network_cmd_enable = \"false\"\nnetwork_cmd_port = \"55400\"\n")
                         << 55400 << true << QString();
    QTest::newRow("no word on the commands")
        << QByteArray("network_cmd_port = \"55400\"\n") << 55400 << true << QString();
    QTest::newRow("no port") << on << 55355 << false << QString();
    for (const char* value : {"0", "65536", "abc", "", "-1", "99999999999999999999"}) {
        QTest::newRow(qPrintable(QStringLiteral("no port: %1").arg(QLatin1String(value))))
            << on + "network_cmd_port = \"" + value + "\"\n"
            << 55355 << false
            << (QByteArrayView(value).isEmpty() ? QStringLiteral("\"\"")
                                                : QString::fromLatin1(value).remove(u'"'));
    }
}

void TestLiveGame::portFromConfig() {
    QFETCH(QByteArray, config);
    QFETCH(int, port);
    QFETCH(bool, disabled);
    QFETCH(QString, unusable);
    QTemporaryDir folder;
    const QStringList places = {folder.filePath(QStringLiteral("missing.cfg")),
                                folder.filePath(QStringLiteral("a.cfg")),
                                folder.filePath(QStringLiteral("b.cfg"))};
    QCOMPARE(duskvale::FindCommandPort(duskvale::NativeFiles(), places).port, 55355);
    QVERIFY(duskvale::FindCommandPort(duskvale::NativeFiles(), places).config.isEmpty());
    QFile file(places[1]);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(config);
    file.close();
    // Another place behind, which does not count.
    QFile later(places[2]);
    QVERIFY(later.open(QIODevice::WriteOnly));
    later.write("network_cmd_enable = \"true\"\nnetwork_cmd_port = \"1234\"\n");
    later.close();
    const CommandPort found = duskvale::FindCommandPort(duskvale::NativeFiles(), places);
    QCOMPARE(found.port, port);
    QCOMPARE(found.config, places[1]);
    QCOMPARE(found.disabled, disabled);
    QCOMPARE(found.unusable, unusable);
    if (!disabled && unusable.isEmpty()) return;
    // Told so when nothing answers.
    CommandPort closed = found;
    {
        FakeRetroArch fake;
        closed.port = fake.port();
    }
    LiveGame game(RetroArch(closed));
    const duskvale::Result<ValueSource::Values> values = game.read();
    QVERIFY(!values);
    QCOMPARE(values.problem().kind, Kind::GameNotAnswering);
    QCOMPARE(values.problem().subject, disabled ? places[1] : QString());
    if (!unusable.isEmpty()) {
        QVERIFY2(values.account().contains(
                     QStringLiteral("network_cmd_port as \u201C%1\u201D, which is no port")
                         .arg(unusable)),
                 qPrintable(values.account()));
    }
}

void TestLiveGame::configsThatCannotBeRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to /dev/zero") << "zero";
    QTest::newRow("a named pipe") << "fifo";
    QTest::newRow("larger than a configuration") << "huge";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a dangling link") << "dangling";
    QTest::newRow("unreadable") << "unreadable";
    QTest::newRow("in an unreadable folder") << "hidden";
    QTest::newRow("a link to a configuration, followed") << "link";
}

void TestLiveGame::configsThatCannotBeRead() {
    // Passed over quickly, never blocking, for the next place, as RetroArch passes over a
    // configuration it cannot load.
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("sub/retroarch.cfg"));
    const QString next = folder.filePath(QStringLiteral("next.cfg"));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("sub"))));
    const auto write = [](const QString& name, const QByteArray& text) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(next, "network_cmd_enable = \"true\"\nnetwork_cmd_port = \"55410\"\n");
    const QByteArray good = "network_cmd_enable = \"true\"\nnetwork_cmd_port = \"55420\"\n";
    const QByteArray name = QFile::encodeName(first);
    if (kind == u"zero") QVERIFY(QFile::link(QStringLiteral("/dev/zero"), first));
    if (kind == u"fifo") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    if (kind == u"huge") write(first, good + QByteArray(2 << 20, '#'));
    if (kind == u"folder") QVERIFY(QDir().mkpath(first));
    if (kind == u"dangling") QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone")), first));
    if (kind == u"link") {
        write(folder.filePath(QStringLiteral("real.cfg")), good);
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("real.cfg")), first));
    }
    if (kind == u"unreadable" || kind == u"hidden") {
        if (::geteuid() == 0) QSKIP("root reads every file; the unprivileged run tries this");
        write(first, good);
        const QString locked = kind == u"hidden" ? folder.filePath(QStringLiteral("sub")) : first;
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    }
    const CommandPort found = duskvale::FindCommandPort(duskvale::NativeFiles(), {first, next});
    QFile::setPermissions(folder.filePath(QStringLiteral("sub")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(found.port, kind == u"link" ? 55420 : 55410);
    QCOMPARE(found.config, kind == u"link" ? first : next);
}

QTEST_GUILESS_MAIN(TestLiveGame)
#include "test_livegame.moc"
