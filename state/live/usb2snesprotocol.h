// SPDX-License-Identifier: GPL-3.0-or-later
// Usb2SnesProtocol is the running game reached through a usb2snes server (QUsb2Snes, SNI): one
// WebSocket to 127.0.0.1, JSON requests in text messages, memory in binary ones. The first look
// names the editor, takes the server's one device (or the one the user picked among several) and
// asks which server it is; each look asks Info (who runs what) and reads the ranges from the
// server's copy of work RAM at $F50000; a write sends each patch once with PutAddress, then
// asks Info again and reads the ranges back. An FXPak Pro behind QUsb2Snes is followed but not
// written: there the server reaches only the cartridge's copy of the console's memory.
#pragma once

#include "requestprotocol.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QStringList>
#include <QWebSocket>

#include <optional>

namespace duskvale {

// The server's address of an offset into work RAM; the operands of a GetAddress of the ranges,
// "F5007C", "1", ...; empty when any range reaches outside work RAM or has no byte.
constexpr std::uint32_t kUsb2SnesWram = 0xF50000;
QStringList Usb2SnesOperands(std::span<const WramRange> ranges);

// How long the exchanges wait.
struct Usb2SnesTiming {
    int replyMs = 1000;  // how long one reply may take
    int deviceListMs = 1000;  // how long before an empty device list is asked again
};

class Usb2SnesProtocol final : public RequestProtocol {
    Q_DECLARE_TR_FUNCTIONS(Usb2SnesProtocol)

public:
    static constexpr quint16 kDefaultPort = 23074;
    using Timing = Usb2SnesTiming;
    explicit Usb2SnesProtocol(quint16 port = kDefaultPort, Timing timing = {});

    LiveWay way() const override;
    QString describe() const override;
    QString via() const override;
    bool choose(const QString& device) override;

    // The requests sent so far, each as its JSON text (a binary message as "binary N").
    const QStringList& sent() const { return sent_; }

private:
    Result<Done> connected();
    // What runs the game, as Info's kind names it: "RetroArch", "FXPak Pro", "Snes9x".
    QString machine() const;
    Result<Done> send(const QString& opcode, const QStringList& operands = {});
    // Waits for the text reply of the request just sent, in time and before the server closes
    // the connection; else closes the editor's end, since that reply would pass for the next's.
    Result<QJsonArray> results();
    // A request and its text reply.
    Result<QJsonArray> ask(const QString& opcode, const QStringList& operands = {});
    // Waits until the binary messages hold count bytes, no more, in time.
    Result<QByteArray> bytes(qint64 count);
    Result<Done> waitFor(const std::function<bool()>& done);
    // The server's close, with its code and reason.
    QString closed() const;
    // Closes the connection after a request that got no reply of its own: the next look
    // connects again.
    Problem lost(Problem why);
    // Connected, with a device attached.
    Result<Done> writable() override {
        if (Result<Done> open = connected(); !open) return open;
        if (device_.isEmpty()) return unreachable(QStringLiteral("No device is attached."));
        return Done{};
    }
    // DeviceList, asked again once when it is empty.
    Result<QStringList> deviceList();
    // Names the editor and attaches the server's one device, or the one picked among several,
    // and asks which server it is: the device.
    Result<QString> attach();
    // Info, once the server's one device (or the one picked) is attached.
    Result<Running> running() override;
    // One GetAddress of the ranges from the server's copy of work RAM.
    Result<std::vector<QByteArray>> reads(std::span<const WramRange> ranges) override;
    // PutAddress and the patch's bytes, which the server answers not at all.
    Result<QString> put(const WramPatch& patch) override;
    QString address() const override;

    Timing timing_;
    QWebSocket socket_;
    QList<QString> texts_;
    QByteArray binary_;
    QString device_;
    QString chosen_;  // the device the user picked among several
    QString server_;  // "QUsb2Snes", "SNI", or what AppVersion said
    QString kind_;    // Info's kind: "SD2SNES", "RetroArch", ...
    QStringList sent_;
};

}  // namespace duskvale
