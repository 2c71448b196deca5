// SPDX-License-Identifier: GPL-3.0-or-later
// What the user reads for each kind, once, in one table: the box's title, the text and the
// details a kind's facts become. Every kind has a row; the other suites check kinds.
#include "state/messages/messages.h"

#include <QDir>
#include <QTest>

#include <map>
#include <set>
#include <vector>

using duskvale::Field;
using duskvale::Kind;
using duskvale::Message;
using duskvale::Problem;

namespace {

// The one path handed to the tellers for save states. Expected texts spell it out again as a
// literal instead of using this constant: the load texts quote only its last part, "slot.zst",
// while the save and put-back texts quote it whole. Its folder "/games/states/" is also what the
// comparison rewrites to the system's separators, so changing the path here means changing the
// rows, Load() and that replacement together.
const QString kFile = QStringLiteral("/games/states/slot.zst");

// One case of the table. The left side is what the messages code really makes of a problem, the
// right side is the wording written out by hand, and the two meet in eachKindIsTold.
struct Row {
    // Becomes the tag of the test row, so it is what a failure prints to say which case broke.
    // Several rows share a kind, such as the two for TooLarge, so the name should say what sets
    // the case apart, not just repeat the kind.
    const char* name;
    // Computed while the table is being built, not when its row is tested. All the teller calls
    // have therefore run before the first row is compared, and a crash inside one of them stops
    // the run before any row is registered.
    Message told;
    // Built from literals in the order kind, title, text, details, mostly through Load(), Save()
    // or Game(). It must not be derived from the code under test, or the comparison would prove
    // nothing.
    Message expected;
};

// Builds a problem with the facts most kinds need; what is left out stays empty. The account is
// the technical reason and usually comes back unchanged as the details, while the subject and the
// parts steer the sentences. For some kinds the account lands in the text instead: FolderNotSynced
// with "EIO" reads "could not put its folder onto the disk (EIO)" and has no details.
Problem With(Kind kind, const QString& account = {}, const QString& subject = {},
             QList<Kind> parts = {}) {
    // What the subject means depends on the kind: a packing ("gzip"), an emulator ("ZSNES"), a
    // backup's time, another game's title, or the path for a command to run. As a path it must
    // survive a shell: "/games/it's.zst" is expected as '/games/it'\''s.zst', where the quote is
    // closed, an escaped apostrophe added and the quote opened again.
    Problem problem(kind, account, subject);
    // Parts are kinds that explain the main one, and they change its wording without changing the
    // message's kind. NotOpenedForWrite alone gives general advice, with FileVanished it says the
    // file is no longer there. The same part can read differently under another kind: DiskFull
    // says "The disk is full" under LeftAsItWas, but "the disk that holds the backups is full"
    // under NoBackup.
    problem.parts = std::move(parts);
    return problem;
}

// A problem of the running game looked for at RetroArch's port.
Problem AtPort(Kind kind, const QString& account = {}, const QString& subject = {},
               QList<Kind> parts = {}) {
    // Goes through With() so that the two differ in the port alone. The server's name stays unset
    // here, and the expected texts then speak of RetroArch; Served() is the counterpart that names
    // another server.
    Problem problem = With(kind, account, subject, std::move(parts));
    // The number shows up in the sentences, as in "does not answer on this computer at port
    // 55355". The expected constants below hold it as plain text, so a change here has to be made
    // in them too. Rows whose sentence names no port, such as NoGameRunning, are built with With()
    // instead.
    problem.port = 55355;
    return problem;
}

// A put-back asked while the window holds edits.
Problem DroppingEdits() {
    // The subject is the time the backup was kept, which the question repeats as "kept at
    // 2026-12-24". It is passed as ready text, in the same form the message shows.
    Problem problem = With(Kind::ConfirmPutBack, {}, QStringLiteral("2026-12-24"));
    // This flag is the only difference from the plain "put back?" row. It lengthens the second
    // paragraph from "is kept as a backup first." to "is kept as a backup first, and the values in
    // the window are dropped."
    problem.dropsEdits = true;
    return problem;
}

// A save that replaces a file of several names.
Problem Linked(qint64 names, const QString& subject, QList<Kind> parts = {}) {
    // There is no account to pass, so the rows built from this expect empty details. The reason
    // why the file is replaced comes either from the subject, where "gzip" gives "is
    // gzip-compressed", or from a part, where ReplacesFromBackup gives "is put back from a
    // backup".
    Problem problem = With(Kind::HardLinks, {}, subject, std::move(parts));
    // The count includes the name being saved: 2 is told as "The file has 2 names (hard links)",
    // of which one leads to the new state and the others keep the old one. The rows use 2 and 3,
    // so the number cannot be a fixed word of the sentence.
    problem.names = names;
    return problem;
}

// A problem of a running game that another server than RetroArch serves.
Problem Served(Kind kind, const QString& account = {}, const QString& subject = {},
               QList<Kind> parts = {}) {
    // Same facts as With(), plus the three that replace RetroArch in the sentences: where the
    // server is looked for, what it is called and how to start it. The accounts given by the rows
    // are passed through as they are, so "server not answering" expects port 23074 in its text but
    // still port 55355 in its details.
    Problem problem = With(kind, account, subject, std::move(parts));
    // Differs from AtPort()'s number on purpose of the check: a sentence that had RetroArch's port
    // built in would fail in these rows.
    problem.port = 23074;
    // Opens sentences, as in "The usb2snes server runs no game", which is why it carries its
    // article and a capital letter. Where the server is named a second time within a sentence, the
    // expected text says just "the server's place".
    problem.server = QStringLiteral("The usb2snes server");
    // A whole sentence with its full stop, since it is appended as it stands: "does not answer on
    // this computer at port 23074. Start QUsb2Snes or SNI." It takes the place of the advice about
    // network commands that RetroArch's own text gives.
    problem.turnOn = QStringLiteral("Start QUsb2Snes or SNI.");
    return problem;
}

// For refusals that concern one value of the window. The range or the list of entries in the
// expected text is not given by the row: it follows from the field, such as 1 to 50 for Lives and
// 0-Nothing to 5-Clock for Weapon.
Problem OfField(Kind kind, Field field, const QString& text = {}) {
    // What the user typed travels in the subject, and the account stays empty, so these messages
    // have no details. The typed text must come back untouched: the row with "%3x" would show it
    // if a later QString::arg took those characters for a place marker.
    Problem problem(kind, {}, text);
    // The field is told by its label in the window, which can differ from the name in the code:
    // Field::Stage reads "Current Stage".
    problem.field = field;
    return problem;
}

// For ChangedOnDisk, whose question names the values the user changed. The rows try one field,
// "Current Stage", and three, "Lives, Weapon and Current Stage", so that both the single name and
// the joining with commas and "and" are checked.
Problem OfFields(Kind kind, QList<Field> fields) {
    Problem problem(kind);
    // This is a different member from the single field set by OfField(). A problem made here
    // leaves that one at its default.
    problem.fields = std::move(fields);
    return problem;
}

// The expected message for a file that was refused on loading. The account has no default, because
// these details always have something below the file's path, even when the problem carried no
// account: for Unknown the row then writes out the sentence that stands in for it.
Message Load(Kind kind, const QString& text, const QString& account) {
    // The text quotes just the file's name, so the details must give the full path, followed by a
    // blank line and the reason. For NotFound that makes "File: /games/states/slot.zst", an empty
    // line, then "No such file". The path is converted to the system's separators only when the
    // row is compared.
    return {kind, QStringLiteral("Load"), text,
            QStringLiteral("File: /games/states/slot.zst\n\n") + account};
}

// The expected message for everything told under the title "Save": refusals, questions, remarks
// after a finished save and writes into a running game. Details are left out where the message has
// none, either because the problem gave no account or because the account was worked into the
// text, as in "closing the file afterwards failed: EDQUOT".
Message Save(Kind kind, const QString& text, const QString& details = {}) {
    return {kind, QStringLiteral("Save"), text, details};
}

// The running game as RetroArch names it, and what its refusals say.
const QString kGame = QStringLiteral("Duskvale (USA)");
// Given to the problem as its account and expected back word for word as the details. It shows
// that the technical reason is neither shortened nor mixed into the sentence. The port in it is
// plain text and does not follow the problem's port.
const QString kPortAccount =
    QStringLiteral("Port 55355 on 127.0.0.1 (RetroArch's usual port): Connection refused");
// The wording for a game that was never opened: the rows that expect it call Tell() with an empty
// name. One row adds a sentence after it, " “…retroarch.cfg” has them turned off.", when the
// problem's subject names the settings file; the leading space belongs to that addition, as this
// text ends in a full stop.
const QString kNotAnswering = QStringLiteral(
    "RetroArch does not answer on this computer at port 55355. Start RetroArch with the game, and "
    "turn on its network commands: Settings > Network > Network Commands, or network_cmd_enable "
    "= \"true\" in retroarch.cfg.");
// Once the game was open: RetroArch quit or closed it.
const QString kNoLongerAnswering = QStringLiteral(
    "RetroArch no longer answers at port 55355: it may have quit, or closed the game. Start it "
    "again with the game, then open the running game again.");

// Expected in two places: alone when the game is being opened, and after "Nothing was written: "
// when a save meets the same trouble as a part of NothingWritten. It stays the same in both,
// unlike the text for a silent RetroArch, which changes once a game was open.
const QString kPortHeld = QStringLiteral(
    "Another account on this computer holds RetroArch's port 55355, so it could read what the "
    "editor sends there and answer in RetroArch's place. The editor sent nothing. Close the "
    "program of that account that holds the port, or give RetroArch another port "
    "(network_cmd_port in retroarch.cfg), then open the running game again.");
// The account for a port that someone else holds, expected unchanged in the details. The row for
// the other server uses it too, though its text names another port, since an account is not
// rewritten to fit the problem.
const QString kHeldAccount =
    QStringLiteral("UDP port 55355 is also bound on this computer at 127.0.0.1 by uid 1001");

// The expected message for trouble while opening a running game. The title belongs to the
// occasion, not to the kind: GameNotAnswering has this title when opening, "Running Game" when an
// open game can no longer be read, and as a part of PartlyWritten it is told under "Save". Details
// have no default, so a row without any passes an empty string.
Message Game(Kind kind, const QString& text, const QString& details) {
    return {kind, QStringLiteral("Open Running Game"), text, details};
}

// The emulators listed wherever a file is not recognised: in the text and the details of both
// Unknown rows and in the details of NotReadForSave. It has no full stop, so each use appends one.
// The order and the "and" before the last name count, because the sentences are compared character
// by character.
const QString kKnown = QStringLiteral(
    "ZSNES, Snes9x, bsnes, bsnes-mercury, Mednafen, Mesen-S, Snes9x 2005 and RetroArch");

// The table sits in a function so that it is built on first use, after the constants above and
// other static objects set up before main are ready. tellIsTotal does not call it, so running that
// test alone never builds the table. The reference returned stays valid to the end of the program,
// which lets callers keep references to rows.
const std::vector<Row>& Rows() {
    using duskvale::Tell;
    // The teller is chosen by the occasion, and the same kind can read differently through another
    // one. FolderNotSynced begins "… was saved, but:" through TellSavedBut and "The backup was put
    // back, but:" through TellPutBack, with the titles "Save" and "Put Back". TellChanged wraps
    // the ordinary sentence between what happened and "The window keeps the values it showed." The
    // second argument is the file's path, the running game's name, or empty while no game is open
    // yet.
    static const std::vector<Row> rows = {
        {"name not UTF-8", Tell(With(Kind::NameNotUtf8, QStringLiteral("Lost.")), kFile),
         Load(Kind::NameNotUtf8,
              QStringLiteral("The name of \u201Cslot.zst\u201D holds bytes that are not UTF-8 "
                             "text, which the editor cannot pass on to the system. Give the file "
                             "a new name, then load it again."),
              QStringLiteral("Lost."))},
        {"not found", Tell(With(Kind::NotFound, QStringLiteral("No such file")), kFile),
         Load(Kind::NotFound,
              QStringLiteral("\u201Cslot.zst\u201D could not be found or opened: it may have been "
                             "moved, renamed or deleted. Pick it again from the emulator's "
                             "states folder."),
              QStringLiteral("No such file"))},
        {"folder", Tell(With(Kind::Folder, QStringLiteral("A folder.")), kFile),
         Load(Kind::Folder,
              QStringLiteral("\u201Cslot.zst\u201D is a folder, not a save state. Choose a save "
                             "state inside it."),
              QStringLiteral("A folder."))},
        {"not regular", Tell(With(Kind::NotRegular, QStringLiteral("A pipe.")), kFile),
         Load(Kind::NotRegular,
              QStringLiteral("\u201Cslot.zst\u201D is not an ordinary file (it may be a device or "
                             "a pipe), so it holds no save state. Pick a file from the "
                             "emulator's states folder."),
              QStringLiteral("A pipe."))},
        {"empty", Tell(With(Kind::Empty, QStringLiteral("It is empty.")), kFile),
         Load(Kind::Empty,
              QStringLiteral("\u201Cslot.zst\u201D is empty. If the emulator is still saving into "
                             "it, wait a moment and load it again; otherwise save the state "
                             "again in the emulator."),
              QStringLiteral("It is empty."))},
        {"too large", Tell(With(Kind::TooLarge, QStringLiteral("Huge.")), kFile),
         Load(Kind::TooLarge,
              QStringLiteral("\u201Cslot.zst\u201D is far larger than any save state, so it is "
                             "not one. Pick a file from the emulator's states folder."),
              QStringLiteral("Huge."))},
        {"too large once unpacked",
         Tell(With(Kind::TooLarge, QStringLiteral("It inflates to more than 16 MiB."),
                   QStringLiteral("gzip")),
              kFile),
         Load(Kind::TooLarge,
              QStringLiteral("\u201Cslot.zst\u201D is gzip-compressed and unpacks to far more "
                             "than any save state holds, so it is not one. Pick a file from the "
                             "emulator's states folder."),
              QStringLiteral("It inflates to more than 16 MiB."))},
        {"unreadable", Tell(With(Kind::Unreadable, QStringLiteral("Permission denied")), kFile),
         Load(Kind::Unreadable,
              QStringLiteral("\u201Cslot.zst\u201D could not be read: you may not have the "
                             "permission to read it, or the disk may have a problem. Check its "
                             "permissions, or save the state again in the emulator."),
              QStringLiteral("Permission denied"))},
        {"unsettled", Tell(With(Kind::Unsettled, QStringLiteral("Changing.")), kFile),
         Load(Kind::Unsettled,
              QStringLiteral("\u201Cslot.zst\u201D kept changing while it was read, perhaps "
                             "because the emulator is still saving into it. Wait a moment, then "
                             "load it again."),
              QStringLiteral("Changing."))},
        {"damaged",
         Tell(With(Kind::Damaged, QStringLiteral("Cut."), QStringLiteral("gzip")), kFile),
         Load(Kind::Damaged,
              QStringLiteral("\u201Cslot.zst\u201D is a damaged or incomplete gzip-compressed "
                             "file: it may have been cut short while it was written. Save the "
                             "state again in the emulator."),
              QStringLiteral("Cut."))},
        {"unknown", Tell(With(Kind::Unknown), kFile),
         Load(Kind::Unknown,
              QStringLiteral("\u201Cslot.zst\u201D is not a save state this editor knows. Pick a "
                             "file from the emulator's states folder; the editor opens the save "
                             "states of ") +
                  kKnown + u'.',
              QStringLiteral("It is not a save state this editor knows. It opens the save states "
                             "of ") +
                  kKnown + u'.')},
        {"unknown, compressed", Tell(With(Kind::Unknown, {}, QStringLiteral("RZIP")), kFile),
         Load(Kind::Unknown,
              QStringLiteral("\u201Cslot.zst\u201D is not a save state this editor knows. Pick a "
                             "file from the emulator's states folder; the editor opens the save "
                             "states of ") +
                  kKnown + u'.',
              QStringLiteral("It is RZIP-compressed, but what it holds is not a save state this "
                             "editor knows. It opens the save states of ") +
                  kKnown + u'.')},
        {"game image", Tell(With(Kind::GameImage, {}, QStringLiteral("DUSKVALE")), kFile),
         Load(Kind::GameImage,
              QStringLiteral("\u201Cslot.zst\u201D is the game itself, not a save state. Pick the "
                             "state, not the game: the file the emulator saved into its states "
                             "folder."),
              QStringLiteral("It holds the internal header of a SNES game's ROM, which names the "
                             "game \u201CDUSKVALE\u201D; a save state holds none."))},
        {"layout",
         Tell(With(Kind::Layout, QStringLiteral("Short."), QStringLiteral("ZSNES")), kFile),
         Load(Kind::Layout,
              QStringLiteral("\u201Cslot.zst\u201D is a ZSNES state that this editor cannot read "
                             "safely: it may be cut short, come from another ZSNES version, or be "
                             "of another game. Save the state again in the emulator, then load "
                             "the new file."),
              QStringLiteral("Short."))},
        {"layout, RetroArch",
         Tell(With(Kind::Layout, QStringLiteral("Short."), QStringLiteral("RetroArch")), kFile),
         Load(Kind::Layout,
              QStringLiteral("\u201Cslot.zst\u201D is a RetroArch state that this editor cannot "
                             "read safely: it may be cut short, come from another core or core "
                             "version, or be of another game. Save the state again in the "
                             "emulator, then load the new file."),
              QStringLiteral("Short."))},
        {"layout, Mednafen",
         Tell(With(Kind::Layout, QStringLiteral("Short."), QStringLiteral("Mednafen")), kFile),
         Load(Kind::Layout,
              QStringLiteral("\u201Cslot.zst\u201D is a Mednafen state that this editor cannot "
                             "read safely: it may be cut short, come from another Mednafen "
                             "version or module, or be of another game. Save the state again in "
                             "the emulator, then load the new file."),
              QStringLiteral("Short."))},
        {"changed, then refused",
         duskvale::TellChanged(With(Kind::Empty, QStringLiteral("It is empty.")), kFile),
         Load(Kind::Empty,
              QStringLiteral("Another program changed or replaced \u201Cslot.zst\u201D, and it "
                             "cannot be loaded now. \u201Cslot.zst\u201D is empty. If the "
                             "emulator is still saving into it, wait a moment and load it again; "
                             "otherwise save the state again in the emulator.\n\nThe window "
                             "keeps the values it showed."),
              QStringLiteral("It is empty."))},

        {"every field without a byte",
         Tell(
             [] {
                 // The other problems are a member that no constructor used here fills, so a
                 // lambda called on the spot builds the value inside the table. This first problem
                 // gives the whole message its kind, FieldEmpty, and the first line of its list.
                 Problem first = OfField(Kind::FieldEmpty, Field::Lives);
                 // One problem for each way a field can lack a usable value, so all four short
                 // forms appear in one message. They differ from the sentences told alone: an
                 // empty Lives reads "Lives is empty: type a number" here, but "Lives is empty.
                 // Type a number" in its own row. "1e9" is quoted as typed, not written out as a
                 // number, and Weapon gives no text because it is a list.
                 first.others = {OfField(Kind::FieldNotNumber, Field::Hearts, QStringLiteral("x")),
                                 OfField(Kind::NoEntry, Field::Weapon),
                                 OfField(Kind::FieldOutOfRange, Field::Stage,
                                         QStringLiteral("1e9"))};
                 // Four lines are expected, the first problem and then the others in the order
                 // given, under one heading and with one "Nothing was written." at the end instead
                 // of one for each.
                 return first;
             }(),
             kFile),
         Save(Kind::FieldEmpty,
              QStringLiteral("These values cannot be saved:\n\nLives is empty: type a number "
                             "from 1 to 50.\nHearts holds \u201Cx\u201D, which is not a number: "
                             "type a number from 0 to 255.\nWeapon has no entry chosen: choose "
                             "one (0-Nothing to 5-Clock).\nCurrent Stage holds \u201C1e9\u201D: "
                             "it takes numbers from 0 to 67.\n\nNothing was written."))},
        {"field empty", Tell(OfField(Kind::FieldEmpty, Field::Lives), kFile),
         Save(Kind::FieldEmpty,
              QStringLiteral("Lives is empty. Type a number from 1 to 50.\n\nNothing was "
                             "written."))},
        {"field not a number", Tell(OfField(Kind::FieldNotNumber, Field::Health, QStringLiteral("%3x")), kFile),
         Save(Kind::FieldNotNumber,
              QStringLiteral("Health cannot be saved as \u201C%3x\u201D: that is not a number. "
                             "Type a number from 0 to 16, in digits.\n\nNothing was written."))},
        {"field out of range",
         Tell(OfField(Kind::FieldOutOfRange, Field::Lives, QStringLiteral("300")), kFile),
         Save(Kind::FieldOutOfRange,
              QStringLiteral("Lives cannot be saved as \u201C300\u201D: it takes numbers from 1 "
                             "to 50.\n\nNothing was written."))},
        {"no entry", Tell(OfField(Kind::NoEntry, Field::Weapon), kFile),
         Save(Kind::NoEntry,
              QStringLiteral("Choose an entry for Weapon (0-Nothing to 5-Clock).\n\nNothing was "
                             "written."))},

        {"dangling link", Tell(With(Kind::DanglingLink, QStringLiteral("loop")), kFile),
         Save(Kind::DanglingLink,
              QStringLiteral("\u201C/games/states/slot.zst\u201D is a link that leads to no "
                             "file, or round in a circle, so there is nothing to save into. "
                             "Nothing was written."),
              QStringLiteral("loop"))},
        {"target not found", Tell(With(Kind::TargetNotFound, QStringLiteral("gone")), kFile),
         Save(Kind::TargetNotFound,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be found, so there is "
                             "nothing to save into. Nothing was written, and your values are "
                             "still in the window: save the state in the emulator again, then "
                             "save here again."),
              QStringLiteral("gone"))},
        {"not read for the save",
         Tell(With(Kind::NotReadForSave, {}, QString(), {Kind::Unknown}), kFile),
         Save(Kind::NotReadForSave,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved: read again "
                             "to be written, it no longer opens as a save state (Show Details "
                             "says why). Nothing was written, and your values are still in the "
                             "window. If the emulator is saving into it, wait a moment and save "
                             "again; otherwise save the state in the emulator again, then save "
                             "here again."),
              QStringLiteral("It is not a save state this editor knows. It opens the save states "
                             "of ") +
                  kKnown + u'.')},
        {"not packed", Tell(With(Kind::NotPacked, QStringLiteral("Full.")), kFile),
         Save(Kind::NotPacked,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved. The edited "
                             "state could not be packed again. Nothing was written."),
              QStringLiteral("Full."))},
        {"not compressed", Tell(With(Kind::NotCompressed, QStringLiteral("zlib.")), kFile),
         Save(Kind::NotCompressed,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved. The state "
                             "could not be compressed again. Nothing was written."),
              QStringLiteral("zlib."))},
        {"compressed misread", Tell(With(Kind::CompressedMisread), kFile),
         Save(Kind::CompressedMisread,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved. The "
                             "compressed state did not read back as written. Nothing was "
                             "written."))},
        {"packed misread", Tell(With(Kind::PackedMisread), kFile),
         Save(Kind::PackedMisread,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved. The packed "
                             "state did not read back as edited. Nothing was written."))},
        {"not opened for writing",
         Tell(With(Kind::NotOpenedForWrite, QStringLiteral("Read-only")), kFile),
         Save(Kind::NotOpenedForWrite,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be opened for "
                             "writing. Nothing was written, and your values are still in the "
                             "window.\n\nCheck that you may write it and that no other program "
                             "holds it open, then save again."),
              QStringLiteral("Read-only"))},
    // Why the system refused it, as StateFile found it, with the command to run.
#ifndef Q_OS_WIN  // where the command is chmod
        {"not opened for writing: read-only",
         Tell(With(Kind::NotOpenedForWrite, QStringLiteral("EACCES"),
                   QStringLiteral("/games/it's.zst"), {Kind::FileReadOnly}),
              kFile),
         Save(Kind::NotOpenedForWrite,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be opened for "
                             "writing. Nothing was written, and your values are still in the "
                             "window.\n\nThe file is read-only. Make it writable, for example "
                             "with this command in a terminal, then save again:\n\nchmod u+w "
                             "'/games/it'\\''s.zst'"),
              QStringLiteral("EACCES"))},
#endif
        {"not opened for writing: another owner",
         Tell(With(Kind::NotOpenedForWrite, QStringLiteral("EACCES"),
                   QStringLiteral("/games/slot.zst"), {Kind::OwnedByOther}),
              kFile),
         Save(Kind::NotOpenedForWrite,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be opened for "
                             "writing. Nothing was written, and your values are still in the "
                             "window.\n\nThe file belongs to another user, who alone may write "
                             "it. Copy it into a folder of yours and load the copy, or have it "
                             "made yours, for example with this command in a terminal, then save "
                             "again:\n\nsudo chown \"$USER\" '/games/slot.zst'"),
              QStringLiteral("EACCES"))},
        {"not opened for writing: vanished",
         Tell(With(Kind::NotOpenedForWrite, QStringLiteral("ENOENT"),
                   QStringLiteral("/games/slot.zst"), {Kind::FileVanished}),
              kFile),
         Save(Kind::NotOpenedForWrite,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be opened for "
                             "writing. Nothing was written, and your values are still in the "
                             "window.\n\nThe file is no longer there: it may have been moved, "
                             "renamed or deleted. Save the state in the emulator again, then save "
                             "here again: the editor then asks before it writes your changes "
                             "into the new file."),
              QStringLiteral("ENOENT"))},
        {"left as it was", Tell(With(Kind::LeftAsItWas, QStringLiteral("Writing: EIO")), kFile),
         Save(Kind::LeftAsItWas,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved. The file was "
                             "left as it was, and your values are still in the window."),
              QStringLiteral("Writing: EIO"))},
        {"written partly", Tell(With(Kind::WriteFailedPartly, QStringLiteral("EIO")), kFile),
         Save(Kind::WriteFailedPartly,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved, and putting "
                             "back the bytes already written failed too: part of the eight "
                             "values may have been written. Your values are still in the "
                             "window."),
              QStringLiteral("EIO"))},
        {"left aside",
         Tell(With(Kind::LeftAside, QStringLiteral("EEXIST; EIO; EIO"),
                   QStringLiteral(".slot.zst.duskvale-0123abcd.old")),
              kFile),
         Save(Kind::LeftAside,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved, and the "
                             "state as it was could not be given its name back: it is now "
                             "\u201C.slot.zst.duskvale-0123abcd.old\u201D, a hidden file in the "
                             "same folder. Give it its name again to keep it. Your values are "
                             "still in the window."),
              QStringLiteral("EEXIST; EIO; EIO"))},
        {"replaced while saving",
         Tell(With(Kind::ReplacedWhileSaving, QStringLiteral("inode")), kFile),
         Save(Kind::ReplacedWhileSaving,
              QStringLiteral("While \u201C/games/states/slot.zst\u201D was being saved, another "
                             "program (perhaps the emulator) put a new file in its place, so "
                             "your values did not reach it. They are still in the window: save "
                             "again to write them."),
              QStringLiteral("inode"))},
        {"misread, put back", Tell(With(Kind::MisreadPutBack, QStringLiteral("offsets")), kFile),
         Save(Kind::MisreadPutBack,
              QStringLiteral("\u201C/games/states/slot.zst\u201D did not read back as saved, so "
                             "it was put back as it was. Your values are still in the window."),
              QStringLiteral("offsets"))},
        {"misread, damaged", Tell(With(Kind::MisreadDamaged, QStringLiteral("offsets")), kFile),
         Save(Kind::MisreadDamaged,
              QStringLiteral("\u201C/games/states/slot.zst\u201D did not read back as saved, and "
                             "putting it back failed: it may be damaged. Your values are still "
                             "in the window, and a copy of the state as it was is among the "
                             "editor's backups."),
              QStringLiteral("offsets"))},
        {"others wrote meanwhile",
         Tell(With(Kind::OthersWroteMeanwhile, QStringLiteral("Other bytes changed.")), kFile),
         Save(Kind::OthersWroteMeanwhile,
              QStringLiteral("Another program (perhaps the emulator) wrote into "
                             "\u201C/games/states/slot.zst\u201D while it was being saved, so your "
                             "values did not reach it, and what that program wrote was left as it "
                             "is. Your values are still in the window: the next Save asks whether "
                             "to build on the new state."),
              QStringLiteral("Other bytes changed."))},
        {"no new file", Tell(With(Kind::NoNewFile, QStringLiteral("EROFS")), kFile),
         Save(Kind::NoNewFile,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved: no new file "
                             "could be made in its folder. Nothing was written, and your values "
                             "are still in the window.\n\nCheck that you may write its folder "
                             "and that the disk has room, then save again."),
              QStringLiteral("EROFS"))},
        {"no new file: the folder",
         Tell(With(Kind::NoNewFile, QStringLiteral("EACCES"), QStringLiteral("/games"),
                   {Kind::FolderNotWritable}),
              kFile),
         Save(Kind::NoNewFile,
#ifdef Q_OS_WIN
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved: no new file "
                             "could be made in its folder. Nothing was written, and your values "
                             "are still in the window.\n\nThis state is saved as a new file put "
                             "in the old one's place, and you may not make files in its folder "
                             "\u201C\\games\u201D. Allow yourself to write the folder, or copy the "
                             "state into a folder of yours and load the copy, then save again."),
#else
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved: no new file "
                             "could be made in its folder. Nothing was written, and your values "
                             "are still in the window.\n\nThis state is saved as a new file put "
                             "in the old one's place, and you may not make files in its folder. "
                             "Make the folder writable, for example with this command in a "
                             "terminal, or copy the state into a folder of yours and load the "
                             "copy, then save again:\n\nchmod u+w '/games'"),
#endif
              QStringLiteral("EACCES"))},
        {"left as it was: the disk full",
         Tell(With(Kind::LeftAsItWas, QStringLiteral("ENOSPC"), QStringLiteral("/games/slot.zst"),
                   {Kind::DiskFull}),
              kFile),
         Save(Kind::LeftAsItWas,
              QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved. The file was "
                             "left as it was, and your values are still in the window.\n\nThe "
                             "disk is full. Make room on it, for example by deleting files you no "
                             "longer need, then save again."),
              QStringLiteral("ENOSPC"))},

        {"changed on disk, nothing changed in the window",
         Tell(With(Kind::ChangedNothingToSave), kFile),
         Save(Kind::ChangedNothingToSave,
              QStringLiteral("\u201C/games/states/slot.zst\u201D has changed on disk since it was "
                             "loaded, perhaps because the emulator saved into it. You had changed "
                             "none of its values, so nothing was written; the window now shows "
                             "the file as it is."))},

        {"changed on disk, one field changed",
         Tell(OfFields(Kind::ChangedOnDisk, {Field::Stage}), kFile),
         Save(Kind::ChangedOnDisk,
              QStringLiteral("\u201C/games/states/slot.zst\u201D has changed on disk since it was "
                             "loaded, perhaps because the emulator saved into it.\n\nReload it "
                             "and drop your changes, save your changes to Current Stage into it "
                             "anyway (its other values stay as the file now holds them), or "
                             "cancel?"))},
        {"changed on disk, three fields changed",
         Tell(OfFields(Kind::ChangedOnDisk, {Field::Lives, Field::Weapon, Field::Stage}), kFile),
         Save(Kind::ChangedOnDisk,
              QStringLiteral("\u201C/games/states/slot.zst\u201D has changed on disk since it was "
                             "loaded, perhaps because the emulator saved into it.\n\nReload it "
                             "and drop your changes, save your changes to Lives, Weapon and "
                             "Current Stage into it anyway (its other values stay as the file now "
                             "holds them), or cancel?"))},
        {"no backup", Tell(With(Kind::NoBackup, QStringLiteral("EIO")), kFile),
         Save(Kind::NoBackup,
              QStringLiteral("A copy of \u201C/games/states/slot.zst\u201D as it is now could not "
                             "be kept before saving: the copy could not be written into the "
                             "folder of the backups (Show Details says why).\n\nSave it without "
                             "that copy?"),
              QStringLiteral("EIO"))},
        // The store's reason as a sentence of the user's language, the system's in the details.
        {"no backup: no store",
         Tell(With(Kind::NoBackup, QStringLiteral("no home"), {}, {Kind::NoBackupStore}), kFile),
         Save(Kind::NoBackup,
              QStringLiteral("A copy of \u201C/games/states/slot.zst\u201D as it is now could not "
                             "be kept before saving: there is no folder for backups, as your home "
                             "folder is not set or does not exist.\n\nSave it without that "
                             "copy?"),
              QStringLiteral("no home"))},
        {"no backup: the store unusable",
         Tell(With(Kind::NoBackup, QStringLiteral("a link"), {}, {Kind::BackupStoreUnusable}),
              kFile),
         Save(Kind::NoBackup,
              QStringLiteral("A copy of \u201C/games/states/slot.zst\u201D as it is now could not "
                             "be kept before saving: the folder of the backups cannot be used: it "
                             "must be a folder of yours that no one else may write (Show Details "
                             "says what is wrong with it).\n\nSave it without that copy?"),
              QStringLiteral("a link"))},
        {"no backup: the disk full",
         Tell(With(Kind::NoBackup, QStringLiteral("ENOSPC"), {}, {Kind::DiskFull}), kFile),
         Save(Kind::NoBackup,
              QStringLiteral("A copy of \u201C/games/states/slot.zst\u201D as it is now could not "
                             "be kept before saving: the disk that holds the backups is "
                             "full.\n\nSave it without that copy?"),
              QStringLiteral("ENOSPC"))},
        {"hard links", Tell(Linked(2, QStringLiteral("gzip")), kFile),
         Save(Kind::HardLinks,
              QStringLiteral("\u201C/games/states/slot.zst\u201D is gzip-compressed, so Save "
                             "writes it as a new file and puts it in the old one's place.\n\nThe "
                             "file has 2 names (hard links). Only this name will lead to the "
                             "saved state; the other names keep the state as it was.\n\nSave it "
                             "all the same?"))},
        {"loses metadata, memory packed",
         Tell(With(Kind::LosesMetadata, QStringLiteral("owner: EPERM; attributes: ENOTSUP"), {},
                   {Kind::ReplacesPacked, Kind::LosesOwner, Kind::LosesAttributes}),
              kFile),
         Save(Kind::LosesMetadata,
              QStringLiteral("\u201C/games/states/slot.zst\u201D keeps the game's memory "
                             "compressed, so Save writes it as a new file and puts it in the old "
                             "one's place.\n\nThe saved file cannot keep the old one's owner or "
                             "group; it will belong to you. Some of the file's extended "
                             "attributes cannot be carried over.\n\n(owner: EPERM; attributes: "
                             "ENOTSUP)\n\nSave it all the same?"))},
        {"loses access list and permissions",
         Tell(With(Kind::LosesMetadata, QStringLiteral("access list: EOPNOTSUPP"),
                   QStringLiteral("RZIP"),
                   {Kind::ReplacesCompressed, Kind::LosesAccessList, Kind::LosesPermissions}),
              kFile),
         Save(Kind::LosesMetadata,
              QStringLiteral("\u201C/games/states/slot.zst\u201D is RZIP-compressed, so Save "
                             "writes it as a new file and puts it in the old one's place.\n\nThe "
                             "saved file cannot keep the old one's access list: the people and "
                             "groups it names lose their access. The saved file cannot keep the "
                             "old one's permissions.\n\n(access list: EOPNOTSUPP)\n\nSave it all "
                             "the same?"))},

        {"not closed", duskvale::TellSavedBut(With(Kind::NotClosed, QStringLiteral("EDQUOT")), kFile),
         Save(Kind::NotClosed,
              QStringLiteral("\u201C/games/states/slot.zst\u201D was saved, but: closing the file "
                             "afterwards failed: EDQUOT"))},
        {"old state kept aside",
         duskvale::TellSavedBut(
             With(Kind::AsideKept, QStringLiteral("EBUSY"), QStringLiteral(".slot.zst.duskvale-0123abcd.old")),
             kFile),
         Save(Kind::AsideKept,
              QStringLiteral("\u201C/games/states/slot.zst\u201D was saved, but: the state as it "
                             "was is still beside it as \u201C.slot.zst.duskvale-0123abcd.old\u201D "
                             "(a hidden file), which could not be removed: EBUSY"))},
        {"folder not synced",
         duskvale::TellSavedBut(With(Kind::FolderNotSynced, QStringLiteral("EIO")), kFile),
         Save(Kind::FolderNotSynced,
              QStringLiteral("\u201C/games/states/slot.zst\u201D was saved, but: the system "
                             "could not put its folder onto the disk (EIO), so a crash now may "
                             "still bring back the old state."))},

        {"backup unreadable",
         duskvale::TellPutBack(
             With(Kind::BackupUnreadable, QStringLiteral("EIO"), QStringLiteral("2026-12-24")),
             kFile),
         {Kind::BackupUnreadable, QStringLiteral("Put Back"),
          QStringLiteral("The backup of \u201C/games/states/slot.zst\u201D kept at 2026-12-24 "
                         "could not be read. Nothing was written."),
          QStringLiteral("EIO")}},
        {"backup not a state",
         duskvale::TellPutBack(
             With(Kind::BackupNotAState, QStringLiteral("Cut."), QStringLiteral("2026-12-24")),
             kFile),
         {Kind::BackupNotAState, QStringLiteral("Put Back"),
          QStringLiteral("The backup of \u201C/games/states/slot.zst\u201D kept at 2026-12-24 no "
                         "longer opens as a save state, so it is not put back. Nothing was "
                         "written."),
          QStringLiteral("Cut.")}},
        {"state not read for the put-back",
         duskvale::TellPutBack(With(Kind::NotReadForPutBack, QStringLiteral("EACCES")), kFile),
         {Kind::NotReadForPutBack, QStringLiteral("Put Back"),
          QStringLiteral("\u201C/games/states/slot.zst\u201D could not be read, so nothing was "
                         "put back."),
          QStringLiteral("EACCES")}},
        {"kept changing while putting back",
         duskvale::TellPutBack(With(Kind::KeptChangingWhilePuttingBack), kFile),
         {Kind::KeptChangingWhilePuttingBack, QStringLiteral("Put Back"),
          QStringLiteral("\u201C/games/states/slot.zst\u201D kept changing while the backup was "
                         "being put back, so nothing was put back."),
          {}}},
        {"put back?", duskvale::TellPutBack(With(Kind::ConfirmPutBack, {}, QStringLiteral("2026-12-24")), kFile),
         {Kind::ConfirmPutBack, QStringLiteral("Put Back"),
          QStringLiteral("Put back the backup of \u201C/games/states/slot.zst\u201D kept at "
                         "2026-12-24?\n\nThe state as it is now is kept as a backup first."),
          {}}},
        {"put back, dropping edits?",
         duskvale::TellPutBack(DroppingEdits(), kFile),
         {Kind::ConfirmPutBack, QStringLiteral("Put Back"),
          QStringLiteral("Put back the backup of \u201C/games/states/slot.zst\u201D kept at "
                         "2026-12-24?\n\nThe state as it is now is kept as a backup first, and "
                         "the values in the window are dropped."),
          {}}},
        {"put back over hard links",
         duskvale::TellPutBack(
             Linked(3, {}, {Kind::ReplacesFromBackup}), kFile),
         {Kind::HardLinks, QStringLiteral("Put Back"),
          QStringLiteral("\u201C/games/states/slot.zst\u201D is put back from a backup, so Save "
                         "writes it as a new file and puts it in the old one's place.\n\nThe "
                         "file has 3 names (hard links). Only this name will lead to the saved "
                         "state; the other names keep the state as it was.\n\nSave it all the "
                         "same?"),
          {}}},
        {"put back, folder not synced",
         duskvale::TellPutBack(With(Kind::FolderNotSynced, QStringLiteral("EIO")), kFile),
         {Kind::FolderNotSynced, QStringLiteral("Put Back"),
          QStringLiteral("The backup was put back, but: the system could not put its folder onto "
                         "the disk (EIO), so a crash now may still bring back the old state."),
          {}}},
        {"put back, failed",
         duskvale::TellPutBack(With(Kind::LeftAsItWas, QStringLiteral("EIO")), kFile),
         {Kind::LeftAsItWas, QStringLiteral("Put Back"),
          QStringLiteral("\u201C/games/states/slot.zst\u201D could not be saved. The file was "
                         "left as it was, and your values are still in the window."),
          QStringLiteral("EIO")}},

        {"values",
         [] {
             // Each entry is a field, the value found and whether the field is a list. The flag
             // sorts it into one of two paragraphs: Weapon 9 has no entry and is kept as stored,
             // while numbers are brought to the nearest end of the range, Health 20 to 16 and
             // Lives 61 to 50. Using both sorts in one row checks that the paragraphs are kept
             // apart and follow one another.
             const duskvale::OddValue odd[] = {
                 {Field::Weapon, 9, true}, {Field::Health, 20, false}, {Field::Lives, 61, false}};
             // Without the third argument the values come from a file: the title is "Load", the
             // text starts with "was loaded", and it ends by saying that the next Save writes the
             // numbers as shown. The row at the end of the table passes true and gets the running
             // game's wording.
             return duskvale::TellValues(kFile, odd);
         }(),
         {Kind::ValuesNote, QStringLiteral("Load"),
          QStringLiteral("\u201C/games/states/slot.zst\u201D was loaded.\n\nIt holds values that "
                         "this editor has no entry for:\n\nWeapon: 9 (known: 0 to 5)\n\nThese "
                         "lists show no selection. Save keeps their bytes as stored unless you "
                         "choose an entry.\n\nIt holds values beyond the game's range:\n\nHealth: "
                         "20 (the game's range: 0 to 16), shown and saved as 16\nLives: 61 (the "
                         "game's range: 1 to 50), shown and saved as 50\n\nThe next Save writes "
                         "them as shown."),
          {}}},
        {"many dropped", duskvale::TellManyDropped(3),
         {Kind::ManyDropped, QStringLiteral("Load"),
          QStringLiteral("Drop one save state at a time: the editor shows the values of one "
                         "file. Of the 3 files dropped, none was loaded."),
          {}}},
        {"nothing loaded", duskvale::TellNothingLoaded(),
         {Kind::NothingLoaded, QStringLiteral("Save"),
          QStringLiteral("No save state is loaded, so there is nothing to save yet. Choose "
                         "File > Load (Ctrl+O) to open one, or drop it onto this window."),
          {}}},

        {"another program at the port",
         Tell(AtPort(Kind::GameAnswersOddly, kPortAccount), {}),
         Game(Kind::GameAnswersOddly,
              QStringLiteral("Something answers at port 55355 on this computer, but not as "
                             "RetroArch does: another program may be using the port. Close that "
                             "program, or give RetroArch another port (network_cmd_port in "
                             "retroarch.cfg), then open the running game again."),
              kPortAccount)},
        {"drops edits", duskvale::AskDropEdits(QStringLiteral("/games/states/slot.zst")),
         {Kind::DropsEdits, QStringLiteral("Open Running Game"),
          QStringLiteral("You have changed values of \u201Cslot.zst\u201D that are not saved. The "
                         "running game's values take their place in the window.\n\nOpen the "
                         "running game and drop your changes? To keep them, cancel and save "
                         "first."),
          {}}},

        {"game not answering", Tell(AtPort(Kind::GameNotAnswering, kPortAccount), {}),
         Game(Kind::GameNotAnswering, kNotAnswering, kPortAccount)},
        {"game not answering, commands off",
         Tell(AtPort(Kind::GameNotAnswering, kPortAccount,
                   QStringLiteral("/home/p/.config/retroarch/retroarch.cfg")),
              {}),
         Game(Kind::GameNotAnswering,
              kNotAnswering + QStringLiteral(" \u201C/home/p/.config/retroarch/retroarch.cfg"
                                             "\u201D has them turned off."),
              kPortAccount)},
        {"game not reached", Tell(AtPort(Kind::GameNotReached, kPortAccount), {}),
         Game(Kind::GameNotReached,
              QStringLiteral("The editor could not talk to RetroArch at port 55355."),
              kPortAccount)},
        {"port held by another account",
         Tell(AtPort(Kind::PortHeldByOther, kHeldAccount), {}),
         Game(Kind::PortHeldByOther, kPortHeld, kHeldAccount)},
        {"port held by another account at a save",
         Tell(AtPort(Kind::NothingWritten, kHeldAccount, {}, {Kind::PortHeldByOther}), kGame),
         {Kind::NothingWritten, QStringLiteral("Save"),
          QStringLiteral("Nothing was written: ") + kPortHeld, kHeldAccount}},
        {"no game running",
         Tell(With(Kind::NoGameRunning, QStringLiteral("GET_STATUS: CONTENTLESS")), {}),
         Game(Kind::NoGameRunning,
              QStringLiteral("RetroArch runs no game. Load Duskvale in RetroArch, then open the "
                             "running game again."),
              QStringLiteral("GET_STATUS: CONTENTLESS"))},
        {"other system",
         Tell(With(Kind::OtherSystem, QStringLiteral("GET_STATUS: PLAYING genesis,Sonic"),
                   QStringLiteral("genesis")),
              {}),
         Game(Kind::OtherSystem,
              QStringLiteral("RetroArch runs a game of another system (genesis), not a Super "
                             "Nintendo game. Load Duskvale with a Super Nintendo core."),
              QStringLiteral("GET_STATUS: PLAYING genesis,Sonic"))},
        {"unknown status", Tell(With(Kind::UnknownStatus, QStringLiteral("GET_STATUS: WAIT")), {}),
         Game(Kind::UnknownStatus,
              QStringLiteral("RetroArch gave an answer the editor does not know."),
              QStringLiteral("GET_STATUS: WAIT"))},
        {"no memory shown",
         Tell(With(Kind::NoMemoryShown, QStringLiteral("refused"), QStringLiteral("Duskvale")),
              {}),
         Game(Kind::NoMemoryShown,
              QStringLiteral("RetroArch runs \u201CDuskvale\u201D with a core that shows none "
                             "of the game's memory, so its values cannot be read or changed while "
                             "it plays. Save a state in RetroArch and load that file here "
                             "instead, or run the game with another core, such as bsnes-mercury, "
                             "Snes9x or Mesen-S."),
              QStringLiteral("refused"))},
        {"game no longer read",
         duskvale::TellChanged(AtPort(Kind::GameNotAnswering, kPortAccount), kGame),
         Message{Kind::GameNotAnswering, QStringLiteral("Running Game"),
                 QStringLiteral("The running game can no longer be read. ") +
                     kNoLongerAnswering +
                     QStringLiteral("\n\nThe window keeps the values it showed."),
                 kPortAccount}},
        {"no game module", Tell(With(Kind::NoGameModule, QStringLiteral("not found")), {}),
         Game(Kind::NoGameModule,
              QStringLiteral("This editor was installed without its part for running games."),
              QStringLiteral("not found"))},
        {"game switched",
         Tell(AtPort(Kind::GameSwitched, QStringLiteral("GET_STATUS: PLAYING super_nes,Other"),
                     QStringLiteral("Other")),
              kGame),
         Save(Kind::GameSwitched,
              QStringLiteral("RetroArch now runs \u201COther\u201D, not \u201CDuskvale "
                             "(USA)\u201D. Nothing was written; open the running game again to "
                             "see its values."),
              QStringLiteral("GET_STATUS: PLAYING super_nes,Other"))},
        {"nothing written",
         Tell(AtPort(Kind::NothingWritten, QStringLiteral("GET_STATUS: CONTENTLESS"), {},
                   {Kind::NoGameRunning}),
              kGame),
         Save(Kind::NothingWritten,
              QStringLiteral("Nothing was written: RetroArch runs no game. Load Duskvale in "
                             "RetroArch, then open the running game again."),
              QStringLiteral("GET_STATUS: CONTENTLESS"))},
        {"partly written",
         Tell(AtPort(Kind::PartlyWritten, kPortAccount, {}, {Kind::GameNotAnswering}), kGame),
         Save(Kind::PartlyWritten,
              QStringLiteral("Your changes may not all have reached the game: ") + kNoLongerAnswering,
              kPortAccount)},
        {"switched while writing",
         Tell(AtPort(Kind::SwitchedWhileWriting, QStringLiteral("GET_STATUS: PLAYING super_nes,Other"),
                     QStringLiteral("Other")),
              kGame),
         Save(Kind::SwitchedWhileWriting,
              QStringLiteral("RetroArch stopped running \u201CDuskvale (USA)\u201D just as your "
                             "changes were sent: they may have gone into \u201COther\u201D "
                             "instead. Open the running game again to see its values."),
              QStringLiteral("GET_STATUS: PLAYING super_nes,Other"))},
        {"stopped while writing",
         Tell(AtPort(Kind::SwitchedWhileWriting, QStringLiteral("GET_STATUS: CONTENTLESS"), {}),
              kGame),
         Save(Kind::SwitchedWhileWriting,
              QStringLiteral("RetroArch stopped running \u201CDuskvale (USA)\u201D just as your "
                             "changes were sent, so they may not have reached it. Open the "
                             "running game again to see its values."),
              QStringLiteral("GET_STATUS: CONTENTLESS"))},
        {"write refused",
         Tell(With(Kind::WriteRefused, QStringLiteral("no memory map defined")), kGame),
         Save(Kind::WriteRefused,
              QStringLiteral("RetroArch did not write your changes into \u201CDuskvale "
                             "(USA)\u201D."),
              QStringLiteral("no memory map defined"))},
        // Another server than RetroArch, named as its protocol names it.
        {"server not answering", Tell(Served(Kind::GameNotAnswering, kPortAccount), {}),
         Game(Kind::GameNotAnswering,
              QStringLiteral("The usb2snes server does not answer on this computer at port "
                             "23074. Start QUsb2Snes or SNI."),
              kPortAccount)},
        {"server's port held by another account",
         Tell(Served(Kind::PortHeldByOther, kHeldAccount), {}),
         Game(Kind::PortHeldByOther,
              QStringLiteral("The usb2snes server is looked for at port 23074, which another "
                             "account on this computer holds too, so it could read what the "
                             "editor sends there and answer in the server's place. The editor "
                             "sent nothing. Close the program of that account that holds the "
                             "port, then open the running game again."),
              kHeldAccount)},
        {"server runs no game", Tell(Served(Kind::NoGameRunning, QStringLiteral("Info")), {}),
         Game(Kind::NoGameRunning,
              QStringLiteral("The usb2snes server runs no game. Start Duskvale, then open the "
                             "running game again."),
              QStringLiteral("Info"))},
        {"FXPak's menu",
         Tell(Served(Kind::NoGameRunning, QStringLiteral("Info"), QStringLiteral("FXPak Pro")),
              {}),
         Game(Kind::NoGameRunning,
              QStringLiteral("The FXPak Pro shows its menu: no game runs on it. Start Duskvale "
                             "on the console, then open the running game again."),
              QStringLiteral("Info"))},
        {"server offers no device", Tell(Served(Kind::NoDevice, QStringLiteral("DeviceList")), {}),
         Game(Kind::NoDevice,
              QStringLiteral("The usb2snes server offers no device. Connect the FXPak Pro, or "
                             "start the emulator with Duskvale, then open the running game "
                             "again."),
              QStringLiteral("DeviceList"))},
        {"many devices",
         Tell(Served(Kind::ManyDevices, QStringLiteral("DeviceList"),
                     QStringLiteral("SD2SNES COM3\nRetroArch Localhost")),
              {}),
         Game(Kind::ManyDevices,
              QStringLiteral("The usb2snes server offers several devices:\nSD2SNES COM3\n"
                             "RetroArch Localhost\nLeave only the one that runs Duskvale, then "
                             "open the running game again."),
              QStringLiteral("DeviceList"))},
        {"server switched games",
         Tell(Served(Kind::GameSwitched, QStringLiteral("Info"), QStringLiteral("Other")), kGame),
         Save(Kind::GameSwitched,
              QStringLiteral("The usb2snes server now runs \u201COther\u201D, not \u201CDuskvale "
                             "(USA)\u201D. Nothing was written; open the running game again to "
                             "see its values."),
              QStringLiteral("Info"))},
        {"writes out of reach",
         Tell(Served(Kind::WritesOutOfReach, QStringLiteral("Info")), kGame),
         Save(Kind::WritesOutOfReach,
              QStringLiteral("QUsb2Snes reaches only the FXPak Pro's copy of the game's memory, "
                             "not the console's, so your changes would not reach the game, and "
                             "nothing was written. The window shows and follows the values; to "
                             "change them, use SNI instead, which writes into the console's own "
                             "memory."),
              QStringLiteral("Info"))},
        {"odd game values", Tell(With(Kind::OddGameValues), kGame),
         Save(Kind::OddGameValues,
              QStringLiteral("\u201CDuskvale (USA)\u201D holds values that Duskvale never has in "
                             "play: it may be another game, or Duskvale's title screen. Writing "
                             "your changes into it could upset it.\n\nWrite them anyway?"))},
        {"values not held",
         [] {
             // Each entry is a field, the value written and the value read back, told as "written
             // 12, now 5". The two numbers differ in both entries, so swapping them would show.
             // The lines are expected in the order of this array, Stage before Lives.
             const duskvale::HeldValue lost[] = {{Field::Stage, 12, 5}, {Field::Lives, 9, 3}};
             // This teller makes the kind ValuesNotHeld itself, from the values alone; no Problem
             // is involved. It is told under "Save", as it follows a write.
             return duskvale::TellNotHeld(kGame, lost);
         }(),
         Save(Kind::ValuesNotHeld,
              QStringLiteral("\u201CDuskvale (USA)\u201D does not hold every value written: the "
                             "game may have changed them again at once.\n\nCurrent Stage: "
                             "written 12, now 5\nLives: written 9, now 3\n\nThe window shows "
                             "what it holds now."))},
        {"the running game's values",
         [] {
             // 256 is the first number that does not fit in a byte. It must be shown whole and
             // brought down to 50; cut to a byte it would read 0 and be told against the other end
             // of the range.
             const duskvale::OddValue odd[] = {{Field::Lives, 256, false}};
             // The last argument says that the values are those of a running game. The title
             // becomes "Open Running Game", and the closing sentence says that Save writes only
             // the values the user changes, where a file's says that the next Save writes them as
             // shown. With no list among the values, the paragraph about missing entries is left
             // out.
             return duskvale::TellValues(kGame, odd, true);
         }(),
         Game(Kind::ValuesNote,
              QStringLiteral("The running game \u201CDuskvale (USA)\u201D was opened.\n\nIt "
                             "holds values beyond the game's range:\n\nLives: 256 (the game's "
                             "range: 1 to 50), shown and saved as 50\n\nSave writes only the "
                             "values you change, and asks first."),
              {})},
    };
    // Handed out by const reference: the tests only read the rows, and no caller copies the table.
    return rows;
}

}  // namespace

// Three tests that lean on each other. eachKindIsTold checks exact wording, but only for the rows
// there are; tableHasEveryKind makes sure that no kind lacks a row unless it is listed as a part;
// tellIsTotal calls Tell() for each kind with few or no facts, which the rows do not cover. Qt
// Test finds them as private slots and runs them in the order they are declared.
class TestMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with eachKindIsTold by the suffix "_data": it runs first and once, and
    // the test then runs once for each row registered here. Renaming one means renaming the other.
    void eachKindIsTold_data() {
        // Only the row's index travels through Qt Test. An int needs no registration as a meta
        // type, which a Message in a column would. The column's name and type must match the
        // QFETCH in the test, and nothing checks that when compiling.
        QTest::addColumn<int>("row");
        // The index and the tag come from the same row, so the tag printed on failure belongs to
        // the case compared. The first call to Rows() in a full run happens here and builds the
        // whole table.
        for (std::size_t i = 0; i < Rows().size(); ++i) QTest::newRow(Rows()[i].name) << int(i);
    }

    // A failed QCOMPARE returns from the function, so a row reports its first difference only, but
    // the remaining rows still run. The order goes from the coarse to the fine: a wrong kind is
    // reported as such before its text can differ as well.
    void eachKindIsTold() {
        // Declares a local int named row, filled from the column of the same name for the current
        // run.
        QFETCH(int, row);
        // A reference is enough, as the table lives on; the cast matches the vector's index type
        // and is harmless because the indexes registered start at 0.
        const Row& r = Rows()[std::size_t(row)];
        // Compared as integers so that a failure prints both values. The numbers are positions in
        // Kind, the same ones that the two loops over all kinds print.
        QCOMPARE(int(r.told.kind), int(r.expected.kind));
        // Needs no conversion, because no title holds a path. It matters most for kinds told on
        // several occasions, where the title is part of what sets them apart.
        QCOMPARE(r.told.title, r.expected.title);
        // Names are shown with the system's separators; the table writes them with slashes.
        const auto shown = [](QString text) {
            // Works on its own copy, as replace() changes the string in place and the table must
            // stay as written. Where the separator is a slash nothing changes; on Windows
            // "/games/states/slot.zst" becomes "\games\states\slot.zst". Just these two paths are
            // converted. Paths inside a command, such as '/games/slot.zst' after chown, are
            // expected with slashes everywhere, and the row for the folder "\games" has a Windows
            // text of its own. A row that shows a path from elsewhere needs its own replacement
            // here.
            return text.replace(QStringLiteral("/games/states/"),
                                QDir::toNativeSeparators(QStringLiteral("/games/states/")))
                .replace(QStringLiteral("/home/p/.config/retroarch/retroarch.cfg"),
                         QDir::toNativeSeparators(
                             QStringLiteral("/home/p/.config/retroarch/retroarch.cfg")));
        };
        // The match is exact, down to the curly quotes, the blank lines between paragraphs and the
        // final full stop. Only the expected side is converted; the told text is compared as it
        // came, so a path shown with the wrong separators fails on Windows.
        QCOMPARE(r.told.text, shown(r.expected.text));
        // The conversion is needed here for the "File:" line that Load() puts at the top. Details
        // without either path pass through it unchanged, and for a message that has none both
        // sides are empty.
        QCOMPARE(r.told.details, shown(r.expected.details));
    }

    // Every kind, told alone through the one Tell, has a title and a sentence of its own: none
    // comes back empty or with another kind's sentence.
    void tellIsTotal() {
        // Maps each sentence to the number of the kind that first used it, so that a repeated one
        // can be reported with both kinds.
        std::map<QString, int> texts;
        // Relies on Kind being numbered from 0 without gaps and on NoGameModule being its last
        // entry. A kind added behind it would be passed over here and in tableHasEveryKind, so
        // both ends must move with it. The loop also covers kinds the rows use only as parts, such
        // as LosesOwner: they too need a sentence when told alone.
        for (int k = 0; k <= int(Kind::NoGameModule); ++k) {
            // All kinds get the same facts, apart from the field below, so that two texts can
            // differ only through the wording of their kinds. The account and subject are made-up
            // words that fit no kind in particular.
            Problem problem(Kind(k), QStringLiteral("The account."), QStringLiteral("subject"));
            // NoEntry asks for a choice from a list, and Weapon is one, with entries 0 to 5.
            // Hearts is a plain number from 0 to 255 and serves all the other kinds.
            problem.field = Kind(k) == Kind::NoEntry ? Field::Weapon : Field::Hearts;  // a list's
            // Read for the kind that names the changed values, ChangedOnDisk, which with one entry
            // speaks of "your changes to" a single field.
            problem.fields = {Field::Hearts};
            // Several names is what the question about hard links is for, and 2 is the smallest
            // count that makes sense in it.
            problem.names = 2;
            // Stands for the number of files dropped at once. In the table that message comes from
            // TellManyDropped(3); here Tell() has to produce it from the problem alone.
            problem.dropped = 2;
            // The server's name is left unset, so the kinds about a running game are told about
            // RetroArch in this test.
            problem.port = 55355;
            // Tell() is used even for kinds that the table tells through another function, such as
            // ConfirmPutBack or ValuesNote. It has to have an answer for them as well, and for the
            // running game's kinds although the name passed is a file's.
            const Message told = duskvale::Tell(problem, kFile);
            // All kinds share one test function without rows, so a failure has to carry the kind's
            // number itself. The array is a named variable because QVERIFY2 takes a plain
            // character pointer, which must stay valid in each of the checks below.
            const QByteArray kind = QByteArray::number(k);
            // The message must keep the kind that was asked for. Callers and the other suites go
            // by the kind, so a fallback that answered under another one would be wrong even with
            // a good sentence.
            QVERIFY2(told.kind == Kind(k), kind.constData());
            // A title need only exist; it is not compared with others, since many kinds share one
            // such as "Save".
            QVERIFY2(!told.title.isEmpty(), kind.constData());
            // Checked before the text is put into the map, so that an empty one is reported as
            // empty and not as a repeat of another kind's.
            QVERIFY2(!told.text.isEmpty(), kind.constData());
            // emplace() leaves an existing entry alone and then returns its position with added
            // set to false. If kind 9 had the sentence of kind 4, at would point to the entry of
            // 4, and the failure would read "9 is told as 4:" followed by the sentence.
            const auto [at, added] = texts.emplace(told.text, k);
            // The sentence is filled in last. Each arg() replaces the lowest marker left in the
            // string, so a percent sign with a digit inside the sentence would be taken for a
            // marker if another arg() came after it.
            QVERIFY2(added, qPrintable(QStringLiteral("%1 is told as %2: %3")
                                           .arg(k)
                                           .arg(at->second)
                                           .arg(told.text)));
            // Without its facts (no field, a list's kind of a field that is none, others that
            // name none), a kind is still told.
            Problem withOthers = OfField(Kind(k), Field::Hearts);
            // Both entries are contradictory or incomplete: Lives is a number and has no entries
            // to choose from, and the FieldEmpty problem names no field. Telling them must not
            // depend on looking up a list or a label that is not there.
            withOthers.others = {OfField(Kind::NoEntry, Field::Lives), Problem(Kind::FieldEmpty)};
            // Three grades of missing facts: nothing but the kind, a field without the text typed
            // into it, and the same with the odd companions above. The second also pairs NoEntry
            // with Hearts, which is no list. The braces hold copies that live until the loop ends.
            for (const Problem& bare :
                 {Problem(Kind(k)), OfField(Kind(k), Field::Hearts), withOthers}) {
                // These texts stay out of the map: a kind that does not use the field is free to
                // say the same in all three cases, which would count as a repeat there.
                const Message alone = duskvale::Tell(bare, kFile);
                // Asks only that something is said, as the wording without facts is not fixed by
                // any row. The number printed is the kind's; which of the three problems failed
                // has to be found by trying them.
                QVERIFY2(!alone.title.isEmpty() && !alone.text.isEmpty(), kind.constData());
            }
        }
    }

    // Every kind has its row, or is a part of one.
    void tableHasEveryKind() {
        // A set, because several kinds have more than one row, for example Unknown, LeftAsItWas
        // and GameNotAnswering, and only their presence counts.
        std::set<int> told;
        // Takes the kind the code really returned, not the one the row expects, so kinds set by
        // tellers without a Problem, such as ManyDropped, are counted too. That the two agree is
        // eachKindIsTold's business. Parts are not looked at here.
        for (const Row& r : Rows()) told.insert(int(r.told.kind));
        // Kinds that serve as parts of another message and so are not the kind of any row. They
        // are entered by name, without a look into the rows. A new kind of this sort must be added
        // to the list, or the loop below stops at its number; a kind that is told by itself
        // belongs in the table instead, as listing it here would hide that its wording is not
        // checked.
        for (const Kind part :
             {Kind::LosesOwner, Kind::LosesAccessList, Kind::LosesPermissions,
              Kind::LosesAttributes, Kind::ReplacesCompressed, Kind::ReplacesPacked,
              Kind::ReplacesFromBackup, Kind::FileReadOnly, Kind::OwnedByOther,
              Kind::FolderNotWritable, Kind::DiskFull, Kind::FileVanished, Kind::NoBackupStore,
              Kind::BackupStoreUnusable, Kind::BackupNotWritten})
            told.insert(int(part));
        // Stops at the first kind that is neither told nor listed and prints its number, which is
        // its position in Kind. With several missing they come to light one run at a time.
        for (int kind = 0; kind <= int(Kind::NoGameModule); ++kind)
            QVERIFY2(told.count(kind), qPrintable(QString::number(kind)));
    }
};

// Generates a main with a QCoreApplication and no GUI, which is enough because messages are plain
// data and no box is opened; the suite runs without a display. The include after it brings in what
// moc generates for the class: Q_OBJECT stands in a source file here, not in a header, so its
// meta-object code has to be compiled as part of this one, after the class is defined.
QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
