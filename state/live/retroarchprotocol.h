// SPDX-License-Identifier: GPL-3.0-or-later
// RetroArchProtocol is the running game reached through RetroArch's network commands. A look asks
// RetroArch what it plays and reads the ranges through the core's memory map, or through the
// system RAM where the core has no map, in one datagram; a write sends the patches in one
// datagram behind a GET_STATUS of their own and with the read-back behind them. The port comes
// from the player's retroarch.cfg.
#pragma once

#include "state/files/fileaccess.h"
#include "liveprotocol.h"
#include "retroarchclient.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

namespace duskvale {

// Where RetroArch takes its commands, as the player's configuration says.
struct CommandPort {
    quint16 port = RetroArchClient::kDefaultPort;
    QString config;         // the retroarch.cfg it was read from; empty when none was found
    bool disabled = false;  // that file turns the network commands off
    QString unusable;       // that file's network_cmd_port when it is no port, e.g. "abc"
    bool asked = false;     // the player named the port (--retroarch=PORT): no file was read
};

// The usual places of retroarch.cfg, the first that can be read counting, as for RetroArch:
// $XDG_CONFIG_HOME (or ~/.config), ~/.retroarch.cfg, and Flatpak's; on Windows beside
// retroarch.exe in its usual folders, then %APPDATA%\RetroArch.
QStringList RetroArchConfigs();
CommandPort FindCommandPort(FileAccess& files, const QStringList& configs = RetroArchConfigs());
// The port the player named, which no retroarch.cfg overrides.
CommandPort AskedCommandPort(quint16 port);

// Whether GET_STATUS's system names the Super Nintendo: super_nes, or the library name of a
// known Super Nintendo core, which RetroArch gives where it has no .info file for the core.
bool IsSnesSystem(const QString& system);

class RetroArchProtocol final : public LiveProtocol {
    Q_DECLARE_TR_FUNCTIONS(RetroArchProtocol)

public:
    explicit RetroArchProtocol(const CommandPort& port, RetroArchClient::Timing timing = {});

    LiveWay way() const override;
    quint16 port() const override { return port_.port; }
    Transport transport() const override { return Transport::Udp; }
    QString describe() const override;
    // The running game's usual way, which the title tells as "live" alone.
    QString via() const override { return {}; }
    Result<Look> look(std::span<const WramRange> ranges) override;
    Result<Look> write(std::span<const WramPatch> patches,
                       std::span<const WramRange> readBack) override;
    void cancel() override { client_.cancel(); }

    // Which of RetroArch's two ways to the memory the core takes: "memory map" or "system RAM".
    QString access() const;
    const RetroArchClient& client() const { return client_; }

private:
    enum class Access { Unknown, MemoryMap, SystemRam, None };
    // What GET_STATUS says RetroArch plays, or the problem unless it is a Super Nintendo game.
    Result<Running> status(const RetroArchReply& reply) const;
    // The client's failure, with the configuration that turns the commands off named.
    Problem unreachable(Problem why) const;
    // One look by the way given, asking the version too where asked. A read refused by that way
    // gives a look without bytes and its account in refusal.
    Result<Look> lookBy(Access access, std::span<const WramRange> ranges, bool asksVersion,
                        bool longer, QString& refusal);
    // GET_STATUS behind a read of a count that no exchange of late has had, by the way given,
    // so that the status is taken only after that read's reply (RetroArch answers a datagram's
    // commands in order). Gives the place of GET_STATUS.
    std::size_t askStatus(std::vector<RetroArchCommand>& commands, Access access);
    // The reads of the ranges by the way given; each reads one byte more every other exchange
    // where work RAM goes on, so that a late copy of the last exchange's reply never passes for
    // this one's.
    void addReads(std::vector<RetroArchCommand>& commands, Access access,
                  std::span<const WramRange> ranges, bool longer) const;
    // The ranges' bytes from the replies of addReads' commands, from the one at first.
    static std::vector<QByteArray> bytesOf(const std::vector<RetroArchReply>& replies,
                                           std::size_t first, std::span<const WramRange> ranges);

    CommandPort port_;
    RetroArchClient client_;
    Access access_ = Access::Unknown;
    QString version_;
    unsigned reads_ = 0;
    unsigned marks_ = 0;  // the marks' reads so far
};

}  // namespace duskvale
