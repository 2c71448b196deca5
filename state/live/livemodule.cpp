// SPDX-License-Identifier: GPL-3.0-or-later
// The running game's module: the one function the window looks up when the player opens the game
// running in RetroArch, which makes its LiveGame with the port found or given.
#include "livegame.h"

#include <QtGlobal>

// A port from 1 to 65535, or 0 for the one in the player's retroarch.cfg. The caller owns the
// game, and keeps the module loaded for as long as any game it made lives.
extern "C" Q_DECL_EXPORT duskvale::ValueSource* DuskvaleRunningGame(duskvale::FileAccess* files,
                                                                    int port) {
    duskvale::CommandPort where = duskvale::FindCommandPort(*files);
    if (port > 0 && port <= 65535) where = {quint16(port), {}, false, {}};
    return new duskvale::LiveGame(where);
}
