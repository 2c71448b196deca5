// SPDX-License-Identifier: GPL-3.0-or-later
// The credits the About command shows; the names and addresses come from the build settings.
#pragma once

#include <QString>

namespace duskvale {

QString AboutTitle();
QString AboutText();

}  // namespace duskvale
