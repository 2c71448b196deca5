// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelog.h"

namespace duskvale {

// Debug messages only: none is written unless the rules ask for them.
Q_LOGGING_CATEGORY(lcFiles, "duskvale.files", QtInfoMsg)

}  // namespace duskvale
