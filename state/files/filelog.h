// SPDX-License-Identifier: GPL-3.0-or-later
// The file steps' log: every reason a step finds and the user is not shown (a leftover that stays,
// a backup store that cannot be read, a clean-up that fails after the failure that is told) goes
// to the category duskvale.files, off unless QT_LOGGING_RULES turns it on.
#pragma once

#include <QLoggingCategory>

namespace duskvale {

Q_DECLARE_LOGGING_CATEGORY(lcFiles)

}  // namespace duskvale
