// SPDX-License-Identifier: GPL-3.0-or-later
#include "livelog.h"

namespace duskvale {

// Debug messages only: none is written unless the rules ask for them.
Q_LOGGING_CATEGORY(lcLive, "duskvale.live", QtInfoMsg)

}  // namespace duskvale
