// SPDX-License-Identifier: GPL-3.0-or-later
// The running game's log: every reason its steps find and the user is not shown (a retroarch.cfg
// that cannot be read, a reply that is set aside) goes to the category duskvale.live, off unless
// QT_LOGGING_RULES turns it on.
#pragma once

#include <QLoggingCategory>

namespace duskvale {

Q_DECLARE_LOGGING_CATEGORY(lcLive)

}  // namespace duskvale
