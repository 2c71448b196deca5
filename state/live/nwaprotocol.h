// SPDX-License-Identifier: GPL-3.0-or-later
// NwaProtocol is the running game reached through emulator network access (NWA): one TCP
// connection to 127.0.0.1, each request a line, each reply text (key:value lines) or binary
// (a zero byte, a 4-byte big-endian size, the bytes). A look asks EMULATION_STATUS and GAME_INFO,
// then reads the ranges of WRAM in one CORE_READ; a write sends each patch once with
// bCORE_WRITE, then asks what runs and reads the ranges back.
#pragma once

#include "requestprotocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QTcpSocket>

#include <optional>

namespace duskvale {

// The requests of memory as they are sent: "CORE_READ WRAM;$7c;1;$13f2;1\n" for the ranges,
// "bCORE_WRITE WRAM;$7c;1\n" followed by the bytes' frame. Empty for a range outside work RAM
// or without a byte: such a request is never sent.
QByteArray NwaRead(std::span<const WramRange> ranges);
QByteArray NwaWrite(const WramPatch& patch);

// How long the exchanges wait.
struct NwaTiming {
    int replyMs = 1000;  // how long one reply may take
};

class NwaProtocol final : public RequestProtocol {
    Q_DECLARE_TR_FUNCTIONS(NwaProtocol)

public:
    static constexpr quint16 kDefaultPort = 48879;
    using Timing = NwaTiming;
    explicit NwaProtocol(quint16 port = kDefaultPort, Timing timing = {});

    LiveWay way() const override;
    QString describe() const override;
    QString via() const override;

    // The requests sent so far, each as its line.
    const QList<QByteArray>& sent() const { return sent_; }

private:
    // A reply: text as its keys and values in order, or binary bytes; error holds "error" and
    // "reason" of a refusal.
    struct Reply {
        bool binary = false;
        QList<std::pair<QString, QString>> text;
        QByteArray bytes;
        QString value(const QString& key) const;
    };
    Result<Done> connected();
    // Sends the request and waits for its one reply, which must come whole in time; else the
    // connection is closed, since what comes after could belong to this request.
    Result<Reply> ask(const QByteArray& request);
    Result<Done> waitFor(qint64 bytes, const QDeadlineTimer& deadline);
    // The reply in the buffer, binary or text, once it came whole by the deadline.
    Result<Reply> takeBinary(const QDeadlineTimer& deadline);
    Result<Reply> takeText(const QDeadlineTimer& deadline);
    // Closes the connection after a request that got no reply of its own.
    Problem lost(Problem why);
    Result<Done> writable() override { return connected(); }
    // What EMULATION_STATUS and GAME_INFO say runs, or why not.
    Result<Running> running() override;
    // The ranges of WRAM in one CORE_READ.
    Result<std::vector<QByteArray>> reads(std::span<const WramRange> ranges) override;
    // bCORE_WRITE: any reply but an empty text one is the emulator's refusal.
    Result<QString> put(const WramPatch& patch) override;
    QString address() const override;

    Timing timing_;
    QTcpSocket socket_;
    QByteArray buffer_;
    QString emulator_;
    QList<QByteArray> sent_;
};

}  // namespace duskvale
