// SPDX-License-Identifier: GPL-3.0-or-later
// What a step of a load or a save found that the user is to be told or asked: a kind, chosen by
// the place that found it, with the technical account of what it found there. The player's
// sentences for each kind are made in one place, messages.cpp; the steps give facts, never
// sentences for the player. A step that gives a value or a problem returns a Result.
#pragma once

#include "state/fieldmap.h"
#include "state/formats/refusal.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace duskvale {

// The kinds stand in groups, in this order; messages.cpp tells the groups apart by it.
enum class Kind {
    // A file that is not loaded.
    NameNotUtf8,  // the name's bytes were lost when it was decoded
    NotFound,     // no file of that name, or it cannot be reached
    Folder,       // a folder, not a file
    NotRegular,   // a device, a pipe or a socket
    Empty,        // no bytes at all
    TooLarge,     // larger than any save state
    Unreadable,   // opening or reading it failed
    Unsettled,    // it kept changing while it was read
    Damaged,      // subject: the compression whose stream does not decode
    Unknown,      // subject: the compression, empty for none; no format claims what it holds
    GameImage,    // subject: the game's title; the game's ROM, not a save state
    Layout,       // subject: the emulator whose format claimed it and cannot place its memory

    // A field whose value has no byte; field: which one, subject: its text.
    FieldEmpty,
    FieldNotNumber,
    FieldOutOfRange,
    NoEntry,  // a list with nothing selected

    // A save that is not made, or not made whole.
    DanglingLink,       // the name is a link that leads nowhere
    TargetNotFound,     // the name leads to no file
    NotReadForSave,     // the file, read again to be saved, was refused; parts: the read's kind
    NotPacked,          // the edited memory could not be packed into the content
    NotCompressed,      // the content could not be encoded again
    CompressedMisread,  // the encoded file did not decode to the content
    PackedMisread,      // the packed content did not unpack to the edited memory
    NotOpenedForWrite,
    LeftAsItWas,           // writing failed; the file is as it was
    WriteFailedPartly,     // writing failed, and putting back the bytes written failed too
    OthersWroteMeanwhile,  // another program wrote into the file during the save; left as it is
    ReplacedWhileSaving,   // another program put a new file in the slot meanwhile
    MisreadPutBack,        // the file did not read back as written and was put back
    MisreadDamaged,        // ... and putting it back failed
    LeftAside,  // the new file did not take the old one's place, nor did the old one get its
                // name back; subject: the name the old one now has
    NoNewFile,             // no new file could be made beside the target
    ChangedNothingToSave,  // the file changed on disk, and the window holds no change to save
    // Why the system refused a save's write, as the file and its folder show it afterwards: the
    // part of NotOpenedForWrite, NoNewFile or LeftAsItWas; subject: the file, or for
    // FolderNotWritable its folder.
    FileReadOnly,       // the user's own file without the write permission
    OwnedByOther,       // another user's file, or folder, that the user may not write
    FolderNotWritable,  // the folder a new file would be made in
    DiskFull,           // no room left on the disk, or the user's quota used up
    FileVanished,       // no file of that name any more
    // Why a backup could not be kept, the part of NoBackup (or DiskFull):
    NoBackupStore,        // there is no folder for backups: no home folder, or none that exists
    BackupStoreUnusable,  // a folder of the store is a link, no folder, another's, open to others,
                          // or cannot be made
    BackupNotWritten,     // the copy could not be written into its folder

    // A backup that is not put back; subject: when it was kept.
    BackupUnreadable,              // account: why
    BackupNotAState,               // account: why it does not open
    NotReadForPutBack,             // the state it would replace cannot be read; account: why
    KeptChangingWhilePuttingBack,  // the state changed under every try

    // What a save asks before it writes. Answered yes, the step is run again.
    ChangedOnDisk,   // the file no longer holds what the window was loaded from; fields: the
                     // ones the user changed, which Save Anyway writes
    ConfirmPutBack,  // subject: when the backup was kept; dropsEdits: the window has edits
    NoBackup,        // account: why the backup could not be kept
    // The two below come of a save that replaces the file whole; parts: first why, one of the
    // Replaces kinds, where subject is the compression of ReplacesCompressed.
    HardLinks,      // names: the file's names
    LosesMetadata,  // parts: then the losses below; account: the reasons
    LosesOwner,
    LosesAccessList,
    LosesPermissions,
    LosesAttributes,
    ReplacesCompressed,
    ReplacesPacked,  // the format keeps the game's memory compressed
    ReplacesFromBackup,

    // Written, but the user should still know.
    NotClosed,        // account: the system's reason
    FolderNotSynced,  // account: the system's reason
    AsideKept,        // the old state, moved aside, was not removed; subject: its name now,
                      // account: the system's reason

    // Loaded, with values the user should know of.
    ValuesNote,
    // More than one file dropped on the window; dropped: how many.
    ManyDropped,
    // Save before any state was loaded.
    NothingLoaded,
    // Opening the running game while the window holds changes to a file that are not saved.
    DropsEdits,

    // The running game, which the messages name as its server does, at its port. Its read
    // refused:
    GameNotAnswering,  // nothing answers at the port; subject: the retroarch.cfg that turns the
                       // network commands off, where one does
    GameNotReached,    // the editor's socket failed
    GameAnswersOddly,  // what answers at the port answers nothing as RetroArch does
    PortHeldByOther,   // another account's socket is bound at the port; nothing was sent
    NoGameRunning,     // RetroArch runs no game; subject: the device that shows its own menu
                       // instead (an FXPak Pro), where one does
    NoDevice,          // a usb2snes server offers no device
    ManyDevices,       // subject: the devices a usb2snes server offers, a line each
    OtherSystem,       // subject: the system RetroArch names
    UnknownStatus,     // RetroArch's answer is none the editor knows
    NoMemoryShown,     // subject: the game; its core shows none of the game's memory
    // Its write refused or failed:
    GameSwitched,          // subject: the game RetroArch runs now
    NothingWritten,        // parts: why, the kind of a refused read
    PartlyWritten,         // parts: why, GameNotAnswering or GameNotReached
    SwitchedWhileWriting,  // another game started as the writes went; subject: its name, empty
                           // when RetroArch then ran none the editor knows
    WriteRefused,          // RetroArch answered a write with an error
    WritesOutOfReach,      // the server (QUsb2Snes) reaches only the FXPak's copy of the
                           // console's memory
    // What a write into it asks: the game's values lie outside the fields' ranges.
    OddGameValues,
    // Written, but the game no longer holds every value written.
    ValuesNotHeld,
    // The editor's part for running games could not be loaded.
    NoGameModule,
};

// What a kind is to the messages: which sentences tell it, under which title, and whether its
// account is its details. Every kind has one, given by GroupOf's switch, which names each kind.
enum class Group {
    Load,          // a file that is not loaded
    Field,         // a field whose value has no byte
    SaveRefusal,   // a save that is not made, or not made whole
    WriteCause,    // why the system refused a save's write, as a part of one
    BackupCause,   // why a backup could not be kept, as a part of the question
    PutBack,       // a backup that is not put back, and the question before it is
    Question,      // what a save asks before it writes
    QuestionPart,  // a part of a question: what a save that replaces the file loses or is
    SavedBut,      // written, but the user should still know
    Note,          // what the window tells or asks of itself: values of a load, many files,
                   // nothing loaded, edits the running game would drop
    GameRefusal,   // the running game's read refused
    GameWrite,     // a write into the running game refused, asked about, or not held
};
Group GroupOf(Kind kind);

struct Problem {
    explicit Problem(Kind kind, QString account = {}, QString subject = {})
        : kind(kind), account(std::move(account)), subject(std::move(subject)) {}

    Kind kind;
    QString account;  // the technical account, for the details; empty where there is none
    QString subject;  // the compression, emulator, title or text that the kind names
    QList<Kind> parts;
    // A field's kinds: the field, and the other fields whose values have no byte either, each
    // with its own kind, in the field map's order.
    std::optional<Field> field = std::nullopt;
    std::vector<Problem> others;
    QList<Field> fields;  // the fields ChangedOnDisk names, in the field map's order
    qint64 names = 0;     // HardLinks: how many names (hard links) the file has
    bool dropsEdits = false;  // ConfirmPutBack: the window holds edits the backup replaces
    qint64 dropped = 0;       // ManyDropped: how many files were dropped
    // SwitchedWhileWriting: another game was found running after the writes, named by subject,
    // which is empty where the server names none; false when what runs could not be asked.
    bool runsAnother = false;
    // The running game's: the port it is looked for at, who serves it and what turns it on, as
    // its protocol words them; server and turnOn are empty for RetroArch's.
    quint16 port = 0;
    QString server;
    QString turnOn;
};

// A value, or the problem that kept the step from giving one.
template <class T>
using Result = Expected<T, Problem>;

// The problem of a codec's, container's or format's refusal.
inline Problem ProblemOf(const Refused& refusal) {
    Kind kind = Kind::Layout;
    switch (refusal.why) {
        case Refused::Damaged:
            kind = Kind::Damaged;
            break;
        case Refused::NotCompressed:
            kind = Kind::NotCompressed;
            break;
        case Refused::Layout:
            kind = Kind::Layout;
            break;
        case Refused::TooLarge:
            kind = Kind::TooLarge;
            break;
        case Refused::Unknown:
            kind = Kind::Unknown;
            break;
        case Refused::GameImage:
            kind = Kind::GameImage;
            break;
        case Refused::NotPacked:
            kind = Kind::NotPacked;
            break;
        case Refused::CompressedMisread:
            kind = Kind::CompressedMisread;
            break;
        case Refused::PackedMisread:
            kind = Kind::PackedMisread;
            break;
    }
    return Problem(kind, refusal.account, refusal.subject);
}

}  // namespace duskvale
