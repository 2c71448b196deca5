// SPDX-License-Identifier: GPL-3.0-or-later
// What the system's own FileAccess shares between its units for each platform
// (nativefiles_unix.cpp, nativefiles_win.cpp): the names of the files made beside a state, and
// the order of the steps both take, each platform giving only its own calls: a new file's
// fresh name tried until one is free, a file opened for writing kept only when regular, and a
// read or a write done piece by piece.
#pragma once

#include "state/files/fileaccess.h"

#include <QString>

#include <functional>
#include <memory>

namespace duskvale {

// A fresh name beside path for a file that is to replace it, in the folder of path: its name
// keeps its start and end and loses its middle where the whole would pass the file system's
// limit on a name (255 bytes, on Windows 255 UTF-16 units); LeftoverPattern matches it.
QString BesideName(const QString& path);

// A new file beside path under a fresh name: make opens one name as the platform makes a new
// file, failing with Exists when the name is taken, which gives that name up for another, a
// hundred times at most.
FileResult<FileAccess::NewFile> MakeBeside(const QString& path,
                                           const std::function<OpenedFile(const QString&)>& make);

// Moves size bytes piece by piece: piece(done) moves the next piece, done bytes on, and gives
// its length, 0 at the end of the file, or the failure. The bytes moved, fewer than size only
// at the end of the file.
template <class Piece>
FileResult<qint64> InPieces(qint64 size, Piece piece) {
    qint64 done = 0;
    while (done < size) {
        const FileResult<qint64> moved = piece(done);
        if (!moved) return moved;
        if (*moved == 0) break;
        done += *moved;
    }
    return done;
}

// A file just opened: for writing, only a regular file.
OpenedFile RegularForWriting(std::unique_ptr<OpenFile> file, FileAccess::Mode mode);

}  // namespace duskvale
