// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in live servers against a bare client of their protocols: each answers as the real
// server was seen to answer (QUsb2Snes 0.7.36 in front of RetroArch 1.14 and of snes9x-nwa,
// snes9x-nwa itself) or as its sources say (SNI, an FXPak Pro): the replies' framing, the
// quirks at and beyond the end of work RAM, closing on errors, the FXPak's two copies of work
// RAM, and the faults a test can ask for; and each notes what a client must never send.
#include "fakenwa.h"
#include "fakeusb2snes.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace testing;
using namespace Qt::StringLiterals;
using Server = FakeUsb2Snes::Server;
using Device = FakeUsb2Snes::Device;

// The data tables below pass both enums through addColumn and QFETCH, which hold them by Qt's
// meta-type system.
Q_DECLARE_METATYPE(Server)
Q_DECLARE_METATYPE(Device)

namespace {

// The operands are set even when there are none, as an empty array. The space is fixed to SNES, so
// a test that wants another space, or broken JSON, has to send its own text through the socket.
QString Json(const QString& opcode, const QStringList& operands = {}) {
    QJsonObject object{{u"Opcode"_s, opcode}, {u"Space"_s, u"SNES"_s}};
    object[QStringLiteral("Operands")] = QJsonArray::fromStringList(operands);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A bare usb2snes client: what came back, message by message.
class Client {
public:
    // The callbacks keep one entry a message, so a test can check the framing as well as the
    // bytes. They run only while the event loop does, hence the qWaitFor and qWait in the tests.
    QWebSocket socket;
    QStringList texts;
    QList<QByteArray> binaries;
    // Set on disconnect and never cleared: a Client serves one connection, and a test that needs
    // another makes a new one.
    bool closed = false;

    explicit Client(quint16 port) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { texts << text; });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& bytes) { binaries << bytes; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        // Only starts the connection; connected() must be waited for before anything is sent.
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    }
    bool connected() {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                               5000);
    }
    void send(const QString& opcode, const QStringList& operands = {}) {
        socket.sendTextMessage(Json(opcode, operands));
    }
    // Attached to the fake's first device, once DeviceList names it.
    bool attach(FakeUsb2Snes& fake) {
        if (!connected()) return false;
        // Asked more than once because QUsb2Snes gives an empty list at first: with one empty list
        // the second ask gets the name, and a third is to spare.
        for (int ask = 0; ask < 3; ++ask) {
            // Counted before the request goes out, so that the wait ends on the new reply and not
            // on one that was already there.
            const qsizetype before = texts.size();
            send(QStringLiteral("DeviceList"));
            if (!QTest::qWaitFor([&] { return texts.size() > before; }, 5000)) return false;
            const QJsonArray names =
                QJsonDocument::fromJson(texts.last().toUtf8())[u"Results"_s].toArray();
            // Attach gets no reply to wait for, so true means that it was sent, not that the
            // server took it. Later requests follow it on the same connection.
            if (!names.isEmpty()) {
                send(QStringLiteral("Attach"), {names[0].toString()});
                return true;
            }
        }
        Q_UNUSED(fake);
        return false;
    }
    // Joins the messages, for tests that look at the content and not at how it was split.
    QByteArray all() const {
        QByteArray bytes;
        for (const QByteArray& message : binaries) bytes += message;
        return bytes;
    }
    // Waits for at least COUNT bytes since binaries was last cleared; more may have come, so
    // callers compare the content themselves. A close ends the wait early and gives false, even if
    // enough bytes came first.
    bool bytes(qsizetype count, int ms = 5000) {
        return QTest::qWaitFor([&] { return all().size() >= count || closed; }, ms) && !closed;
    }
    // The reply must have come already: wait for texts to be long enough before asking for its
    // index.
    QStringList results(int index) const {
        QStringList list;
        for (const QJsonValue& value :
             QJsonDocument::fromJson(texts[index].toUtf8())[u"Results"_s].toArray())
            list << value.toString();
        return list;
    }
};

// A bare NWA client, blocking, with a bound on each wait.
class NwaClient {
public:
    // This client blocks its thread and runs no event loop, so the fake has to answer without help
    // from the loop of the test's thread.
    explicit NwaClient(quint16 port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    }
    ~NwaClient() { close(fd_); }
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the whole test program. The result is not looked at; a failed send shows as a
    // reply that never comes.
    void send(const QByteArray& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // The next COUNT bytes, fewer if they do not come within MS.
    QByteArray receive(qsizetype count, int ms = 3000) {
        // Fixed once for the whole call: a reply in many pieces shares one bound instead of
        // getting MS afresh for each piece.
        const auto deadline = Deadline(ms);
        while (buffer_.size() < count && fill(deadline)) {
        }
        const QByteArray bytes = buffer_.left(count);
        // Removes only what is handed out. One recv may bring two replies, and the rest stays for
        // the next receive() or text(); after a timeout the fewer bytes that came are used up too.
        buffer_.remove(0, bytes.size());
        return bytes;
    }
    // One text reply whole, up to its empty line.
    QByteArray text(int ms = 3000) {
        const auto deadline = Deadline(ms);
        // A reply starts with one newline and ends with an empty line, so the first double newline
        // is its end; bare success is just "\n\n". Take a binary reply that stands before it with
        // receive() first, or its bytes become part of the text.
        while (!buffer_.contains("\n\n") && fill(deadline)) {
        }
        const qsizetype end = buffer_.indexOf("\n\n");
        // On a timeout nothing is taken out: the partial reply stays in the buffer and a later
        // call can still complete it.
        if (end < 0) return {};
        const QByteArray reply = buffer_.left(end + 2);
        buffer_.remove(0, end + 2);
        return reply;
    }
    // Only fill() sets this, when a recv finds the end. A test that expects a close must therefore
    // call receive() once more before it looks here.
    bool closed = false;

private:
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the bound right when the system's time is changed during a run.
    static Clock::time_point Deadline(int ms) {
        return Clock::now() + std::chrono::milliseconds(ms);
    }
    // What came until the deadline, in one receive; false on none, or when the peer closed.
    bool fill(Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting{fd_, POLLIN, 0};
        // The check for time left comes first because poll takes a negative timeout as no timeout
        // at all and would wait for ever.
        if (left <= 0 || poll(&waiting, 1, int(left)) <= 0) return false;
        char chunk[4096];
        const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        // Zero is the peer's orderly close, less than zero an error such as a reset; both count as
        // closed.
        if (got <= 0) {
            closed = true;
            return false;
        }
        buffer_.append(chunk, got);
        return true;
    }

    int fd_ = -1;
    // Bytes received but not yet handed out, in the order they came.
    QByteArray buffer_;
};

// The frame of an NWA binary reply or block: a zero byte, the size in four bytes with the highest
// first, then the data. Two bytes 02 63 become 00 00 00 00 02 02 63, seven in all, which is why
// the tests receive five bytes more than the data. Data holding a zero must come as a QByteArray
// with its length, since a bare literal ends at the first zero.
QByteArray Binary(const QByteArray& bytes) {
    QByteArray reply(1, '\0');
    // The shift binds tighter than the mask: each round moves one byte of the size to the bottom
    // and then cuts it off.
    for (int shift = 24; shift >= 0; shift -= 8) reply += char(bytes.size() >> shift & 0xFF);
    return reply + bytes;
}

// The game's values at the eight fields.
void Fill(FakeUsb2Snes& fake) {
    // Bus addresses, where the usb2snes tests use the protocol's own: work RAM starts at $7E0000
    // here and at $F50000 there, so $7E13F2 is read as F513F2 and $7FFFFE as F6FFFE.
    const std::pair<std::uint32_t, std::uint8_t> values[] = {
        {0x7E007C, 0x02}, {0x7E13F2, 0x63}, {0x7E008E, 0x03}, {0x7E13F4, 0x0A},
        {0x7E0090, 0x01}, {0x7E0092, 0x02}, {0x7E0086, 0x05}, {0x7E0587, 0x04}};
    for (const auto& [address, value] : values) fake.set(address, value);
    // The first byte and the last two of work RAM get values of their own, so that a read across
    // the end shows whether it stopped, gave zeros or went back to the start.
    fake.set(0x7E0000, 0x3A);
    fake.set(0x7FFFFE, 0xA4);
    fake.set(0x7FFFFF, 0xA5);
}

}  // namespace

// Each test makes its own fake and client, but the noted misuses are kept per fake class, not per
// object. A test therefore takes them before it ends, even when it does not check them, or they
// would count against the next test or row.
class TestFakeServers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void usb2snesDeviceListAndInfo_data();
    void usb2snesDeviceListAndInfo();
    void usb2snesReads_data();
    void usb2snesReads();
    void usb2snesCloses_data();
    void usb2snesCloses();
    void usb2snesIgnores();
    void usb2snesWritesAndMisuses();
    void fxpakKeepsTheConsolesMemoryApart_data();
    void fxpakKeepsTheConsolesMemoryApart();
    void usb2snesFaults();
    void nwaReplies();
    void nwaWritesAndErrors();
    void nwaFaults();
};

void TestFakeServers::usb2snesDeviceListAndInfo_data() {
    QTest::addColumn<Server>("server");
    QTest::addColumn<Device>("device");
    // 1 where the server's first DeviceList comes back empty, 0 where it names the device at once.
    QTest::addColumn<int>("empty");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("kind");
    QTest::newRow("QUsb2Snes, RetroArch") << Server::QUsb2Snes << Device::RetroArchMap << 1
                                          << u"QUsb2Snes-0.7.36"_s << u"RetroArch"_s;
    QTest::newRow("QUsb2Snes, NWA")
        << Server::QUsb2Snes << Device::Nwa << 1 << u"QUsb2Snes-0.7.36"_s << u"NWAccess"_s;
    QTest::newRow("QUsb2Snes, FXPak")
        << Server::QUsb2Snes << Device::FxPak << 1 << u"QUsb2Snes-0.7.36"_s << u"SD2SNES"_s;
    QTest::newRow("SNI, FXPak") << Server::Sni << Device::FxPak << 0 << u"SNI-0.0.98"_s
                                << u"FXPak Pro"_s;
}

void TestFakeServers::usb2snesDeviceListAndInfo() {
    QFETCH(Server, server);
    QFETCH(Device, device);
    QFETCH(int, empty);
    QFETCH(QString, version);
    QFETCH(QString, kind);
    FakeUsb2Snes fake(server, device);
    Client client(fake.port());
    QVERIFY(client.connected());
    for (int ask = 0; ask < 2; ++ask) client.send(QStringLiteral("DeviceList"));
    client.send(QStringLiteral("AppVersion"));
    // The replies come in the order of the requests, so index 0 and 1 are the DeviceLists and 2 is
    // AppVersion.
    QVERIFY(QTest::qWaitFor([&] { return client.texts.size() == 3; }, 5000));
    QCOMPARE(client.results(0).isEmpty(), empty == 1);
    QCOMPARE(client.results(1).size(), 1);
    QCOMPARE(client.results(2), QStringList{version});
    // Attach and Name answer nothing; Info answers.
    client.send(QStringLiteral("Attach"), client.results(1));
    client.send(QStringLiteral("Name"), {QStringLiteral("test")});
    client.send(QStringLiteral("Info"));
    QVERIFY(QTest::qWaitFor([&] { return client.texts.size() == 4; }, 5000));
    // Info standing at index 3, right behind AppVersion, shows that Attach and Name gave no reply
    // of their own.
    QCOMPARE(client.results(3).value(1), kind);
    if (device == Device::FxPak) {
        fake.showMenu();
        client.send(QStringLiteral("Info"));
        QVERIFY(QTest::qWaitFor([&] { return client.texts.size() == 5; }, 5000));
        QCOMPARE(client.results(4).value(2), QStringLiteral("/sd2snes/menu.bin"));
    }
    // Time for a reply too many to arrive; without it the count below could pass before the stray
    // one came.
    QTest::qWait(50);
    QCOMPARE(client.texts.size(), device == Device::FxPak ? 5 : 4);
    QVERIFY(FakeUsb2Snes::TakeMisuses().isEmpty());
}

void TestFakeServers::usb2snesReads_data() {
    QTest::addColumn<Server>("server");
    QTest::addColumn<Device>("device");
    QTest::addColumn<QStringList>("operands");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<int>("misuses");
    // Operands go in pairs of address and size, both in hex without a prefix, so eight ranges make
    // sixteen strings.
    QStringList eight;
    for (const char* address :
         {"F5007C", "F513F2", "F5008E", "F513F4", "F50090", "F50092", "F50086", "F50587"})
        eight << QString::fromLatin1(address) << u"1"_s;
    // In the order of the addresses above, not of memory: 02 is for F5007C, 63 for F513F2, and so
    // on to 04 for F50587.
    const QByteArray values("\x02\x63\x03\x0A\x01\x02\x05\x04", 8);
    QList<QByteArray> each;
    for (char byte : values) each << QByteArray(1, byte);
    QTest::newRow("QUsb2Snes, RetroArch: one message a range")
        << Server::QUsb2Snes << Device::RetroArchMap << eight << each << 0;
    QTest::newRow("QUsb2Snes, NWA: one in all")
        << Server::QUsb2Snes << Device::Nwa << eight << QList<QByteArray>{values} << 0;
    QTest::newRow("SNI: one in all")
        << Server::Sni << Device::RetroArchMap << eight << QList<QByteArray>{values} << 0;
    // F6FFFE is two bytes before the end, so of the four asked for only A4 A5 come, and the next
    // range's 02 follows at once. A client that counts on four bytes would take the 02 for part of
    // the first range.
    QTest::newRow("QUsb2Snes at the end of work RAM: short")
        << Server::QUsb2Snes << Device::RetroArchMap
        << QStringList{u"F6FFFE"_s, u"4"_s, u"F5007C"_s, u"1"_s}
        << QList<QByteArray>{"\xA4\xA5", "\x02"} << 1;
    // The same four bytes, but here the reply has its full length: A4 A5 and two zeros. The
    // expected array gives its length because a literal would end at the first zero.
    QTest::newRow("QUsb2Snes through the system RAM, at the end: zeros")
        << Server::QUsb2Snes << Device::RetroArchRam << QStringList{u"F6FFFE"_s, u"4"_s}
        << QList<QByteArray>{QByteArray("\xA4\xA5\0\0", 4)} << 1;
    QTest::newRow("QUsb2Snes at $F70000: bank $80, the start of work RAM")
        << Server::QUsb2Snes << Device::RetroArchMap << QStringList{u"F70000"_s, u"1"_s}
        << QList<QByteArray>{"\x3A"} << 1;
    // Addresses wrap at the size of work RAM, $20000: the second byte of the first range is
    // F70000, offset 0, value 3A; F9007C is offset $4007C, which comes down to $7C, value 02. Both
    // ranges leave work RAM, so two misuses are noted.
    QTest::newRow("SNI at $F70000 and up: back into work RAM")
        << Server::Sni << Device::RetroArchMap
        << QStringList{u"F6FFFF"_s, u"2"_s, u"F9007C"_s, u"1"_s}
        << QList<QByteArray>{"\xA5\x3A\x02"} << 2;
    // The zeros have the full length and the connection stays, so the reply alone does not tell
    // the client that nothing was read.
    QTest::newRow("SNI where it cannot read: zeros")
        << Server::Sni << Device::RetroArchMap << QStringList{u"00FFC0"_s, u"2"_s}
        << QList<QByteArray>{QByteArray(2, '\0')} << 1;
}

void TestFakeServers::usb2snesReads() {
    QFETCH(Server, server);
    QFETCH(Device, device);
    QFETCH(QStringList, operands);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(int, misuses);
    FakeUsb2Snes fake(server, device);
    Fill(fake);
    Client client(fake.port());
    QVERIFY(client.attach(fake));
    client.send(QStringLiteral("GetAddress"), operands);
    QByteArray all;
    for (const QByteArray& message : messages) all += message;
    QVERIFY(client.bytes(all.size()));
    // bytes() returns as soon as enough has come; the pause lets surplus bytes or a late close
    // show before the checks.
    QTest::qWait(100);
    // Compares message by message, so the right bytes split in another way fail as well.
    QCOMPARE(client.binaries, messages);
    QVERIFY(!client.closed);
    QCOMPARE(FakeUsb2Snes::TakeMisuses().size(), misuses);
}

void TestFakeServers::usb2snesCloses_data() {
    QTest::addColumn<Server>("server");
    QTest::addColumn<Device>("device");
    QTest::addColumn<bool>("attach");
    // The whole message as text and not an opcode with operands, so that a row can send something
    // that is not JSON.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not attached") << Server::QUsb2Snes << Device::RetroArchMap << false
                                  << Json(u"GetAddress"_s, {u"F5007C"_s, u"1"_s})
                                  << u"Invalid command while unattached"_s;
    // The reason is compared letter for letter with what the fake sends, so its spelling must stay
    // as it is.
    QTest::newRow("unknown device")
        << Server::QUsb2Snes << Device::RetroArchMap << false
        << Json(u"Attach"_s, {u"SD2SNES COM3"_s}) << u"Trying to Attach to an unknow device"_s;
    QTest::newRow("no bytes") << Server::QUsb2Snes << Device::RetroArchMap << true
                              << Json(u"GetAddress"_s, {u"F5007C"_s, u"0"_s})
                              << u"GetAddress - trying to read 0 byte"_s;
    // Sizes are hex: 100 is 256, one more than a range may have when a request names several.
    QTest::newRow("more than 255 among several")
        << Server::QUsb2Snes << Device::RetroArchMap << true
        << Json(u"GetAddress"_s, {u"F50000"_s, u"100"_s, u"F5007C"_s, u"1"_s})
        << u"GetAddress - VGet with a size > 255"_s;
    // A single range, so the limit of 255 does not apply: 8000 is 32768 bytes, and the request
    // fails at the device instead.
    QTest::newRow("32 KiB from RetroArch")
        << Server::QUsb2Snes << Device::RetroArchMap << true
        << Json(u"GetAddress"_s, {u"F50000"_s, u"8000"_s}) << u"Error in device protocol"_s;
    // One address further than the F70000 that usb2snesReads gets an answer for with the same
    // server and device.
    QTest::newRow("past $F70000") << Server::QUsb2Snes << Device::RetroArchMap << true
                                  << Json(u"GetAddress"_s, {u"F70001"_s, u"1"_s})
                                  << u"Error in device protocol"_s;
    QTest::newRow("$F70000 through the system RAM")
        << Server::QUsb2Snes << Device::RetroArchRam << true
        << Json(u"GetAddress"_s, {u"F70000"_s, u"1"_s}) << u"Error in device protocol"_s;
    QTest::newRow("SNI, not JSON") << Server::Sni << Device::RetroArchMap << true << u"{Opcode"_s
                                   << u"could not decode json request"_s;
}

void TestFakeServers::usb2snesCloses() {
    QFETCH(Server, server);
    QFETCH(Device, device);
    QFETCH(bool, attach);
    QFETCH(QString, request);
    QFETCH(QString, reason);
    FakeUsb2Snes fake(server, device);
    // With no empty list first, attach() gets the device's name on its first ask.
    fake.setEmptyDeviceLists(0);
    Client client(fake.port());
    QVERIFY(attach ? client.attach(fake) : client.connected());
    client.socket.sendTextMessage(request);
    QVERIFY(QTest::qWaitFor([&] { return client.closed; }, 5000));
    QCOMPARE(fake.closes(), QStringList{reason});
    // For QUsb2Snes the code and reason must also reach the client in the close frame; for SNI
    // only the fake's own record is checked.
    if (server == Server::QUsb2Snes) {
        QCOMPARE(client.socket.closeCode(), QWebSocketProtocol::CloseCodeNormal);
        QCOMPARE(client.socket.closeReason(), reason);
    }
    if (reason == u"Error in device protocol") {
        // QUsb2Snes lost the device: it takes a DeviceList to find it again.
        Client again(fake.port());
        QVERIFY(again.connected());
        // The right name, but sent without a DeviceList since the loss, so it is refused; the
        // third client asks first and can read again.
        again.send(QStringLiteral("Attach"), {QStringLiteral("RetroArch Localhost")});
        QVERIFY(QTest::qWaitFor([&] { return again.closed; }, 5000));
        Client third(fake.port());
        QVERIFY(third.attach(fake));
        third.send(QStringLiteral("GetAddress"), {QStringLiteral("F5007C"), QStringLiteral("1")});
        QVERIFY(third.bytes(1));
    }
    FakeUsb2Snes::TakeMisuses();
}

void TestFakeServers::usb2snesIgnores() {
    // An unknown opcode, a request that is not JSON, another space (QUsb2Snes): no answer, and
    // the connection stays.
    FakeUsb2Snes fake;
    Fill(fake);
    Client client(fake.port());
    QVERIFY(client.attach(fake));
    client.send(QStringLiteral("Bogus"));
    client.socket.sendTextMessage(QStringLiteral("{bad"));
    client.socket.sendTextMessage(
        uR"({"Opcode":"GetAddress","Space":"XYZ","Operands":["F513F2","1"]})"_s);
    // A valid read as a marker: requests are answered in order, so once its 02 is there alone, the
    // three before it got nothing. Had the one for space XYZ been answered, its 63 would stand in
    // front.
    client.send(QStringLiteral("GetAddress"), {QStringLiteral("F5007C"), QStringLiteral("1")});
    QVERIFY(client.bytes(1));
    QCOMPARE(client.all(), QByteArray("\x02"));
    QCOMPARE(client.texts.size(), 2);  // the two DeviceLists
    // One note for each of the three ignored requests; the valid read adds none.
    QCOMPARE(FakeUsb2Snes::TakeMisuses().size(), 3);
}

void TestFakeServers::usb2snesWritesAndMisuses() {
    FakeUsb2Snes fake;
    Fill(fake);
    Client client(fake.port());
    QVERIFY(client.attach(fake));
    // Two ranges, their bytes in one message: no answer; a read tells it landed.
    client.send(QStringLiteral("PutAddress"), {u"F5007C"_s, u"1"_s, u"F513F2"_s, u"1"_s});
    // The bytes are dealt out in the order of the ranges: 09 goes to F5007C and 2A to F513F2.
    client.socket.sendBinaryMessage(QByteArray("\x09\x2A", 2));
    client.send(QStringLiteral("GetAddress"), {u"F5007C"_s, u"1"_s, u"F513F2"_s, u"1"_s});
    QVERIFY(client.bytes(2));
    QCOMPARE(client.all(), QByteArray("\x09\x2A", 2));
    QCOMPARE(fake.at(0x7E13F2), 0x2A);
    // One PutAddress with two ranges counts as two writes.
    QCOMPARE(fake.writes().size(), std::size_t(2));
    QVERIFY(FakeUsb2Snes::TakeMisuses().isEmpty());
    // The same write again, one outside work RAM, operands not in plain hex: each noted.
    client.send(QStringLiteral("PutAddress"), {u"F5007C"_s, u"1"_s});
    client.socket.sendBinaryMessage(QByteArray("\x09"));
    client.send(QStringLiteral("PutAddress"), {u"F70000"_s, u"1"_s});
    client.socket.sendBinaryMessage(QByteArray("\x07"));
    client.send(QStringLiteral("GetAddress"), {u"0xF5007C"_s, u"1"_s});
    // Binary messages count as requests too: two DeviceLists and the Attach, three PutAddress with
    // a binary message each, and two GetAddress make 11. Neither the writes nor the last read is
    // waited for by its reply, so this count shows that the fake has seen them all.
    QVERIFY(QTest::qWaitFor([&] { return fake.requests().size() == 11; }, 5000));
    // QUsb2Snes in front of the memory map writes bank $80 there: the start of work RAM.
    QCOMPARE(fake.at(0x7E0000), 0x07);
    const QStringList misuses = FakeUsb2Snes::TakeMisuses();
    QCOMPARE(misuses.size(), 3);
    QVERIFY(misuses.join(u'\n').contains(u"a write sent twice: f5007c 09"));
    // More bytes than asked for: closed.
    client.send(QStringLiteral("PutAddress"), {u"F5007C"_s, u"1"_s});
    // Two bytes for a range of one.
    client.socket.sendBinaryMessage(QByteArray("\x04\x05", 2));
    QVERIFY(QTest::qWaitFor([&] { return client.closed; }, 5000));
    QCOMPARE(client.socket.closeReason(), QStringLiteral("Sending too much binary data"));
    FakeUsb2Snes::TakeMisuses();
}

void TestFakeServers::fxpakKeepsTheConsolesMemoryApart_data() {
    QTest::addColumn<Server>("server");
    // Whether a write over usb2snes also changes the console's own work RAM or only the
    // cartridge's copy.
    QTest::addColumn<bool>("reachesConsole");
    QTest::newRow("QUsb2Snes: the cartridge's copy only") << Server::QUsb2Snes << false;
    QTest::newRow("SNI: the console too") << Server::Sni << true;
}

void TestFakeServers::fxpakKeepsTheConsolesMemoryApart() {
    QFETCH(Server, server);
    QFETCH(bool, reachesConsole);
    FakeUsb2Snes fake(server, Device::FxPak);
    Fill(fake);
    Client client(fake.port());
    QVERIFY(client.attach(fake));
    client.send(QStringLiteral("PutAddress"), {u"F5007C"_s, u"1"_s});
    client.socket.sendBinaryMessage(QByteArray("\x09"));
    client.send(QStringLiteral("GetAddress"), {u"F5007C"_s, u"1"_s});
    QVERIFY(client.bytes(1));
    // The read gives the copy either way.
    QCOMPARE(client.all(), QByteArray("\x09"));
    QCOMPARE(fake.copy(0x7E007C), 0x09);
    // at() is the console's memory and copy() the cartridge's. Both began at 02 from Fill; where
    // the write does not reach the console, the client still reads back its 09 while the game goes
    // on with 02.
    QCOMPARE(fake.at(0x7E007C), reachesConsole ? 0x09 : 0x02);
    // The game's next store reaches both.
    fake.set(0x7E007C, 0x01);
    QCOMPARE(fake.copy(0x7E007C), 0x01);
    QVERIFY(FakeUsb2Snes::TakeMisuses().isEmpty());
}

void TestFakeServers::usb2snesFaults() {
    using Fault = FakeUsb2Snes::Fault;
    FakeUsb2Snes fake(Server::Sni, Device::RetroArchMap);
    Fill(fake);
    // Longer than the 100 ms in which the late reply must not be there, and far below the 5 s in
    // which it must.
    fake.setLateMs(300);
    Client client(fake.port());
    QVERIFY(client.attach(fake));
    const QStringList two = {u"F5007C"_s, u"1"_s, u"F513F2"_s, u"1"_s};
    // Clears the messages first, so that bytes() counts this reply alone, and sets one fault for
    // the read that follows. Each reply must have come whole before the next ask, or its rest
    // would be counted there.
    const auto ask = [&](Fault fault) {
        client.binaries.clear();
        fake.faults({fault});
        client.send(QStringLiteral("GetAddress"), two);
    };
    ask(Fault::Short);
    QVERIFY(client.bytes(1));
    // The reply has one byte of two; the pause shows that the second does not follow.
    QTest::qWait(100);
    QCOMPARE(client.all(), QByteArray("\x02"));
    ask(Fault::Missing);
    QVERIFY(!client.bytes(1, 200));
    ask(Fault::Zeros);
    QVERIFY(client.bytes(2));
    QCOMPARE(client.all(), QByteArray(2, '\0'));
    ask(Fault::Pieces);
    QVERIFY(client.bytes(2));
    // SNI sends both ranges in one message otherwise, so two messages are the fault's doing.
    QCOMPARE(client.binaries.size(), 2);
    ask(Fault::Long);
    QVERIFY(client.bytes(3));
    ask(Fault::Late);
    QVERIFY(!client.bytes(1, 100));
    QVERIFY(client.bytes(2));
    // Last, because the connection is gone after it.
    ask(Fault::Close);
    QVERIFY(QTest::qWaitFor([&] { return client.closed; }, 5000));
    // Faults are the server's doing and must not be noted against the client.
    QVERIFY(FakeUsb2Snes::TakeMisuses().isEmpty());
}

void TestFakeServers::nwaReplies() {
    FakeNwa fake;
    fake.set(0x7E007C, 0x02);
    fake.set(0x7E13F2, 0x63);
    NwaClient client(fake.port());
    client.send("EMULATION_STATUS\n");
    QCOMPARE(client.text(), QByteArray("\nstate:running\ngame:DUSKVALE\n\n"));
    client.send("GAME_INFO\n");
    QVERIFY(client.text().contains("\nfile:/games/Duskvale (USA).sfc\n"));
    fake.setState("no_game");
    client.send("EMULATION_STATUS\n");
    QCOMPARE(client.text(), QByteArray("\nstate:no_game\n\n"));
    // Decimal or $hex; several ranges in one reply.
    client.send("CORE_READ WRAM;$7c;1\nCORE_READ WRAM;124;1;$13f2;1\n");
    // $7c and 124 are the same address, so both replies begin with 02. The two commands went out
    // in one send, and their replies are taken apart by length: five bytes of frame plus one, then
    // plus two.
    QCOMPARE(client.receive(6), Binary("\x02"));
    QCOMPARE(client.receive(7), Binary("\x02\x63"));
    // Past the end, what lies behind: no error, as snes9x-nwa.
    client.send("CORE_READ WRAM;$1ffff;2\n");
    // Only the length is checked, five and two: the second byte lies behind the end of work RAM,
    // and the test sets no value there.
    QCOMPARE(client.receive(7).size(), 7);
    const QStringList misuses = FakeNwa::TakeMisuses();
    QCOMPARE(misuses.size(), 1);
    QVERIFY(misuses[0].contains(u"outside WRAM"));
}

void TestFakeServers::nwaWritesAndErrors() {
    FakeNwa fake;
    NwaClient client(fake.port());
    // The block may come in pieces.
    client.send("bCORE_WRITE WRAM;$7c;1;$13f2;1\n");
    client.send(QByteArray("\0\0\0", 3));
    // Keeps the two sends from arriving as one. The cut falls inside the four bytes of the size,
    // so the fake has to hold a half header until the rest comes.
    QTest::qWait(20);
    client.send(QByteArray("\0\2\x09\x2A", 4));
    QCOMPARE(client.text(), QByteArray("\n\n"));
    QCOMPARE(fake.at(0x7E007C), 0x09);
    QCOMPARE(fake.at(0x7E13F2), 0x2A);
    QVERIFY(FakeNwa::TakeMisuses().isEmpty());
    client.send("bCORE_WRITE WRAM;$7c;1\n" + Binary("\x07\x08"));
    QCOMPARE(client.text(), QByteArray("\nerror:protocol_error\nreason:Binary block size does not "
                                       "match expected size\n\n"));
    // The refused block changed nothing: 09 is still there from the first write, not the 07 that
    // was sent.
    QCOMPARE(fake.at(0x7E007C), 0x09);
    client.send("CORE_READ WRAM;$7c;0\n");
    // An error to a read comes as text, not as a binary frame, so a client must look at the first
    // byte: a newline here, a zero before data.
    QCOMPARE(client.text(), QByteArray("\nerror:invalid_argument\nreason:0 size is invalid\n\n"));
    client.send("CORE_READ BOGUS;0;1\n");
    QCOMPARE(client.text(),
             QByteArray("\nerror:command_error\nreason:No matching Memory Domain name\n\n"));
    client.send("BOGUS\n");
    QCOMPARE(client.text(), QByteArray("\nerror:invalid_command\nreason:Invalid command\n\n"));
    // Noted: another memory, an unknown command, a command that changes the emulation, a
    // carriage return, a write sent again.
    client.send("EMULATION_PAUSE\nCORE_READ WRAM;$7c;1\r\n");
    QCOMPARE(client.text(), QByteArray("\n\n"));
    // The carriage return is noted as a misuse, yet the read is answered all the same.
    QCOMPARE(client.receive(6), Binary("\x09"));
    client.send("bCORE_WRITE WRAM;$7c;1;$13f2;1\n" + Binary("\x09\x2A"));
    QCOMPARE(client.text(), QByteArray("\n\n"));
    // Counts from the last TakeMisuses, after the first write, so the refused commands in between
    // belong to it as well.
    QCOMPARE(FakeNwa::TakeMisuses().size(), 6);
    // A block nobody asked for: a protocol error, and the connection ends.
    client.send(Binary("\x01"));
    QVERIFY(client.text().contains("error:protocol_error"));
    // Called for its side effect: the receive runs into the end of the connection and sets closed.
    client.receive(1, 1000);
    QVERIFY(client.closed);
    FakeNwa::TakeMisuses();
}

void TestFakeServers::nwaFaults() {
    using Fault = FakeNwa::Fault;
    FakeNwa fake;
    fake.set(0x7E007C, 0x02);
    fake.set(0x7E007D, 0x03);
    fake.setLateMs(300);
    NwaClient client(fake.port());
    const QByteArray read = "CORE_READ WRAM;$7c;2\n";
    // Used up in this order, one for each read, so the five reads can go out together and their
    // replies are told apart by position.
    fake.faults({Fault::Short, Fault::Zeros, Fault::Pieces, Fault::Long, Fault::Error});
    for (int i = 0; i < 5; ++i) client.send(read);
    // The size in the frame says one as well, so the stream stays in step and only a client that
    // compares the size with its request notices.
    QCOMPARE(client.receive(6), Binary("\x02"));
    QCOMPARE(client.receive(7), Binary(QByteArray(2, '\0')));
    // TCP keeps no message borders, so pieces put together again look like a normal reply; the
    // fault tests a client that expects a whole reply from one receive.
    QCOMPARE(client.receive(7), Binary("\x02\x03"));
    // One byte more than asked for, counted in the frame's size: five and three make the eight
    // received.
    QCOMPARE(client.receive(8), Binary("\x02\x03\x5A"));
    QVERIFY(client.text().contains("error:not_allowed"));
    fake.faults({Fault::Missing});
    client.send(read);
    QVERIFY(client.receive(1, 200).isEmpty());
    fake.faults({Fault::Late});
    client.send(read);
    // 100 ms lie within the delay of 300 ms; the next receive waits up to 3 s and gets the reply
    // whole, which also leaves the buffer empty for the last step.
    QVERIFY(client.receive(1, 100).isEmpty());
    QCOMPARE(client.receive(7), Binary("\x02\x03"));
    fake.faults({Fault::Close});
    client.send(read);
    client.receive(1, 1000);
    QVERIFY(client.closed);
    QVERIFY(FakeNwa::TakeMisuses().isEmpty());
}

// Runs with a QCoreApplication: the event loop the web sockets need, but no display. The moc
// output is included below because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestFakeServers)
#include "test_fakeservers.moc"
