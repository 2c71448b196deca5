// SPDX-License-Identifier: GPL-3.0-or-later
// The game running in RetroArch as a place of the values, made by the running game's module,
// which is loaded at the first call and then kept for the rest of the run.
#pragma once

#include "state/files/fileaccess.h"
#include "state/valuesource.h"

#include <QString>

#include <memory>
#include <optional>

namespace duskvale {

// The running game at the port given, or at the one in the player's retroarch.cfg; nullptr with
// the reason when the module cannot be loaded.
std::unique_ptr<ValueSource> RunningGame(FileAccess& files, std::optional<quint16> port,
                                         QString& problem);

}  // namespace duskvale
