// SPDX-License-Identifier: GPL-3.0-or-later
// The group of every kind, in one switch without a default: a kind added without its group does
// not build (-Werror=switch).
#include "problem.h"

namespace duskvale {

// Sorts each Kind of problem into the Group that decides how it is told. Tell chooses the title,
// the function that makes the text and the details by this group, and IsGameKind and the checks on
// field problems ask it too. It is a plain mapping without state. Moving a kind to another group
// therefore changes which function must hold its sentence, and where that function has no case for
// it the user can get an empty message.
Group GroupOf(Kind kind) {
    switch (kind) {
        case Kind::NameNotUtf8:
        case Kind::NotFound:
        case Kind::Folder:
        case Kind::NotRegular:
        case Kind::Empty:
        case Kind::TooLarge:
        case Kind::Unreadable:
        case Kind::Unsettled:
        case Kind::Damaged:
        case Kind::Unknown:
        case Kind::GameImage:
        case Kind::Layout:
            return Group::Load;
        case Kind::FieldEmpty:
        case Kind::FieldNotNumber:
        case Kind::FieldOutOfRange:
        case Kind::NoEntry:
            return Group::Field;
        case Kind::DanglingLink:
        case Kind::TargetNotFound:
        case Kind::NotReadForSave:
        case Kind::NotPacked:
        case Kind::NotCompressed:
        case Kind::CompressedMisread:
        case Kind::PackedMisread:
        case Kind::NotOpenedForWrite:
        case Kind::LeftAsItWas:
        case Kind::WriteFailedPartly:
        case Kind::OthersWroteMeanwhile:
        case Kind::ReplacedWhileSaving:
        case Kind::MisreadPutBack:
        case Kind::MisreadDamaged:
        case Kind::LeftAside:
        case Kind::NoNewFile:
        case Kind::ChangedNothingToSave:
            return Group::SaveRefusal;
        case Kind::FileReadOnly:
        case Kind::OwnedByOther:
        case Kind::FolderNotWritable:
        case Kind::DiskFull:
        case Kind::FileVanished:
            return Group::WriteCause;
        case Kind::NoBackupStore:
        case Kind::BackupStoreUnusable:
        case Kind::BackupNotWritten:
            return Group::BackupCause;
        case Kind::BackupUnreadable:
        case Kind::BackupNotAState:
        case Kind::NotReadForPutBack:
        case Kind::KeptChangingWhilePuttingBack:
            return Group::PutBack;
        case Kind::ChangedOnDisk:
            return Group::Question;
        // A question as well, but outside the Question group: Tell then titles it Put Back and
        // takes its text from putBackText, whereas saveText, which words the Question group, has
        // no sentence for it.
        case Kind::ConfirmPutBack:
            return Group::PutBack;
        case Kind::NoBackup:
        case Kind::HardLinks:
        case Kind::LosesMetadata:
            return Group::Question;
        // These stand in the parts of a larger question. saveText picks out the losses by
        // comparing with LosesOwner and LosesAttributes, so the four must stay neighbours in the
        // enum, with those two at the ends.
        case Kind::LosesOwner:
        case Kind::LosesAccessList:
        case Kind::LosesPermissions:
        case Kind::LosesAttributes:
        case Kind::ReplacesCompressed:
        case Kind::ReplacesPacked:
        case Kind::ReplacesFromBackup:
            return Group::QuestionPart;
        case Kind::NotClosed:
        case Kind::FolderNotSynced:
        case Kind::AsideKept:
            return Group::SavedBut;
        case Kind::ValuesNote:
        case Kind::ManyDropped:
        case Kind::NothingLoaded:
        case Kind::DropsEdits:
            return Group::Note;
        case Kind::GameNotAnswering:
        case Kind::GameNotReached:
        case Kind::GameAnswersOddly:
        case Kind::PortHeldByOther:
        case Kind::NoGameRunning:
        case Kind::NoDevice:
        case Kind::ManyDevices:
        case Kind::OtherSystem:
        case Kind::UnknownStatus:
        case Kind::NoMemoryShown:
            return Group::GameRefusal;
        case Kind::GameSwitched:
        case Kind::NothingWritten:
        case Kind::PartlyWritten:
        case Kind::SwitchedWhileWriting:
        case Kind::WriteRefused:
        case Kind::WritesOutOfReach:
        case Kind::OddGameValues:
        case Kind::ValuesNotHeld:
            return Group::GameWrite;
        // Grouped with the refusals to open a game, so its title is Open Running Game rather than
        // Save.
        case Kind::NoGameModule:
            return Group::GameRefusal;
    }
    // The return is still needed: a Kind cast from a number that the enum does not name would
    // otherwise run off the end of the function, which is undefined behaviour.
    return Group::Load;  // no kind comes here: the switch names every one
}

}  // namespace duskvale
