// SPDX-License-Identifier: GPL-3.0-or-later
// The running game's module: the one function the window looks up when the player opens a
// running game, which makes the game over the protocol of the way asked for, at the port given
// or the usual one, to run in the background.
#include "livebackground.h"
#include "nwaprotocol.h"
#include "retroarchprotocol.h"
#include "usb2snesprotocol.h"

#include <QtGlobal>

// way: 0 RetroArch, 1 a usb2snes server, 2 emulator network access. A port from 1 to 65535, or
// 0 for the usual one (RetroArch's in the player's retroarch.cfg). The caller owns the game,
// and keeps the module loaded for as long as any game it made lives.
extern "C" Q_DECL_EXPORT duskvale::ValueSource* DuskvaleLiveGame(duskvale::FileAccess* files,
                                                                 int way, int port) {
    using namespace duskvale;
    const bool given = port > 0 && port <= 65535;
    BackgroundGame::Make make;
    if (way == 1) {
        const quint16 at = given ? quint16(port) : Usb2SnesProtocol::kDefaultPort;
        make = [at] { return std::make_unique<LiveGame>(std::make_unique<Usb2SnesProtocol>(at)); };
    } else if (way == 2) {
        const quint16 at = given ? quint16(port) : NwaProtocol::kDefaultPort;
        make = [at] { return std::make_unique<LiveGame>(std::make_unique<NwaProtocol>(at)); };
    } else {
        const CommandPort where = given ? AskedCommandPort(quint16(port)) : FindCommandPort(*files);
        make = [where] {
            return std::make_unique<LiveGame>(std::make_unique<RetroArchProtocol>(where));
        };
    }
    return new BackgroundGame(std::move(make));
}
