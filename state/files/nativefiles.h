// SPDX-License-Identifier: GPL-3.0-or-later
// What the system's own FileAccess shares between its units for each platform
// (nativefiles_unix.cpp, nativefiles_win.cpp): the names of the files made beside a state.
#pragma once

#include <QString>

namespace duskvale {

// A fresh name beside path for a file that is to replace it, in the folder of path: its name
// keeps its start and end and loses its middle where the whole would pass the file system's
// limit on a name (255 bytes, on Windows 255 UTF-16 units); LeftoverPattern matches it.
QString BesideName(const QString& path);

}  // namespace duskvale
