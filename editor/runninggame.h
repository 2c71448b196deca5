// SPDX-License-Identifier: GPL-3.0-or-later
// The running game as a place of the values, made by the running game's module, which is loaded
// at the first call and then kept for the rest of the run.
#pragma once

#include "state/files/fileaccess.h"
#include "state/valuesource.h"

#include <QString>

#include <memory>
#include <optional>

namespace duskvale {

// The ways to a running game, in the module's numbering.
enum class RunningWay { RetroArch = 0, Usb2Snes = 1, Nwa = 2 };

// The running game reached the way given, at the port given or the usual one (RetroArch's in
// the player's retroarch.cfg); nullptr with the reason when the module cannot be loaded.
std::unique_ptr<ValueSource> RunningGame(FileAccess& files, RunningWay way,
                                         std::optional<quint16> port, QString& problem);

}  // namespace duskvale
