// SPDX-License-Identifier: GPL-3.0-or-later
// LiveGame is the game running in RetroArch as a place where the eight values live. A read asks
// RetroArch what it plays and reads the eight bytes through the core's memory map, or through the
// system RAM where the core has no map; a write first makes sure the same game still plays, then
// writes the edited bytes alone. The port comes from the player's retroarch.cfg. What went wrong
// is given as a Problem of the running game's kinds, with the port as its number.
#pragma once

#include "state/files/fileaccess.h"
#include "retroarchclient.h"
#include "state/valuesource.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace duskvale {

// Where RetroArch takes its commands, as the player's configuration says.
struct CommandPort {
    quint16 port = RetroArchClient::kDefaultPort;
    QString config;         // the retroarch.cfg it was read from; empty when none was found
    bool disabled = false;  // that file turns the network commands off
    QString unusable;       // that file's network_cmd_port when it is no port, e.g. "abc"
};

// The usual places of retroarch.cfg, the first that can be read counting, as for RetroArch:
// $XDG_CONFIG_HOME (or
// ~/.config), ~/.retroarch.cfg, and Flatpak's.
QStringList RetroArchConfigs();
CommandPort FindCommandPort(FileAccess& files, const QStringList& configs = RetroArchConfigs());

class LiveGame final : public ValueSource {
    Q_DECLARE_TR_FUNCTIONS(LiveGame)

public:
    explicit LiveGame(const CommandPort& port, RetroArchClient::Timing timing = {});

    // The game as RetroArch names it, e.g. "Duskvale (USA)"; empty before the first read.
    QString name() const override { return game_; }
    bool live() const override { return true; }
    Result<Values> read() override;
    Outcome write(const Bytes& bytes, const Fields& edited, const Answers& answers) override;

    quint16 port() const { return port_.port; }
    // Which of RetroArch's two ways to the memory the core takes: "memory map" or "system RAM".
    QString access() const;
    const RetroArchClient& client() const { return client_; }

private:
    enum class Access { Unknown, MemoryMap, SystemRam, None };
    // What GET_STATUS says RetroArch plays: the game's name, and all that tells it apart
    // (system, name and checksum).
    struct Playing {
        QString game;
        QString identity;
    };
    // The problem unless it is a Super Nintendo game.
    Result<Playing> status(const RetroArchReply& reply) const;
    Problem unreachable(RetroArchClient::Outcome outcome) const;
    Problem problem(Kind kind, const QString& account = {}, const QString& subject = {}) const;
    // The eight reads by the way given, of count bytes each.
    void addReads(std::vector<RetroArchCommand>& commands, Access access, int count);
    // The eight values from the replies of addReads' commands, from the one at first.
    Values valuesOf(const std::vector<RetroArchReply>& replies, std::size_t first) const;

    CommandPort port_;
    RetroArchClient client_;
    Access access_ = Access::Unknown;
    QString game_;
    QString identity_;  // the system, name and checksum of the game whose values were read
    QString version_;
    // Reads alternate between one and two bytes from one exchange to the next, so that a late copy
    // of the last exchange's reply never passes for this one's.
    unsigned reads_ = 0;
    // What the last write read back behind its writes, for the read that follows it.
    std::optional<Values> readBack_;
};

}  // namespace duskvale
