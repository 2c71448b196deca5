// SPDX-License-Identifier: GPL-3.0-or-later
// The running game through a usb2snes server and through emulator network access, against the
// stand-in servers on 127.0.0.1: each way opened, two fields edited while the game changes the
// other six, saved and read back; an FXPak Pro behind QUsb2Snes followed but never written, its
// menu no game; short, missing, zero-filled, late and overlong replies and a closed connection
// reading nothing; another game refused before anything is written; hostile peers of the
// test's own: a late reply, frames larger than memory, a reply a byte at a time; quitting while
// an exchange waits. Every test ends with no request outside work RAM and no write sent twice,
// as the stand-ins note them.
#include "fakenwa.h"
#include "fakeusb2snes.h"
#include "fakeview.h"
#include "loglines.h"
#include "addressspace.h"
#include "state/live/livebackground.h"
#include "state/live/livegame.h"
#include "state/live/livelog.h"
#include "state/live/nwaprotocol.h"
#include "state/live/usb2snesprotocol.h"
#include "state/process.h"

#include <QCryptographicHash>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using duskvale::Kind;
using duskvale::LiveGame;
using duskvale::Process;
using duskvale::ValueSource;
using namespace testing;
using Server = FakeUsb2Snes::Server;
using Device = FakeUsb2Snes::Device;

Q_DECLARE_METATYPE(Kind)

namespace {

constexpr duskvale::NwaTiming kNwaTiming{1000};
constexpr duskvale::Usb2SnesTiming kUsb2SnesTiming{1000, 50};
constexpr int kLateMs = 2500;

constexpr std::array<std::uint32_t, 8> kAddresses = {0x7E007C, 0x7E13F2, 0x7E008E, 0x7E13F4,
                                                     0x7E0090, 0x7E0092, 0x7E0086, 0x7E0587};
constexpr std::array<std::uint8_t, 8> kGame = {0x02, 0x63, 0x03, 0x0A, 0x01, 0x02, 0x05, 0x04};

// The ways to the game a test row takes: emulator network access, or a usb2snes server in
// front of a device.
enum class Way { Nwa, Usb2Snes };

// One stand-in server of either protocol, with the game's values in it.
struct Stand {
    Stand(Way way, Server server, Device device) {
        if (way == Way::Nwa) {
            nwa = std::make_unique<FakeNwa>();
            nwa->setGame("DUSKVALE");
            nwa->setFile("/games/Duskvale (USA).sfc");
        } else {
            usb2snes = std::make_unique<FakeUsb2Snes>(server, device);
        }
        fill(kGame);
    }
    void fill(const std::array<std::uint8_t, 8>& values) {
        for (std::size_t i = 0; i < 8; ++i) set(kAddresses[i], values[i]);
    }
    void set(std::uint32_t bus, std::uint8_t value) {
        nwa ? nwa->set(bus, value) : usb2snes->set(bus, value);
    }
    // The console's memory, where the game runs.
    std::uint8_t at(std::uint32_t bus) { return nwa ? nwa->at(bus) : usb2snes->at(bus); }
    std::size_t writes() { return nwa ? nwa->writes().size() : usb2snes->writes().size(); }
    std::unique_ptr<LiveGame> game() {
        if (nwa)
            return std::make_unique<LiveGame>(
                std::make_unique<duskvale::NwaProtocol>(nwa->port(), kNwaTiming));
        return std::make_unique<LiveGame>(
            std::make_unique<duskvale::Usb2SnesProtocol>(usb2snes->port(), kUsb2SnesTiming));
    }

    std::unique_ptr<FakeNwa> nwa;
    std::unique_ptr<FakeUsb2Snes> usb2snes;
};

// The window's engine over a stand-in of the way given, with that server's game to open in it.
struct Opened {
    Opened(Way way, Server server, Device device) : stand(way, server, device) {
        view.process = &process;
    }
    // Opens the game as the player does; what the view was told, should it not open.
    bool open() { return process.Open(*game); }
    QByteArray told() const { return view.problems.join(u'\n').toUtf8(); }

    Stand stand;
    FakeView view;
    Process process{view};
    const std::unique_ptr<LiveGame> game = stand.game();
};

void AddWays() {
    QTest::addColumn<Way>("way");
    QTest::addColumn<Server>("server");
    QTest::addColumn<Device>("device");
    QTest::newRow("NWA") << Way::Nwa << Server::Sni << Device::Nwa;
    QTest::newRow("QUsb2Snes, RetroArch by its memory map")
        << Way::Usb2Snes << Server::QUsb2Snes << Device::RetroArchMap;
    QTest::newRow("QUsb2Snes, RetroArch by its system RAM")
        << Way::Usb2Snes << Server::QUsb2Snes << Device::RetroArchRam;
    QTest::newRow("QUsb2Snes, an emulator by NWA")
        << Way::Usb2Snes << Server::QUsb2Snes << Device::Nwa;
    QTest::newRow("SNI, RetroArch") << Way::Usb2Snes << Server::Sni << Device::RetroArchMap;
    QTest::newRow("SNI, an emulator by NWA") << Way::Usb2Snes << Server::Sni << Device::Nwa;
    QTest::newRow("SNI, an FXPak Pro") << Way::Usb2Snes << Server::Sni << Device::FxPak;
    QTest::newRow("QUsb2Snes, an FXPak Pro") << Way::Usb2Snes << Server::QUsb2Snes << Device::FxPak;
}


// A peer of the test's own at a free port of 127.0.0.1, on a thread of its own, for the faults
// no stand-in makes: it takes each connection in turn and runs `serve` on it.
class RawPeer {
public:
    using Serve = std::function<void(int socket, const std::atomic<bool>& stop)>;
    explicit RawPeer(Serve serve) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            qFatal("No listener: %s", strerror(errno));
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, serve = std::move(serve)] {
            pollfd waiting{listener_, POLLIN, 0};
            while (!stop_) {
                if (::poll(&waiting, 1, 20) <= 0) continue;
                const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (socket < 0) continue;
                serve(socket, stop_);
                ::close(socket);
            }
        });
    }
    ~RawPeer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    quint16 port() const { return port_; }

    // Reads until `end` came; false once the client closed or the peer stops.
    static bool ReadUntil(int socket, QByteArray& got, QByteArrayView end,
                          const std::atomic<bool>& stop) {
        while (!got.contains(end)) {
            if (stop || !Readable(socket, 20)) {
                if (stop) return false;
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            got.append(chunk, n);
        }
        return true;
    }
    // Whether the client closed its end (or sent something) within ms.
    static bool Readable(int socket, int ms) {
        pollfd waiting{socket, POLLIN, 0};
        return ::poll(&waiting, 1, ms) > 0;
    }
    static bool Closed(int socket) {
        char byte = 0;
        return Readable(socket, 0) && ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }
    static bool Send(int socket, QByteArrayView bytes) {
        return ::send(socket, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A WebSocket server's side of the opening handshake, read and answered.
bool AcceptWebSocket(int socket, const std::atomic<bool>& stop) {
    QByteArray request;
    if (!RawPeer::ReadUntil(socket, request, "\r\n\r\n", stop)) return false;
    const qsizetype at = request.indexOf("Sec-WebSocket-Key:");
    if (at < 0) return false;
    const QByteArray key = request.mid(at + 18, request.indexOf("\r\n", at) - at - 18).trimmed();
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                 QCryptographicHash::Sha1)
            .toBase64();
    return RawPeer::Send(socket, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                 "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                                     accept + "\r\n\r\n");
}

// A usb2snes server on the test's own thread, which the protocol's waits serve: it answers
// Info lateMs after it was asked, naming the game that ran then, and keeps count of the writes.
class SlowInfoServer {
public:
    SlowInfoServer() {
        server_.listen(QHostAddress(QHostAddress::LocalHost));
        QObject::connect(&server_, &QWebSocketServer::newConnection, &server_, [this] {
            while (QWebSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QWebSocket::disconnected, socket,
                                 &QObject::deleteLater);
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [this, socket](const QString& text) { answer(*socket, text); });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

    QString game = QStringLiteral("/games/Duskvale (USA).sfc");
    int lateMs = 0;
    int puts = 0;

private:
    static QString Results(const QStringList& results) {
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("Results"),
                                       QJsonArray::fromStringList(results)}})
                .toJson(QJsonDocument::Compact));
    }
    void answer(QWebSocket& socket, const QString& text) {
        const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
        const QString opcode = request.value(QStringLiteral("Opcode")).toString();
        const QJsonArray operands = request.value(QStringLiteral("Operands")).toArray();
        if (opcode == u"DeviceList") socket.sendTextMessage(Results({QStringLiteral("Dev")}));
        if (opcode == u"AppVersion")
            socket.sendTextMessage(Results({QStringLiteral("QUsb2Snes-0.7.36")}));
        if (opcode == u"PutAddress") ++puts;
        if (opcode == u"GetAddress") {
            int count = 0;
            for (qsizetype i = 1; i < operands.size(); i += 2)
                count += operands[i].toString().toInt(nullptr, 16);
            socket.sendBinaryMessage(QByteArray(count, '\x02'));
        }
        if (opcode == u"Info") {
            const QString reply = Results({QStringLiteral("1.63-nwa"), QStringLiteral("NWAccess"), game});
            QTimer::singleShot(lateMs, &socket, [&socket, reply] { socket.sendTextMessage(reply); });
        }
    }

    QWebSocketServer server_{QStringLiteral("slow"), QWebSocketServer::NonSecureMode};
};

}  // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Server)
Q_DECLARE_METATYPE(Device)

namespace {

// The stand-in of the test row's way, server and device.
Opened OpenedOfRow() {
    QFETCH(Way, way);
    QFETCH(Server, server);
    QFETCH(Device, device);
    return Opened(way, server, device);
}

}  // namespace

class TestLiveServers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void requestsStayInWorkRam_data();
    void requestsStayInWorkRam();
    void savesEachWay_data() { AddWays(); }
    void savesEachWay();
    void doubtfulRepliesReadNothing_data();
    void doubtfulRepliesReadNothing();
    void anotherGameIsNotWritten_data() { AddWays(); }
    void anotherGameIsNotWritten();
    void aGameWithoutANameIsTheRunningGame();
    void aReadBackNotTakenIsLogged_data();
    void aReadBackNotTakenIsLogged();
    void fxPakMenuIsNoGame();
    void severalDevicesAreNamed();
    void serverGoneIsTold_data() { AddWays(); }
    void serverGoneIsTold();
    void aLateReplyIsNotTheNextOnes();
    void framesLargerThanAnyReplyAreRefused_data();
    void framesLargerThanAnyReplyAreRefused();
    void aReplyInPiecesHasOneTimeLimit();
    void quittingWaitsForTheExchange();
};

void TestLiveServers::cleanup() {
    const QStringList misuses = FakeNwa::TakeMisuses() + FakeUsb2Snes::TakeMisuses();
    QVERIFY2(misuses.isEmpty(), qPrintable(misuses.join(u'\n')));
}

void TestLiveServers::requestsStayInWorkRam_data() {
    QTest::addColumn<std::uint32_t>("offset");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("nwa");
    QTest::addColumn<QStringList>("usb2snes");
    QTest::newRow("a field") << 0x7Cu << 1 << QByteArray("CORE_READ WRAM;$7c;1\n")
                             << QStringList{QStringLiteral("F5007C"), QStringLiteral("1")};
    QTest::newRow("the first byte") << 0u << 2 << QByteArray("CORE_READ WRAM;$0;2\n")
                                    << QStringList{QStringLiteral("F50000"), QStringLiteral("2")};
    QTest::newRow("the last byte") << 0x1FFFFu << 1 << QByteArray("CORE_READ WRAM;$1ffff;1\n")
                                   << QStringList{QStringLiteral("F6FFFF"), QStringLiteral("1")};
    // QUsb2Snes reads bank $80 at $F70000, SNI maps it back, snes9x-nwa reads on: never asked.
    QTest::newRow("past the last byte") << 0x1FFFFu << 2 << QByteArray() << QStringList();
    QTest::newRow("one past work RAM") << 0x20000u << 1 << QByteArray() << QStringList();
    QTest::newRow("far past") << 0xFFFFFFFFu << 1 << QByteArray() << QStringList();
    QTest::newRow("no byte") << 0x7Cu << 0 << QByteArray() << QStringList();
    QTest::newRow("a negative count") << 0x7Cu << -1 << QByteArray() << QStringList();
}

void TestLiveServers::requestsStayInWorkRam() {
    QFETCH(std::uint32_t, offset);
    QFETCH(int, count);
    QFETCH(QByteArray, nwa);
    QFETCH(QStringList, usb2snes);
    const duskvale::WramRange range{offset, count};
    QCOMPARE(duskvale::NwaRead({&range, 1}), nwa);
    QCOMPARE(duskvale::Usb2SnesOperands({&range, 1}), usb2snes);
    // One range outside spoils the request: nothing of it is sent.
    const duskvale::WramRange ranges[] = {{0x7C, 1}, range};
    QCOMPARE(duskvale::NwaRead(ranges).isEmpty(), nwa.isEmpty());
    QCOMPARE(duskvale::Usb2SnesOperands(ranges).isEmpty(), usb2snes.isEmpty());
    const QByteArray write = duskvale::NwaWrite({offset, QByteArray(std::max(count, 0), '\x2A')});
    QCOMPARE(write.isEmpty(), nwa.isEmpty());
    if (!write.isEmpty()) {
        QCOMPARE(write.left(write.indexOf('\n') + 1),
                 "bCORE_WRITE " + nwa.mid(nwa.indexOf(' ') + 1));
        QCOMPARE(write.mid(write.indexOf('\n') + 1),
                 QByteArray("\0\0\0\0", 4) + char(count) + QByteArray(count, '\x2A'));
    }
}

void TestLiveServers::savesEachWay() {
    QFETCH(Way, way);
    QFETCH(Server, server);
    QFETCH(Device, device);
    Opened opened(way, server, device);
    auto& [stand, view, process, game] = opened;
    QVERIFY2(opened.open(), opened.told().constData());
    QVERIFY2(view.problems.isEmpty(), opened.told().constData());
    QCOMPARE(view.texts[Index(Field::Lives)], QStringLiteral("3"));
    QCOMPARE(view.texts[Index(Field::Hearts)], QStringLiteral("99"));
    QCOMPARE(view.indices[Index(Field::Weapon)], 3);
    QVERIFY(!game->name().isEmpty());
    QVERIFY(!game->via().isEmpty());
    // The tooltip names the server once: "RetroArch through QUsb2Snes at port N".
    if (way == Way::Usb2Snes) {
        const QString format = process.LoadedFormat();
        const QString name =
            server == Server::Sni ? QStringLiteral("SNI") : QStringLiteral("QUsb2Snes");
        QVERIFY2(format.count(name) == 1, qPrintable(format));
    }

    view.setText(Field::Hearts, QStringLiteral("42"));
    view.setText(Field::Stage, QStringLiteral("12"));
    // Meanwhile the game changes the other six.
    const std::array<std::uint8_t, 8> played = {0x09, 0x63, 0x01, 0x03, 0x00, 0x00, 0x05, 0x02};
    stand.fill(played);
    const bool outOfReach = server == Server::QUsb2Snes && device == Device::FxPak;
    QCOMPARE(process.Save(*game), !outOfReach);
    if (outOfReach) {
        // Shown and followed, never written: QUsb2Snes would change only the cartridge's copy.
        QCOMPARE(view.problemKinds, std::vector<Kind>{Kind::WritesOutOfReach});
        QCOMPARE(stand.writes(), 0u);
        QCOMPARE(stand.usb2snes->copy(0x7E13F2), 0x63);
        QVERIFY(process.HasEdits());
        QVERIFY(game->via().contains(u"QUsb2Snes"));
        return;
    }
    std::array<std::uint8_t, 8> expected = played;
    expected[1] = 42;
    expected[6] = 12;
    for (std::size_t i = 0; i < 8; ++i) QCOMPARE(stand.at(kAddresses[i]), expected[i]);
    // The two edited bytes alone, each sent once.
    QCOMPARE(stand.writes(), 2u);
    QCOMPARE(view.texts[Index(Field::Lives)], QStringLiteral("10"));
    QCOMPARE(view.texts[Index(Field::Stage)], QStringLiteral("12"));
    QVERIFY(!process.HasEdits());
    QVERIFY2(view.problems.isEmpty(), qPrintable(view.problems.join(u'\n')));
}

void TestLiveServers::doubtfulRepliesReadNothing_data() {
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("read");
    const auto add = [](const char* name, Way way, int fault, bool read) {
        QTest::newRow(qPrintable(QStringLiteral("%1, %2")
                                     .arg(way == Way::Nwa ? u"NWA" : u"usb2snes")
                                     .arg(QLatin1String(name))))
            << way << fault << read;
    };
    for (Way way : {Way::Nwa, Way::Usb2Snes}) {
        // The faults share their names and order in the two stand-ins up to Late.
        add("short", way, 1, false);
        add("missing", way, 2, false);
        add("zeros", way, 3, false);
        add("in pieces", way, 4, true);
        add("late", way, 5, false);
        add("one byte more", way, way == Way::Nwa ? 8 : 7, false);
        add("closed", way, way == Way::Nwa ? 7 : 6, false);
    }
    add("error", Way::Nwa, 6, false);
}

void TestLiveServers::doubtfulRepliesReadNothing() {
    QFETCH(Way, way);
    QFETCH(int, fault);
    QFETCH(bool, read);
    Stand stand(way, Server::QUsb2Snes, Device::RetroArchMap);
    if (stand.nwa) {
        stand.nwa->setLateMs(kLateMs);
        stand.nwa->faults({FakeNwa::Fault(fault)});
    } else {
        stand.usb2snes->setLateMs(kLateMs);
        stand.usb2snes->faults({FakeUsb2Snes::Fault(fault)});
    }
    const std::unique_ptr<LiveGame> game = stand.game();
    const duskvale::Result<ValueSource::Values> values = game->read();
    QVERIFY2(values.ok() == read, qPrintable(values.account()));
    if (read) QCOMPARE(values->stored, kGame);
    // A read after the fault finds the game again, once a late reply has been sent.
    if (fault == 5) QTest::qWait(kLateMs);
    const duskvale::Result<ValueSource::Values> again = game->read();
    QVERIFY2(again, qPrintable(again.account()));
    QCOMPARE(again->stored, kGame);
    QCOMPARE(stand.writes(), 0u);
}

void TestLiveServers::anotherGameIsNotWritten() {
    Opened opened = OpenedOfRow();
    auto& [stand, view, process, game] = opened;
    QVERIFY2(opened.open(), opened.told().constData());
    view.setText(Field::Hearts, QStringLiteral("42"));
    if (stand.nwa) {
        stand.nwa->setFile("/games/Other.sfc");
    } else {
        stand.usb2snes->setGame(QStringLiteral("/games/Other.sfc"));
    }
    QVERIFY(!process.Save(*game));
    QCOMPARE(view.problemKinds.back(), Kind::GameSwitched);
    QCOMPARE(stand.writes(), 0u);
    QCOMPARE(stand.at(0x7E13F2), 0x63);
    QVERIFY(process.HasEdits());
}

void TestLiveServers::aGameWithoutANameIsTheRunningGame() {
    // An emulator that gives no title: the protocol names nothing, the messages call it the
    // running game, and another game of the same no title is told apart by its file.
    Opened opened(Way::Nwa, Server::Sni, Device::Nwa);
    auto& [stand, view, process, game] = opened;
    stand.nwa->setGame("");
    QVERIFY2(opened.open(), opened.told().constData());
    QVERIFY(game->name().isEmpty());
    view.setText(Field::Hearts, QStringLiteral("42"));
    stand.nwa->setFile("/games/Other.sfc");
    QVERIFY(!process.Save(*game));
    QCOMPARE(view.problemKinds.back(), Kind::GameSwitched);
    QVERIFY2(view.problems.last().startsWith(
                 u"The emulator now runs \u201COther.sfc\u201D, not \u201Cthe running game\u201D."),
             qPrintable(view.problems.last()));
    QCOMPARE(stand.writes(), 0u);
}

void TestLiveServers::aReadBackNotTakenIsLogged_data() {
    QTest::addColumn<Way>("way");
    QTest::newRow("NWA") << Way::Nwa;
    QTest::newRow("usb2snes") << Way::Usb2Snes;
}

void TestLiveServers::aReadBackNotTakenIsLogged() {
    // The values written read back as only zeros: the Save holds and the values are read anew,
    // which the player is not told; the reason goes to the running game's log, off unless the
    // rules turn it on.
    QFETCH(Way, way);
    Opened opened(way, Server::QUsb2Snes, Device::RetroArchMap);
    auto& [stand, view, process, game] = opened;
    QVERIFY2(opened.open(), opened.told().constData());
    view.setText(Field::Hearts, QStringLiteral("42"));
    QVERIFY(!duskvale::lcLive().isDebugEnabled());
    LogLines log(QStringLiteral("duskvale.live.debug=true"));
    stand.nwa ? stand.nwa->faults({FakeNwa::Fault::Zeros})
              : stand.usb2snes->faults({FakeUsb2Snes::Fault::Zeros});
    const bool saved = process.Save(*game);
    log.stop();
    QVERIFY2(saved, opened.told().constData());
    QCOMPARE(stand.at(0x7E13F2), 42);
    QCOMPARE(view.texts[Index(Field::Hearts)], QStringLiteral("42"));
    const QStringList found = log.lines()
                                  .filter(QStringLiteral("duskvale.live: "))
                                  .filter(QStringLiteral("only zeros"))
                                  .filter(QStringLiteral("read anew"));
    QVERIFY2(found.size() == 1, qPrintable(log.lines().join(u'\n')));
}

void TestLiveServers::fxPakMenuIsNoGame() {
    for (Server server : {Server::QUsb2Snes, Server::Sni}) {
        Stand stand(Way::Usb2Snes, server, Device::FxPak);
        stand.usb2snes->showMenu();
        const std::unique_ptr<LiveGame> game = stand.game();
        const duskvale::Result<ValueSource::Values> values = game->read();
        QVERIFY(!values);
        QCOMPARE(values.problem().kind, Kind::NoGameRunning);
        QVERIFY(values.account().contains(u"menu.bin"));
        // The cartridge is named, not the server, which runs no game in any case.
        QCOMPARE(values.problem().subject, QStringLiteral("FXPak Pro"));
        // Newer firmware names its menu m3nu.bin.
        stand.usb2snes->setGame(QStringLiteral("/sd2snes/m3nu.bin"));
        QCOMPARE(game->read().problem().kind, Kind::NoGameRunning);
    }
}

void TestLiveServers::severalDevicesAreNamed() {
    // No device at all: nothing to start the game in, rather than no game.
    {
        Stand none(Way::Usb2Snes, Server::Sni, Device::RetroArchMap);
        none.usb2snes->setDevices({});
        QCOMPARE(none.game()->read().problem().kind, Kind::NoDevice);
    }
    Opened opened(Way::Usb2Snes, Server::QUsb2Snes, Device::RetroArchMap);
    auto& [stand, view, process, game] = opened;
    stand.usb2snes->setDevices({QStringLiteral("SD2SNES ttyACM0"),
                                QStringLiteral("RetroArch Localhost")});
    const duskvale::Result<ValueSource::Values> values = game->read();
    QVERIFY(!values);
    QCOMPARE(values.problem().kind, Kind::ManyDevices);
    QCOMPARE(values.problem().subject, QStringLiteral("SD2SNES ttyACM0\nRetroArch Localhost"));
    // Nothing was read from either.
    for (const FakeUsb2Snes::Request& request : stand.usb2snes->requests())
        QVERIFY(request.opcode != u"GetAddress" && request.opcode != u"Attach");

    // Opened by the user, who is asked which: cancelled, nothing opens; picked, that one.
    QVERIFY(!opened.open());
    QCOMPARE(view.pickQuestions.size(), 1);
    QVERIFY2(view.pickQuestions[0].startsWith(
                 u"The usb2snes server offers several devices. Which one runs Duskvale?\n"
                 u"SD2SNES ttyACM0\nRetroArch Localhost"),
             qPrintable(view.pickQuestions[0]));
    QVERIFY(view.problems.isEmpty());
    view.picked = 1;
    QVERIFY2(opened.open(), opened.told().constData());
    QCOMPARE(view.texts[Index(Field::Hearts)], QStringLiteral("99"));
    QStringList attached;
    for (const FakeUsb2Snes::Request& request : stand.usb2snes->requests())
        if (request.opcode == u"Attach") attached << request.operands;
    QCOMPARE(attached, QStringList{QStringLiteral("RetroArch Localhost")});
    // A window that follows the game is never asked.
    view.pickQuestions.clear();
    const std::unique_ptr<LiveGame> other = stand.game();
    QVERIFY(!process.Open(*other, duskvale::Notice::Quiet));
    QVERIFY(view.pickQuestions.isEmpty());
}

void TestLiveServers::serverGoneIsTold() {
    Opened opened = OpenedOfRow();
    auto& [stand, view, process, game] = opened;
    QVERIFY2(opened.open(), opened.told().constData());
    view.setText(Field::Hearts, QStringLiteral("42"));
    stand.nwa ? stand.nwa->stop() : stand.usb2snes->stop();
    QVERIFY(!process.Save(*game));
    QCOMPARE(view.problemKinds.back(), Kind::NothingWritten);
    QVERIFY2(view.problems.last().contains(u"does not answer on this computer at port"),
             qPrintable(view.problems.last()));
    QVERIFY(process.HasEdits());
}

void TestLiveServers::aLateReplyIsNotTheNextOnes() {
    // The server answers Info later than the editor waits: that reply, naming the game that ran
    // when it was asked, must not pass for the next request's once another game runs.
    SlowInfoServer server;
    LiveGame game(std::make_unique<duskvale::Usb2SnesProtocol>(server.port(),
                                                               duskvale::Usb2SnesTiming{500, 50}));
    QVERIFY(game.read());
    server.lateMs = 800;
    QVERIFY(!game.read());
    server.game = QStringLiteral("/games/Other.sfc");
    ValueSource::Bytes bytes{};
    ValueSource::Fields edited{};
    bytes[Index(Field::Hearts)] = 42;
    edited[Index(Field::Hearts)] = true;
    const ValueSource::Outcome outcome = game.write(bytes, edited, {});
    QCOMPARE(server.puts, 0);
    QVERIFY(outcome.problem);
    QCOMPARE(outcome.problem->kind, Kind::NothingWritten);
}

void TestLiveServers::framesLargerThanAnyReplyAreRefused_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("piece");
    const QByteArray gigabyte("\x7F\0\0\0\0\x40\0\0\0", 9);
    QTest::newRow("a binary frame") << "\x82" + gigabyte << QByteArray();
    QTest::newRow("a text frame") << "\x81" + gigabyte << QByteArray();
    // Frames of 60 KiB each, of one message that never ends.
    QTest::newRow("a message in frames") << QByteArray("\x02\x7E\xF0\x00", 4)
                                         << QByteArray("\x00\x7E\xF0\x00", 4);
}

void TestLiveServers::framesLargerThanAnyReplyAreRefused() {
    // A server that answers the first request with more than the editor's memory holds, as fast
    // as the editor takes it: the editor closes the connection at once, and holds none of it.
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, piece);
    std::atomic<qint64> sent{0};
    RawPeer peer([&](int socket, const std::atomic<bool>& stop) {
        QByteArray request;
        if (!AcceptWebSocket(socket, stop) || !RawPeer::ReadUntil(socket, request, "\x81", stop) ||
            !RawPeer::Send(socket, header))
            return;
        static const QByteArray kZeros(0xF000, '\0');
        while (!stop && sent < (qint64(1) << 30)) {
            pollfd writable{socket, POLLOUT, 0};
            if (::poll(&writable, 1, 20) <= 0) continue;
            if (RawPeer::Closed(socket)) return;
            if (!piece.isEmpty() && sent > 0 && !RawPeer::Send(socket, piece)) return;
            const ssize_t n = ::send(socket, kZeros.data(), size_t(kZeros.size()), MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += n;
        }
    });
    const AddressSpaceCap cap(qint64(512) << 20);
    LiveGame game(std::make_unique<duskvale::Usb2SnesProtocol>(peer.port(),
                                                               duskvale::Usb2SnesTiming{1000, 50}));
    const duskvale::Result<ValueSource::Values> values = game.read();
    QVERIFY(!values);
    QCOMPARE(values.problem().kind, Kind::GameNotAnswering);
    QVERIFY2(sent < qint64(64) << 20, qPrintable(QString::number(sent)));
}

void TestLiveServers::aReplyInPiecesHasOneTimeLimit() {
    // An emulator that gives its reply a byte at a time, each within the time one reply may
    // take: the reply as a whole has that time, not each of its bytes.
    std::atomic<int> dribbled{0};
    RawPeer peer([&](int socket, const std::atomic<bool>& stop) {
        QByteArray request;
        if (!RawPeer::ReadUntil(socket, request, "\n", stop) || !RawPeer::Send(socket, "\n"))
            return;
        for (int i = 0; i < 40 && !stop; ++i) {
            if (RawPeer::Readable(socket, 100) && RawPeer::Closed(socket)) return;
            if (!RawPeer::Send(socket, "x")) return;
            ++dribbled;
        }
        RawPeer::Send(socket, ":y\n\n");
    });
    LiveGame game(
        std::make_unique<duskvale::NwaProtocol>(peer.port(), duskvale::NwaTiming{300}));
    const duskvale::Result<ValueSource::Values> values = game.read();
    QVERIFY(!values);
    QVERIFY2(values.account().contains(u"No whole reply came in 300 ms"),
             qPrintable(values.account()));
    QVERIFY2(dribbled < 20, qPrintable(QString::number(dribbled)));
}

void TestLiveServers::quittingWaitsForTheExchange() {
    // Quitting ends every event loop of the window's thread, the one a read waits in too: the
    // read still returns only once its exchange, which gives its answer into the read's frame,
    // has ended.
    FakeNwa fake;
    fake.setGame("DUSKVALE");
    fake.faults({FakeNwa::Fault::Missing});
    const quint16 port = fake.port();
    duskvale::BackgroundGame game([port] {
        return std::make_unique<LiveGame>(
            std::make_unique<duskvale::NwaProtocol>(port, duskvale::NwaTiming{300}));
    });
    bool read = false;
    bool busy = true;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(50, [] { QCoreApplication::quit(); });
        read = !game.read();
        busy = game.busy();
    });
    QCoreApplication::exec();
    QVERIFY(read);
    QVERIFY(!busy);
}

QTEST_GUILESS_MAIN(TestLiveServers)
#include "test_liveservers.moc"
