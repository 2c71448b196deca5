// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in usb2snes server: a thread of its own with a WebSocket server on 127.0.0.1 at a free
// port, answering as QUsb2Snes 0.7.36 or SNI does in front of RetroArch (memory map or system
// RAM), of an emulator's network access, or of an FXPak Pro cartridge on a console. Requests
// are handled one at a time, in order, as the servers do: DeviceList (empty on the first asks
// after the start), Attach, Name and PutAddress with no answer, Info, AppVersion, GetAddress
// with binary replies (one per range from QUsb2Snes in front of RetroArch, one in all
// elsewhere); a malformed request or a device's error closes the connection as that server
// closes it, an unknown opcode gets no answer. Addresses outside work RAM ($F50000-$F6FFFF)
// reach what each server reaches there: QUsb2Snes reads bank $80 at $F70000 and answers short
// at the end of work RAM (zeros there through RetroArch's system RAM); SNI maps $F70000 and up
// back into work RAM and fills failed reads with zeros. An FXPak keeps the console's work RAM apart
// from the cartridge's copy, which a read gives: the game's stores reach both, a write through
// QUsb2Snes only the copy, through SNI both (SNI runs it on the console at the game's NMI). It
// keeps every request, and notes among the misuses that every test must end without each range
// outside work RAM, each write sent a second time and each request of a form a client must not
// send. It can be told to mishandle the next reads: answer short, not at all, with zeros, in
// pieces, late, or close instead.
#pragma once

#include "fakeserverlog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace testing {

// One message as it came: a request's opcode, space and operands, or a binary message's bytes
// (opcode empty).
struct Usb2SnesRequest {
    QString opcode;
    QString space;
    QStringList operands;
    QByteArray data;
};
// A write as it reached the server once its bytes were all there.
struct Usb2SnesWrite {
    std::uint32_t address;
    QByteArray bytes;
};

class FakeUsb2Snes : public FakeServerLog<class FakeUsb2SnesTag, Usb2SnesRequest, Usb2SnesWrite> {
public:
    enum class Server { QUsb2Snes, Sni };
    // What the server stands in front of: RetroArch reading by its memory map (bsnes-mercury) or
    // by its system RAM (Snes9x), an emulator's network access, or an FXPak Pro.
    enum class Device { RetroArchMap, RetroArchRam, Nwa, FxPak };
    // How the next GetAddress is answered: one byte short, not at all, with zeros for the bytes,
    // in one-byte messages, after lateMs, by closing the connection, with one byte more.
    enum class Fault { None, Short, Missing, Zeros, Pieces, Late, Close, Long };
    static constexpr std::uint32_t kFirst = 0xF50000;  // work RAM's first byte
    static constexpr std::uint32_t kEnd = 0xF70000;    // one past its last
    static constexpr const char* kMenu = "/sd2snes/menu.bin";

    explicit FakeUsb2Snes(Server server = Server::QUsb2Snes, Device device = Device::RetroArchMap)
        : server_(server), device_(device), console_(0x20000, 0), copy_(0x20000, 0) {
        const bool sni = server == Server::Sni;
        appVersion_ = sni ? QStringLiteral("SNI-0.0.98") : QStringLiteral("QUsb2Snes-0.7.36");
        emptyLists_ = sni ? 0 : 1;
        switch (device) {
            case Device::RetroArchMap:
            case Device::RetroArchRam:
                devices_ = {sni ? QStringLiteral("ra://127.0.0.1:55355")
                                : QStringLiteral("RetroArch Localhost")};
                info_ = sni ? Strings({"1.14.0", "retroarch", "Duskvale (USA).sfc"})
                            // The game: the content's name, as RetroArch's GET_STATUS gives it.
                            : Strings({"1.14.0", "RetroArch", "Duskvale (USA)", "NO_ROM_READ",
                                       "NO_ROM_WRITE", "NO_CONTROL_CMD", "NO_FILE_CMD"});
                break;
            case Device::Nwa:
                devices_ = {sni ? QStringLiteral("emunw://127.0.0.1:48879")
                                : QStringLiteral("Snes9x - Happy Duck")};
                // QUsb2Snes gives the game's file with its slashes left out.
                info_ = sni ? Strings({"1.63-nwa", "Snes9x", "/games/Duskvale (USA).sfc"})
                            : Strings({"1.63-nwa", "NWAccess", "gamesDuskvale (USA).sfc"});
                break;
            case Device::FxPak:
                devices_ = {sni ? QStringLiteral("fxpakpro://./dev/ttyACM0")
                                : QStringLiteral("SD2SNES ttyACM0")};
                info_ = sni ? Strings({"1.11.0", "FXPak Pro", "/games/Duskvale (USA).sfc"})
                            : Strings({"1.11.0", "SD2SNES", "/games/Duskvale (USA).sfc",
                                       "FEAT_DSPX", "FEAT_ST0010", "FEAT_SRTC", "FEAT_MSU1",
                                       "FEAT_213F", "FEAT_CMD_UNLOCK", "FEAT_DMA1"});
                break;
        }
        worker_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &worker_, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    ~FakeUsb2Snes() { stop(); }
    FakeUsb2Snes(const FakeUsb2Snes&) = delete;
    FakeUsb2Snes& operator=(const FakeUsb2Snes&) = delete;

    quint16 port() const { return port_; }
    Server server() const { return server_; }
    Device device() const { return device_; }
    // Closes every connection and the port, as the server does when it quits.
    void stop() {
        if (!thread_.isRunning()) return;
        QMetaObject::invokeMethod(
            &worker_,
            [this] {
                for (auto& [socket, connection] : std::exchange(connections_, {})) {
                    QObject::disconnect(socket, nullptr, &worker_, nullptr);
                    socket->abort();
                    delete socket;
                }
                delete std::exchange(listener_, nullptr);
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    // What the server answers, each kept under the lock: set them at any time.
    void setInfo(const QStringList& info) {
        locked([&] { info_ = info; });
    }
    // The game in Info: the ROM's path on an FXPak's card, or the file behind an emulator.
    void setGame(const QString& game) {
        locked([&] { info_[2] = game; });
    }
    // An FXPak whose menu runs: Info names the menu, and work RAM holds the menu's, not the
    // game's (zeros here; set() puts the game's back).
    void showMenu() {
        locked([&] {
            info_[2] = QString::fromLatin1(kMenu);
            std::fill(console_.begin(), console_.end(), 0);
            std::fill(copy_.begin(), copy_.end(), 0);
        });
    }
    void setDevices(const QStringList& names) {
        locked([&] { devices_ = names; });
    }
    // How many DeviceList asks are answered with an empty list first.
    void setEmptyDeviceLists(int count) {
        locked([&] { emptyLists_ = count; });
    }
    void setAppVersion(const QString& version) {
        locked([&] { appVersion_ = version; });
    }
    void setLateMs(int ms) {
        locked([&] { lateMs_ = ms; });
    }
    // The next GetAddress requests, one fault each.
    void faults(std::initializer_list<Fault> next) {
        locked([&] { faults_.insert(faults_.end(), next); });
    }

    // The game's own store: the console's work RAM, which an FXPak's copy follows.
    void set(std::uint32_t bus, std::uint8_t value) {
        locked([&] { console_[Offset(bus)] = copy_[Offset(bus)] = value; });
    }
    // The console's work RAM, where the game runs.
    std::uint8_t at(std::uint32_t bus) {
        const std::lock_guard lock(mutex_);
        return console_[Offset(bus)];
    }
    // What a read of work RAM gives: an FXPak's copy, the console's memory elsewhere.
    std::uint8_t copy(std::uint32_t bus) {
        const std::lock_guard lock(mutex_);
        return device_ == Device::FxPak ? copy_[Offset(bus)] : console_[Offset(bus)];
    }

    // The connections the server closed, each with its reason.
    QStringList closes() {
        const std::lock_guard lock(mutex_);
        return closes_;
    }

private:
    struct Connection {
        bool attached = false;
        // A PutAddress waiting for its bytes.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> put;
        qsizetype putSize = 0;
        QByteArray putData;
    };

    static QStringList Strings(std::initializer_list<const char*> texts) {
        QStringList list;
        for (const char* text : texts) list << QString::fromLatin1(text);
        return list;
    }
    static std::uint32_t Offset(std::uint32_t bus) { return (bus - 0x7E0000) & 0x1FFFF; }

    // Runs in the server's thread.
    void listen() {
        listener_ =
            new QWebSocketServer(QStringLiteral("usb2snes"), QWebSocketServer::NonSecureMode);
        listener_->listen(QHostAddress::LocalHost, 0);
        port_ = listener_->serverPort();
        QObject::connect(listener_, &QWebSocketServer::newConnection, &worker_, [this] {
            while (QWebSocket* socket = listener_->nextPendingConnection()) {
                connections_[socket];
                locked([&] { ++accepted_; });
                if (socket->peerAddress() != QHostAddress::LocalHost)
                    Misuse(QStringLiteral("a connection from ") + socket->peerAddress().toString());
                QObject::connect(socket, &QWebSocket::textMessageReceived, &worker_,
                                 [this, socket](const QString& text) {
                                     request(socket, connections_[socket], text);
                                 });
                QObject::connect(socket, &QWebSocket::binaryMessageReceived, &worker_,
                                 [this, socket](const QByteArray& bytes) {
                                     binary(socket, connections_[socket], bytes);
                                 });
                QObject::connect(socket, &QWebSocket::disconnected, &worker_, [this, socket] {
                    connections_.erase(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    // Closes as the server closes on an error: QUsb2Snes with a close frame, code 1000 and its
    // reason; SNI drops the connection.
    void fail(QWebSocket* socket, const QString& reason) {
        locked([&] { closes_ << reason; });
        if (server_ == Server::Sni)
            socket->abort();
        else
            socket->close(QWebSocketProtocol::CloseCodeNormal, reason);
    }
    // QUsb2Snes forgets a device that failed until the next DeviceList finds it again.
    void deviceFails(QWebSocket* socket) {
        if (server_ == Server::QUsb2Snes) locked([&] { lost_ = true; });
        fail(socket, QStringLiteral("Error in device protocol"));
    }

    void reply(QWebSocket* socket, const QStringList& results) {
        QJsonObject object;
        object[QStringLiteral("Results")] = QJsonArray::fromStringList(results);
        // QUsb2Snes sends indented JSON, SNI compact JSON and a line feed.
        const QJsonDocument document(object);
        socket->sendTextMessage(
            server_ == Server::Sni
                ? QString::fromUtf8(document.toJson(QJsonDocument::Compact) + '\n')
                : QString::fromUtf8(document.toJson()));
    }

    static bool Hex(const QString& text, std::uint32_t& value) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
        bool ok = false;
        value = text.toUInt(&ok, 16);
        return ok && hex.match(text).hasMatch();
    }

    // The ranges of a GetAddress or PutAddress, each noted where it reaches outside work RAM or
    // is not written as plain hex.
    bool ranges(const QString& opcode, const QStringList& operands,
                std::vector<std::pair<std::uint32_t, std::uint32_t>>& out) {
        for (qsizetype i = 0; i + 1 < operands.size(); i += 2) {
            std::uint32_t address = 0;
            std::uint32_t size = 0;
            const bool plain = Hex(operands[i], address) && Hex(operands[i + 1], size);
            if (!plain) {
                // SNI takes a 0x prefix too, QUsb2Snes reads such operands as 0.
                bool ok = false;
                address = operands[i].toUInt(&ok, server_ == Server::Sni ? 0 : 16);
                size = operands[i + 1].toUInt(&ok, server_ == Server::Sni ? 0 : 16);
                Misuse(opcode + QStringLiteral(" with operands not in plain hex: ") +
                       operands.join(u' '));
            }
            if (size == 0 || address < kFirst || std::uint64_t(address) + size > kEnd)
                Misuse(opcode + QStringLiteral(" outside work RAM: ") + operands[i] + u' ' +
                       operands[i + 1]);
            out.emplace_back(address, size);
        }
        return operands.size() >= 2 && operands.size() % 2 == 0;
    }

    // Where byte ADDRESS of a range that starts at FIRST lands: in work RAM (at OFFSET), in
    // other memory, in a read the server fails, past the end where the reply stops short, or
    // past the end where it has zeros.
    enum class Reach { Ram, Other, Fails, End, Zero };
    Reach reach(std::uint32_t address, std::uint32_t first, std::uint32_t& offset) const {
        if (address >= kFirst && address < kEnd) {
            offset = address - kFirst;
            return Reach::Ram;
        }
        if (server_ == Server::Sni) {
            if (device_ != Device::FxPak && address >= kEnd && address <= 0xFFFFFF) {
                offset = (address - kFirst) & 0x1FFFF;
                return Reach::Ram;
            }
            return Reach::Other;
        }
        switch (device_) {
            case Device::RetroArchMap:
                // Bank $80, where the memory map mirrors the first 8 KiB of work RAM, for a read
                // that starts at $F70000; a read that runs past work RAM ends there.
                if (first == kEnd && address - kEnd < 0x2000) {
                    offset = address - kEnd;
                    return Reach::Ram;
                }
                return first < kEnd && first >= kFirst ? Reach::End : Reach::Fails;
            case Device::RetroArchRam:
                // RetroArch's system RAM gives zeros past its end.
                return first < kEnd && first >= kFirst ? Reach::Zero : Reach::Fails;
            case Device::Nwa:
            case Device::FxPak:
                return Reach::Other;
        }
        return Reach::Fails;
    }

    // A byte of whatever lies elsewhere: the ROM, an emulator's memory past work RAM, the
    // cartridge's other memories.
    static char Elsewhere(std::uint32_t address) { return char(0xC5 ^ (address & 0xFF)); }

    void request(QWebSocket* socket, Connection& connection, const QString& text) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        const QJsonObject object = document.object();
        Request request;
        request.opcode = object.value(QStringLiteral("Opcode")).toString();
        request.space = object.value(QStringLiteral("Space")).toString();
        for (const QJsonValue& value : object.value(QStringLiteral("Operands")).toArray())
            request.operands << value.toString();
        locked([&] { requests_ << request; });
        static const QStringList known = Strings({"DeviceList", "Attach", "Name", "AppVersion",
                                                  "Info", "GetAddress", "PutAddress", "Close"});
        if (!document.isObject() || !known.contains(request.opcode))
            Misuse(QStringLiteral("a request of another form: ") + text.left(120));
        if (!connection.put.empty()) {
            Misuse(QStringLiteral("a request while a PutAddress waits for its bytes: ") +
                   request.opcode);
            connection.put.clear();
        }
        const bool sni = server_ == Server::Sni;
        // QUsb2Snes ignores a request in a space it does not know; SNI drops the connection at
        // a GetAddress or PutAddress in one.
        const bool knownSpace =
            request.space.isEmpty() || request.space == u"SNES" || request.space == u"CMD";
        if (!knownSpace && !sni && document.isObject()) {
            Misuse(QStringLiteral("a request in the space ") + request.space);
            return;
        }
        if (!document.isObject()) {
            // QUsb2Snes finds no opcode in it and ignores it; SNI cannot decode it.
            if (sni) fail(socket, QStringLiteral("could not decode json request"));
            return;
        }
        const QString& op = request.opcode;
        if (!known.contains(op)) return;  // no answer at all
        if (request.space != u"SNES" && (op == u"GetAddress" || op == u"PutAddress")) {
            Misuse(op + QStringLiteral(" in the space ") + request.space);
            if (!knownSpace) {
                fail(socket, QStringLiteral("unrecognized space"));
                return;
            }
        }
        if (op == u"DeviceList") {
            QStringList names;
            locked([&] {
                if (emptyLists_ > 0)
                    --emptyLists_;
                else {
                    names = devices_;
                    lost_ = false;
                }
            });
            reply(socket, names);
            return;
        }
        if (op == u"AppVersion") {
            QString version;
            locked([&] { version = appVersion_; });
            reply(socket, {version});
            return;
        }
        if (op == u"Name") {
            if (request.operands.size() != 1)
                fail(socket, QStringLiteral("Name command take one argument"));
            return;
        }
        if (op == u"Close") {
            socket->close();
            return;
        }
        if (op == u"Attach") {
            bool found = false;
            locked([&] { found = !lost_ && devices_.contains(request.operands.value(0)); });
            if (request.operands.size() != 1)
                fail(socket, QStringLiteral("Attach command take one argument"));
            else if (!found)
                fail(socket, QStringLiteral("Trying to Attach to an unknow device"));
            else
                connection.attached = true;
            return;
        }
        if (!connection.attached) {
            fail(socket, QStringLiteral("Invalid command while unattached"));
            return;
        }
        if (op == u"Info") {
            QStringList info;
            locked([&] { info = info_; });
            reply(socket, info);
            return;
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;
        if (!ranges(op, request.operands, asked)) {
            fail(socket, op + QStringLiteral(" commands take at least 2 arguments"));
            return;
        }
        for (const auto& [address, size] : asked) {
            if (size == 0 && !sni) {
                fail(socket,
                     op + (op == u"GetAddress" ? QStringLiteral(" - trying to read 0 byte")
                                               : QStringLiteral(" - trying to write 0 byte")));
                return;
            }
            if (size > 255 && asked.size() > 1 && !sni) {
                fail(socket, op + QStringLiteral(" - VGet with a size > 255"));
                return;
            }
        }
        if (op == u"PutAddress") {
            connection.put = asked;
            connection.putSize = 0;
            for (const auto& range : asked) connection.putSize += range.second;
            connection.putData.clear();
            return;
        }
        read(socket, asked);
    }

    void read(QWebSocket* socket,
              const std::vector<std::pair<std::uint32_t, std::uint32_t>>& asked) {
        Fault fault = Fault::None;
        int late = 0;
        QList<QByteArray> messages;
        bool failed = false;
        {
            const std::lock_guard lock(mutex_);
            if (!faults_.empty()) {
                fault = faults_.front();
                faults_.pop_front();
            }
            late = lateMs_;
            const std::vector<std::uint8_t>& memory = device_ == Device::FxPak ? copy_ : console_;
            // QUsb2Snes sends each range to RetroArch as a command of its own, with a reply of
            // its own; a reply longer than a datagram (three characters a byte: 32 KiB fails,
            // 4 KiB not) never comes back from RetroArch.
            const bool each = server_ == Server::QUsb2Snes &&
                              (device_ == Device::RetroArchMap || device_ == Device::RetroArchRam);
            QByteArray all;
            for (const auto& [first, size] : asked) {
                if (each && std::uint64_t(size) * 3 > 65000) failed = true;
                QByteArray bytes;
                for (std::uint32_t i = 0; i < size && !failed; ++i) {
                    std::uint32_t offset = 0;
                    const Reach where = reach(first + i, first, offset);
                    if (where == Reach::Ram)
                        bytes += char(memory[offset]);
                    else if (where == Reach::Other)
                        bytes += server_ == Server::Sni && device_ != Device::FxPak
                                     ? '\0'
                                     : Elsewhere(first + i);
                    else if (where == Reach::Fails)
                        failed = true;
                    else if (where == Reach::Zero)
                        bytes += '\0';
                    else
                        break;
                }
                if (each)
                    messages << bytes;
                else
                    all += bytes;
            }
            if (!each) messages << all;
        }
        if (failed || fault == Fault::Close) {
            deviceFails(socket);
            return;
        }
        switch (fault) {
            case Fault::Missing:
                return;
            case Fault::Short:
                messages.last().chop(1);
                break;
            case Fault::Long:
                messages.last() += '\x5A';
                break;
            case Fault::Zeros:
                for (QByteArray& message : messages) message.fill('\0');
                break;
            case Fault::Pieces: {
                QList<QByteArray> pieces;
                for (const QByteArray& message : messages)
                    for (char byte : message) pieces << QByteArray(1, byte);
                messages = pieces;
                break;
            }
            default:
                break;
        }
        const auto send = [socket, messages] {
            for (const QByteArray& message : messages)
                if (!message.isEmpty()) socket->sendBinaryMessage(message);
        };
        if (fault == Fault::Late)
            QTimer::singleShot(late, socket, send);
        else
            send();
    }

    void binary(QWebSocket* socket, Connection& connection, const QByteArray& bytes) {
        Request request;
        request.data = bytes;
        locked([&] { requests_ << request; });
        if (connection.put.empty()) {
            Misuse(QStringLiteral("a binary message without a PutAddress"));
            return;
        }
        connection.putData += bytes;
        if (connection.putData.size() > connection.putSize) {
            Misuse(QStringLiteral("more bytes than the PutAddress asked for"));
            connection.put.clear();
            fail(socket, QStringLiteral("Sending too much binary data"));
            return;
        }
        if (connection.putData.size() < connection.putSize) return;
        const auto put = std::exchange(connection.put, {});
        qsizetype at = 0;
        const std::lock_guard lock(mutex_);
        for (const auto& [first, size] : put) {
            const QByteArray part = connection.putData.mid(at, size);
            at += size;
            for (const Write& earlier : writes_) {
                if (earlier.address == first && earlier.bytes == part) {
                    Misuse(QStringLiteral("a write sent twice: %1 %2")
                               .arg(first, 0, 16)
                               .arg(QString::fromLatin1(part.toHex())));
                    break;
                }
            }
            writes_.push_back({first, part});
            for (std::uint32_t i = 0; i < size; ++i) {
                std::uint32_t offset = 0;
                if (reach(first + i, first, offset) != Reach::Ram) continue;
                const auto byte = std::uint8_t(part[i]);
                // An FXPak's cartridge takes the write into its copy; only SNI reaches the
                // console's memory, whose stores the copy then follows.
                if (device_ != Device::FxPak || server_ == Server::Sni) console_[offset] = byte;
                if (device_ == Device::FxPak) copy_[offset] = byte;
            }
        }
    }

    const Server server_;
    const Device device_;
    QThread thread_;
    QObject worker_;
    QWebSocketServer* listener_ = nullptr;
    std::map<QWebSocket*, Connection> connections_;  // the server thread's alone
    quint16 port_ = 0;

    std::vector<std::uint8_t> console_;
    std::vector<std::uint8_t> copy_;
    QStringList info_;
    QStringList devices_;
    QString appVersion_;
    int emptyLists_ = 1;
    bool lost_ = false;
    int lateMs_ = 0;
    std::deque<Fault> faults_;
    QStringList closes_;
};

}  // namespace testing
