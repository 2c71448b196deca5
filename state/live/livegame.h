// SPDX-License-Identifier: GPL-3.0-or-later
// LiveGame is a running game as a place where the eight values live, over one protocol of the
// seam. A read looks at what runs and reads the eight bytes; a write first makes sure the same
// game still runs and may be written, then sends the edited bytes alone, once, with the eight
// read back behind them. Every address stays inside the game's work RAM, and a reply that is
// not exactly what was asked for writes nothing. What went wrong is given as a Problem of the
// running game's kinds, with the port as its number and the protocol's words for the server.
#pragma once

#include "livefailure.h"
#include "liveprotocol.h"
#include "state/valuesource.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <optional>

namespace duskvale {

class LiveGame final : public ValueSource {
    Q_DECLARE_TR_FUNCTIONS(LiveGame)

public:
    explicit LiveGame(std::unique_ptr<LiveProtocol> protocol);

    // The game as the server names it, e.g. "Duskvale (USA)"; empty before the first read and
    // where the server names none, which the messages call "the running game".
    QString name() const override { return game_; }
    bool live() const override { return true; }
    QString via() const override { return protocol_->via(); }
    Result<Values> read() override;
    Outcome write(const Bytes& bytes, const Fields& edited, const Answers& answers) override;
    bool choose(const QString& device) override { return protocol_->choose(device); }

    LiveProtocol& protocol() { return *protocol_; }
    const LiveProtocol& protocol() const { return *protocol_; }

private:
    // The problem with the port and the server's words the messages need.
    Problem told(Problem problem) const;
    // No socket of another account is bound at the server's port, where it could take what the
    // editor sends and answer in the server's place; else the problem.
    Result<Done> portFree() const;
    Values valuesOf(const Look& look) const;
    // The values a write read back behind it, for the read that follows, where they are whole.
    void keepReadBack(const Look& look);

    std::unique_ptr<LiveProtocol> protocol_;
    QString game_;
    Running running_;  // what ran when the values shown were read
    // What the last write read back behind its writes, for the read that follows it.
    std::optional<Values> readBack_;
};

}  // namespace duskvale
