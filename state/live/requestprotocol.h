// SPDX-License-Identifier: GPL-3.0-or-later
// RequestProtocol is what a protocol of single requests to a server on 127.0.0.1 (a usb2snes
// server, emulator network access) shares: a look asks what runs, then reads the ranges; a write
// checks every patch against work RAM, puts each once in turn, then asks what runs and reads the
// ranges back behind them. Each unit over it gives only its own connection, its running, its
// reads and its put.
#pragma once

#include "livefailure.h"
#include "liveprotocol.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <span>
#include <vector>

namespace duskvale {

class RequestProtocol : public LiveProtocol {
public:
    quint16 port() const final { return port_; }
    Result<Look> look(std::span<const WramRange> ranges) final;
    Result<Look> write(std::span<const WramPatch> patches,
                       std::span<const WramRange> readBack) final;
    void cancel() final { cancelled_ = true; }

protected:
    explicit RequestProtocol(quint16 port) : port_(port) {}

    // The connection open as a write needs it, or why not.
    virtual Result<Done> writable() = 0;
    // What the server says runs, or why not.
    virtual Result<Running> running() = 0;
    // The ranges' bytes, exactly as many as asked for each, or why not.
    virtual Result<std::vector<QByteArray>> reads(std::span<const WramRange> ranges) = 0;
    // Sends one patch inside work RAM, once: the server's refusal, empty when it took it; a
    // problem when the patch may not have reached the server.
    virtual Result<QString> put(const WramPatch& patch) = 0;
    // Where the server is, for the account of a failure: "ws://127.0.0.1:23074".
    virtual QString address() const = 0;

    // The server does not answer, for the reason given.
    Problem unreachable(const QString& reason) const;
    // The bytes of all the ranges together, and one range's bytes each from them.
    static qint64 Total(std::span<const WramRange> ranges);
    static std::vector<QByteArray> Split(const QByteArray& bytes, std::span<const WramRange> ranges);
    // What a server may give for memory it could not read.
    static bool OnlyZeros(const QByteArray& bytes);

    const quint16 port_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace duskvale
