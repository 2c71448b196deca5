// SPDX-License-Identifier: GPL-3.0-or-later
// The seam under the running game: one protocol a unit (RetroArch's network commands, a usb2snes
// server, emulator network access), each asked the same two things by LiveGame: look (what
// runs, and the bytes of some ranges of the game's work RAM) and write (patches sent once, with
// ranges read back behind them). Ranges are offsets into the 128 KiB of work RAM ($7E0000 on the
// bus); each unit turns them into its own addresses and sends none that reaches outside. What
// went wrong comes back as a Problem of the running game's kinds.
#pragma once

#include "portholders.h"
#include "state/messages/problem.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace duskvale {

// The game's work RAM: 128 KiB, $7E0000 to $7FFFFF on the bus.
constexpr std::uint32_t kWramBus = 0x7E0000;
constexpr std::uint32_t kWramBytes = 0x20000;

// Whether count bytes from offset, at least one, lie wholly inside work RAM.
constexpr bool InWram(std::uint32_t offset, qint64 count) {
    return count >= 1 && offset < kWramBytes && qint64(offset) + count <= qint64(kWramBytes);
}

struct WramRange {
    std::uint32_t offset = 0;
    int count = 0;
};

struct WramPatch {
    std::uint32_t offset = 0;
    QByteArray bytes;
};

// What the server says runs.
struct Running {
    QString game;      // its name as the server gives it; empty when the server names none
    QString identity;  // all that tells the game apart; compared before each write
    QString mark;      // the part of the identity that tells it apart from a game of the same name
    QString status;    // the server's own words, for the details
    // Why the editor must not write into it, though it may show and follow the values: the
    // account of a RefusesWrites problem; empty when it may.
    QString noWrites;
};

struct Look {
    Running running;
    std::vector<QByteArray> bytes;  // one for each range asked, of exactly its count
    // A write the server said no to, with its reason.
    bool refused = false;
    QString refusal;
};

// The words the messages use for a way to the game, as data of the unit rather than branches;
// empty for RetroArch's, which the messages know.
struct LiveWay {
    QString server;  // who does not answer, e.g. "The usb2snes server"
    QString turnOn;  // what the player does to make it answer
};

// The problem of a write whose patches may have gone out: PartlyWritten, with why as its part.
inline Problem PartlyWritten(Problem why) {
    why.parts = {why.kind};
    why.kind = Kind::PartlyWritten;
    return why;
}

class LiveProtocol {
public:
    virtual ~LiveProtocol() = default;

    virtual LiveWay way() const = 0;
    virtual quint16 port() const = 0;
    // How the server takes the editor's commands at its port on 127.0.0.1: who else holds the
    // port there is looked at before the first exchange and before each write.
    virtual Transport transport() const { return Transport::Tcp; }
    // What holds the values, for the window's tooltip, e.g. "RetroArch 1.14.0 at port 55355, by
    // the core's memory map".
    virtual QString describe() const = 0;
    // How the game is reached, for the title: "RetroArch", "FXPak Pro", "RetroArch through
    // QUsb2Snes".
    virtual QString via() const = 0;

    // What runs and the bytes of the ranges, in one exchange where the protocol allows. A game
    // that is none the editor can edit (none, another system, an answer it does not know, no
    // memory shown) is a Problem.
    virtual Result<Look> look(std::span<const WramRange> ranges) = 0;
    // The patches, each sent once, then the ranges read behind them. The Look names what ran as
    // the writes went, where the protocol tells, else what runs after them; its bytes are empty
    // when the read-back gave nothing sure, and it tells a write the server said no to. A
    // problem is PartlyWritten (parts: why) when the patches may have gone out.
    virtual Result<Look> write(std::span<const WramPatch> patches,
                               std::span<const WramRange> readBack) = 0;
    // Called from another thread: the exchange under way ends soon as unanswered.
    virtual void cancel() {}
    // The device to take of a server that offers several; false where there are none.
    virtual bool choose(const QString& device) {
        (void)device;
        return false;
    }
};

}  // namespace duskvale
