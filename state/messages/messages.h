// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where a Problem becomes what the user reads: a plain first sentence that names
// the file, what to do next, and the technical account as the details. Every sentence goes
// through Qt's translation under the context duskvale::Messages.
#pragma once

#include "state/fieldmap.h"
#include "problem.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <span>

namespace duskvale {

struct Message {
    Kind kind;
    QString title;    // the message box's title: "Load" or "Save"
    QString text;     // what the user reads first
    QString details;  // the technical account, shown on request; empty where there is none
};

// A file's name as the messages quote it, in the system's own separators.
QString Quoted(const QString& fileName);
// The running game's name as the window and the messages give it: the server's, or "the
// running game" where the server names none.
QString GameName(const QString& named);

// When a backup was kept, as the Backups menu and the questions of putting it back show it: the
// local date and time, with the zone as the system names it.
QString KeptText(const QDateTime& kept);

// What the user is told, or asked, of a problem with the named file, or with the running game
// of that name.
Message Tell(const Problem& problem, const QString& fileName);
// A load the window made by itself, after another program changed the file or while it follows
// the running game, that was refused.
Message TellChanged(const Problem& problem, const QString& fileName);
// The question which of a usb2snes server's devices runs the game, for a ManyDevices problem.
Message TellPickDevice(const Problem& problem, const QString& game);
// A save that was made, and what the user should still know of it.
Message TellSavedBut(const Problem& warning, const QString& fileName);
// What the user is told or asked when a backup of the named state is put back.
Message TellPutBack(const Problem& problem, const QString& fileName);
// The technical account of a problem, as its details give it.
QString Account(const Problem& problem);

// A value of a loaded state that the window cannot show as stored: a list's byte that is no
// entry's (unknown), or a number beyond the game's range, as the field shows it before its limit.
struct OddValue {
    Field field;
    int value;
    bool unknown;
};
// live: the values are the running game's, of which a Save writes only those the user changes.
Message TellValues(const QString& fileName, std::span<const OddValue> values, bool live = false);

// A value that a save wrote and the place no longer held when it was read back, as the field
// shows them.
struct HeldValue {
    Field field;
    int written;
    int now;
};
Message TellNotHeld(const QString& name, std::span<const HeldValue> values);

// More than one file dropped on the window.
Message TellManyDropped(qsizetype count);
// Save before any state was loaded: how to load one.
Message TellNothingLoaded();
// The running game is to be opened while the window holds unsaved changes to the named file:
// drop them?
Message AskDropEdits(const QString& fileName);

}  // namespace duskvale
