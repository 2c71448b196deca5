// SPDX-License-Identifier: GPL-3.0-or-later
// The WebSocket's messages are gathered as they come, on the thread that made the protocol, by a
// local event loop that runs while a request waits; a reply is awaited for a bounded time, and a
// request without one (Attach, Name, PutAddress) goes on at once. An error closes the server's
// end, and a reply not in time the editor's: the next look connects again. A read's binary messages must add up to exactly the bytes
// asked for in time, and eight zeros, which SNI gives for a read that failed, read nothing.
#include "usb2snesprotocol.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QTimer>

#include <algorithm>

namespace duskvale {

namespace {

constexpr int kSliceMs = 20;
constexpr qsizetype kLongestReply = 1 << 16;
constexpr qsizetype kLongestName = 120;

QString Hex(std::uint32_t value) { return QString::number(value, 16).toUpper(); }

// An FXPak's game is the ROM's path on its card; its menu is a ROM of its own there.
bool IsMenu(const QString& path) {
    const QString name = path.section(u'/', -1).toLower();
    return path.startsWith(u"/sd2snes/", Qt::CaseInsensitive) &&
           (name == u"menu.bin" || name == u"m3nu.bin");
}

// Info's kind of device: QUsb2Snes names an FXPak "SD2SNES", SNI "FXPak Pro".
bool IsFxPak(const QString& kind) {
    return kind == u"SD2SNES" || kind.startsWith(u"FXPak", Qt::CaseInsensitive);
}

// A ROM's path shown as its name, "Duskvale (USA)".
QString GameName(const QString& path) {
    QString name = path.section(u'/', -1).section(u'\\', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) name.truncate(dot);
    return name.left(kLongestName);
}

}  // namespace

QStringList Usb2SnesOperands(std::span<const WramRange> ranges) {
    QStringList operands;
    for (const WramRange& range : ranges) {
        if (!InWram(range.offset, range.count)) return {};
        operands << Hex(kUsb2SnesWram + range.offset) << Hex(std::uint32_t(range.count));
    }
    return operands;
}

Usb2SnesProtocol::Usb2SnesProtocol(quint16 port, Timing timing)
    : RequestProtocol(port), timing_(timing) {
    socket_.setProxy(QNetworkProxy::NoProxy);
    // Longer messages are no reply of the server's: the socket closes at their first frame's
    // header, before it would hold them in memory.
    socket_.setMaxAllowedIncomingFrameSize(kLongestReply);
    socket_.setMaxAllowedIncomingMessageSize(kLongestReply);
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, &socket_,
                     [this](const QString& text) {
                         if (texts_.size() < 16) texts_ << text.left(kLongestReply);
                     });
    QObject::connect(&socket_, &QWebSocket::binaryMessageReceived, &socket_,
                     [this](const QByteArray& bytes) {
                         if (binary_.size() <= kLongestReply) binary_ += bytes;
                     });
}

LiveWay Usb2SnesProtocol::way() const {
    return {tr("The usb2snes server"),
            tr("Start QUsb2Snes or SNI, with the FXPak Pro connected or the emulator running "
               "the game.")};
}

QString Usb2SnesProtocol::describe() const {
    if (kind_.isEmpty()) return tr("%1 at port %2").arg(via(), QString::number(port_));
    return tr("%1 through %2 at port %3").arg(machine(), server_, QString::number(port_));
}

QString Usb2SnesProtocol::via() const {
    if (kind_.isEmpty()) return tr("a usb2snes server");
    // SNI reaches an FXPak's console itself: the cartridge is the way.
    if (IsFxPak(kind_) && server_ == u"SNI") return machine();
    return tr("%1 through %2").arg(machine(), server_);
}

QString Usb2SnesProtocol::machine() const {
    if (IsFxPak(kind_)) return QStringLiteral("FXPak Pro");
    if (kind_.compare(u"retroarch", Qt::CaseInsensitive) == 0) return QStringLiteral("RetroArch");
    // QUsb2Snes's word for an emulator it reaches by NWA; the device's name starts with the
    // emulator's, "Snes9x - Happy Duck".
    if (kind_ == u"NWAccess") return device_.section(QStringLiteral(" - "), 0, 0).left(40);
    return kind_;
}

QString Usb2SnesProtocol::address() const {
    return QStringLiteral("ws://127.0.0.1:%1").arg(port_);
}

QString Usb2SnesProtocol::closed() const {
    return QStringLiteral("The server closed the connection: %1 %2")
        .arg(int(socket_.closeCode()))
        .arg(socket_.closeReason().left(200));
}

Result<Done> Usb2SnesProtocol::waitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(timing_.replyMs);
    while (!done()) {
        if (cancelled_ || deadline.hasExpired() ||
            (socket_.state() != QAbstractSocket::ConnectedState &&
             socket_.state() != QAbstractSocket::ConnectingState &&
             socket_.state() != QAbstractSocket::HostLookupState)) {
            return unreachable(socket_.state() == QAbstractSocket::UnconnectedState
                                   ? closed()
                                   : QStringLiteral("No reply came in %1 ms.").arg(timing_.replyMs));
        }
        QEventLoop loop;
        QTimer::singleShot(kSliceMs, &loop, &QEventLoop::quit);
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, &loop, &QEventLoop::quit);
        QObject::connect(&socket_, &QWebSocket::binaryMessageReceived, &loop, &QEventLoop::quit);
        QObject::connect(&socket_, &QWebSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&socket_, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return Done{};
}

Result<Done> Usb2SnesProtocol::send(const QString& opcode, const QStringList& operands) {
    QJsonObject request{{QStringLiteral("Opcode"), opcode},
                        {QStringLiteral("Space"), QStringLiteral("SNES")}};
    if (!operands.isEmpty())
        request.insert(QStringLiteral("Operands"), QJsonArray::fromStringList(operands));
    const QString text = QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
    // Nothing from before this request is its reply.
    texts_.clear();
    binary_.clear();
    sent_ << text;
    if (socket_.sendTextMessage(text) == text.toUtf8().size()) return Done{};
    return unreachable(socket_.state() == QAbstractSocket::ConnectedState
                           ? socket_.errorString()
                           : closed());
}

Problem Usb2SnesProtocol::lost(Problem why) {
    socket_.abort();
    device_.clear();
    return why;
}

Result<QJsonArray> Usb2SnesProtocol::results() {
    // The reply that comes later would pass for the next request's: the next look connects
    // again.
    if (Result<Done> came = waitFor([&] { return !texts_.isEmpty(); }); !came)
        return lost(came.problem());
    const QJsonDocument reply = QJsonDocument::fromJson(texts_.takeFirst().toUtf8());
    if (!reply.isObject()) return lost(unreachable(QStringLiteral("A reply that is no JSON object.")));
    const QJsonValue found = reply.object().value(QStringLiteral("Results"));
    return found.isArray() ? found.toArray() : QJsonArray();
}

Result<QJsonArray> Usb2SnesProtocol::ask(const QString& opcode, const QStringList& operands) {
    if (Result<Done> sent = send(opcode, operands); !sent) return sent.problem();
    return results();
}

Result<QByteArray> Usb2SnesProtocol::bytes(qint64 count) {
    if (Result<Done> came = waitFor([&] { return binary_.size() >= count; }); !came)
        return came.problem();
    if (binary_.size() != count)
        return unreachable(
            QStringLiteral("%1 bytes came for %2 asked.").arg(binary_.size()).arg(count));
    return std::exchange(binary_, {});
}

Result<Done> Usb2SnesProtocol::connected() {
    if (cancelled_) return unreachable(QStringLiteral("The exchange was called off."));
    if (socket_.state() == QAbstractSocket::ConnectedState && !device_.isEmpty()) return Done{};
    socket_.abort();
    device_.clear();
    socket_.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port_)));
    const Result<Done> open =
        waitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; });
    if (!open) {
        const Problem why = socket_.state() != QAbstractSocket::ConnectedState
                                ? unreachable(socket_.errorString())
                                : open.problem();
        socket_.abort();
        return why;
    }
    return Done{};
}

Result<QStringList> Usb2SnesProtocol::deviceList() {
    // The list is often empty at first, while the server looks for its devices.
    QStringList devices;
    for (int ask = 0; ask < 2 && devices.isEmpty(); ++ask) {
        if (ask > 0) {
            QDeadlineTimer pause(timing_.deviceListMs);
            // The pause ends early only when the server closes, which the next request finds.
            if (Result<Done> paused = waitFor([&] { return pause.hasExpired(); }); !paused)
                Dropped(paused.problem(), "the device list is asked again");
        }
        const Result<QJsonArray> list = this->ask(QStringLiteral("DeviceList"));
        if (!list) return list.problem();
        for (const QJsonValue& name : *list)
            if (name.isString()) devices << name.toString().left(kLongestName);
    }
    return devices;
}

Result<QString> Usb2SnesProtocol::attach() {
    const Result<QStringList> devices = deviceList();
    if (!devices) return devices.problem();
    if (devices->isEmpty()) return Problem(Kind::NoDevice, QStringLiteral("DeviceList: []"));
    QString device = devices->first();
    if (devices->size() > 1) {
        if (!devices->contains(chosen_))
            return Problem(Kind::ManyDevices,
                           QStringLiteral("DeviceList: %1").arg(devices->join(u", ")),
                           devices->join(u'\n'));
        device = chosen_;
    }
    // Name and Attach get no reply.
    for (const auto& [opcode, operand] :
         {std::pair{QStringLiteral("Name"), QStringLiteral("Duskvale Save State Editor")},
          std::pair{QStringLiteral("Attach"), device}})
        if (Result<Done> sent = send(opcode, {operand}); !sent) return sent.problem();
    const Result<QJsonArray> version = ask(QStringLiteral("AppVersion"));
    if (!version) return version.problem();
    const QString app = version->at(0).toString().left(60);
    server_ = app.contains(u"QUsb2Snes", Qt::CaseInsensitive) ? QStringLiteral("QUsb2Snes")
              : app.contains(u"SNI")                           ? QStringLiteral("SNI")
                                                               : app;
    return device;
}

Result<Running> Usb2SnesProtocol::running() {
    if (Result<Done> open = connected(); !open) return open.problem();
    if (device_.isEmpty()) {
        const Result<QString> attached = attach();
        if (!attached) return attached.problem();
        device_ = *attached;
    }
    const Result<QJsonArray> info = ask(QStringLiteral("Info"));
    if (!info) return info.problem();
    QStringList said;
    for (const QJsonValue& value : *info) said << value.toString().left(kLongestName);
    Running running;
    running.status = QStringLiteral("%1 (%2), Info: [%3]").arg(device_, server_, said.join(u", "));
    kind_ = said.value(1);
    const QString game = said.value(2);
    if (IsFxPak(kind_) && (game.isEmpty() || IsMenu(game)))
        return Problem(Kind::NoGameRunning, running.status, machine());
    running.identity = device_ + u'\n' + said.mid(1, 2).join(u'\n');
    running.game = GameName(game);
    running.mark = game.left(kLongestName);
    if (IsFxPak(kind_) && server_ != u"SNI")
        running.noWrites = QStringLiteral("%1: %2 writes only the cartridge's copy of work RAM")
                               .arg(running.status, server_);
    return running;
}

Result<std::vector<QByteArray>> Usb2SnesProtocol::reads(std::span<const WramRange> ranges) {
    if (ranges.empty()) return std::vector<QByteArray>();
    const QStringList operands = Usb2SnesOperands(ranges);
    if (operands.isEmpty()) return Problem(Kind::UnknownStatus);
    if (Result<Done> sent = send(QStringLiteral("GetAddress"), operands); !sent)
        return sent.problem();
    const Result<QByteArray> got = bytes(Total(ranges));
    if (!got) return lost(got.problem());
    if (OnlyZeros(*got))
        return Failed(Kind::UnknownStatus, QStringLiteral("GetAddress"),
                      QStringLiteral("only zeros, as for a read that failed"));
    return Split(*got, ranges);
}

bool Usb2SnesProtocol::choose(const QString& device) {
    chosen_ = device;
    return true;
}

Result<QString> Usb2SnesProtocol::put(const WramPatch& patch) {
    if (Result<Done> sent = send(QStringLiteral("PutAddress"),
                                 {Hex(kUsb2SnesWram + patch.offset),
                                  Hex(std::uint32_t(patch.bytes.size()))});
        !sent)
        return sent.problem();
    sent_ << QStringLiteral("binary %1").arg(patch.bytes.size());
    if (socket_.sendBinaryMessage(patch.bytes) != patch.bytes.size())
        return unreachable(socket_.state() == QAbstractSocket::ConnectedState ? socket_.errorString()
                                                                              : closed());
    return QString();
}

}  // namespace duskvale
