// SPDX-License-Identifier: GPL-3.0-or-later
// Each kind has its sentence here and nowhere else. A load's refusal names the file by its name
// and says what to do next, and its details give the full name and the account of the step that
// refused it; a save's message names the file by the name it was loaded as, and its details are
// the account alone. The lists a sentence holds (the known formats, the odd values) are made here.
#include "messages.h"

#include "state/formats/format.h"
#include "state/number.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

namespace duskvale {

namespace {

// Turns a Problem into the Message the user sees: a title, a text and details. Tell sorts by
// GroupOf and hands the problem to one of the static functions here, which lean on each other:
// putBackText falls back on saveText, and gameText asks servedText first when the problem names a
// server. The other public functions either change the title or text that Tell gave, or build a
// message from values that a Problem does not carry. Nothing is kept between calls; what a
// sentence needs comes in the problem's fields, whose meaning depends on its kind.
class Messages {
    // The argument is the context under which translations are looked up, so renaming it would
    // lose them. The free functions below call Messages::tr to share it. The macro ends in private
    // access, hence the public label after it.
    Q_DECLARE_TR_FUNCTIONS(duskvale::Messages)

public:
    static QString loadRefusal(const Problem& problem, const QString& fileName);
    static QString saveText(const Problem& problem, const QString& fileName);
    // The names joined as a sentence lists them: "Lives, Hearts and Current Stage".
    static QString listed(QStringList names);
    static QString knownFormats();
    static QString account(const Problem& problem);
    static QString replacing(const Problem& problem);
    static QString warning(const Problem& problem);
    static QString putBackText(const Problem& problem, const QString& fileName);
    static QString lost(Kind kind);
    // answered: the game was open and answered before, so that silence now means RetroArch
    // quit or closed it rather than that its commands are off.
    static QString gameText(const Problem& problem, const QString& game, bool answered = false);
    // Why the system refused a save's write and what to do about it, from its part; otherwise
    // where none was found.
    static QString refusedWrite(const Problem& problem, const QString& otherwise = {});
    // Why a backup could not be kept, as the end of a sentence.
    static QString backupNotKept(Kind why);
    // One line of a message that names several fields whose values have no byte.
    static QString fieldLine(const Problem& problem);
    // The same for a game that another server than RetroArch serves, named in the problem.
    static QString servedText(const Problem& problem, const QString& game);
};

// A field's name and a list's entry in the editor's language, as the window shows them.
QString Name(Field field) {
    // translate takes a C string, so the name must end in a zero byte: a whole literal does, while
    // a view of a part of one would run on past its end.
    return QCoreApplication::translate("FieldMap", Spec(field).name.data());
}
// Looks up the same FieldMap context as Name, and the same rule holds for the view: it must reach
// to the end of its literal.
QString Entry(std::string_view entry) {
    return QCoreApplication::translate("FieldMap", entry.data());
}

// Whether a field's kind carries its facts: the field, and for a list the entries to choose
// from.
bool NamesItsField(const Problem& problem) {
    // saveText and fieldLine read the field without another check and, for NoEntry, the first and
    // last entry of its list. This test is what keeps them from an empty optional or an empty
    // list.
    return problem.field && (problem.kind != Kind::NoEntry || !Spec(*problem.field).entries.empty());
}

// No name gives an empty text and one name gives itself. With three, the last is taken off and the
// others are joined by commas, so Lives, Hearts, Keys becomes "Lives, Hearts and Keys". The list
// is a copy, so the caller's stays whole.
QString Messages::listed(QStringList names) {
    if (names.size() < 2) return names.join(QString());
    const QString last = names.takeLast();
    return tr("%1 and %2").arg(names.join(QStringLiteral(", ")), last);
}

QString Messages::knownFormats() { return listed(KnownFormats()); }

// The text of a load's refusal. The subject means something else from kind to kind: the
// compression for TooLarge and Damaged, the format for Layout. Only the last part of the path is
// shown, since Tell puts the full name into the details.
QString Messages::loadRefusal(const Problem& problem, const QString& fileName) {
    const QString name = Quoted(QFileInfo(fileName).fileName());
    switch (problem.kind) {
        case Kind::NameNotUtf8:
            return tr("The name of %1 holds bytes that are not UTF-8 text, which the editor "
                      "cannot pass on to the system. Give the file a new name, then load it again.")
                .arg(name);
        case Kind::NotFound:
            return tr("%1 could not be found or opened: it may have been moved, renamed or "
                      "deleted. Pick it again from the emulator's states folder.")
                .arg(name);
        case Kind::Folder:
            return tr("%1 is a folder, not a save state. Choose a save state inside it.").arg(name);
        case Kind::NotRegular:
            return tr("%1 is not an ordinary file (it may be a device or a pipe), so it holds no "
                      "save state. Pick a file from the emulator's states folder.")
                .arg(name);
        case Kind::Empty:
            return tr("%1 is empty. If the emulator is still saving into it, wait a moment and "
                      "load it again; otherwise save the state again in the emulator.")
                .arg(name);
        case Kind::TooLarge:
            // A subject means that the file is compressed and its unpacked content is too large;
            // without one, the file itself is.
            if (!problem.subject.isEmpty()) {
                // Both texts go in by one arg call. Chained calls would search the file name as
                // well, so a file named "a%2" would swallow the second text.
                return tr("%1 is %2-compressed and unpacks to far more than any save state "
                          "holds, so it is not one. Pick a file from the emulator's states "
                          "folder.")
                    .arg(name, problem.subject);
            }
            return tr("%1 is far larger than any save state, so it is not one. Pick a file from "
                      "the emulator's states folder.")
                .arg(name);
        case Kind::Unsettled:
            return tr("%1 kept changing while it was read, perhaps because the emulator is still "
                      "saving into it. Wait a moment, then load it again.")
                .arg(name);
        case Kind::Damaged:
            return tr("%1 is a damaged or incomplete %2-compressed file: it may have been cut "
                      "short while it was written. Save the state again in the emulator.")
                .arg(name, problem.subject);
        case Kind::Unknown:
            return tr("%1 is not a save state this editor knows. Pick a file from the emulator's "
                      "states folder; the editor opens the save states of %2.")
                .arg(name, knownFormats());
        case Kind::GameImage:
            return tr("%1 is the game itself, not a save state. Pick the state, not the game: "
                      "the file the emulator saved into its states folder.")
                .arg(name);
        // The general wording is made first and replaced for two formats whose states depend on
        // more than a version. A subject of RetroArch gives "come from another core or core
        // version".
        case Kind::Layout: {
            const QString& format = problem.subject;
            QString other = tr("another %1 version").arg(format);
            if (format == u"RetroArch") other = tr("another core or core version");
            if (format == u"Mednafen") other = tr("another Mednafen version or module");
            return tr("%1 is a %2 state that this editor cannot read safely: it may be cut short, "
                      "come from %3, or be of another game. Save the state again in the emulator, "
                      "then load the new file.")
                .arg(name, format, other);
        }
        case Kind::Unreadable:
            return tr("%1 could not be read: you may not have the permission to read it, or the "
                      "disk may have a problem. Check its permissions, or save the state again in "
                      "the emulator.")
                .arg(name);
        // Each kind of the Load group has a case above. Because of this default the compiler does
        // not report a missing one, so a kind added to that group needs its sentence here, or its
        // message has no text.
        default:
            return {};  // not a load's refusal
    }
}

// The details of the kinds whose account is made from their facts.
QString Messages::account(const Problem& problem) {
    // The kinds without a case, the greater part, bring their details ready made in account.
    switch (problem.kind) {
        case Kind::Unknown:
            // As in loadRefusal, the subject names a compression; when it is empty the file was
            // looked at as it stands.
            if (problem.subject.isEmpty()) {
                return tr("It is not a save state this editor knows. It opens the save states of "
                          "%1.")
                    .arg(knownFormats());
            }
            return tr("It is %1-compressed, but what it holds is not a save state this editor "
                      "knows. It opens the save states of %2.")
                .arg(problem.subject, knownFormats());
        case Kind::GameImage:
            return tr("It holds the internal header of a SNES game's ROM, which names the game "
                      "\u201C%1\u201D; a save state holds none.")
                .arg(problem.subject);
        // The first part says why the file no longer opens, and the details are those of that
        // kind: with Unknown there, the list of known formats. That part must not be
        // NotReadForSave itself, since the copy keeps its parts and the call would never end.
        case Kind::NotReadForSave: {
            Problem read = problem;
            read.kind = problem.parts.value(0, Kind::Unreadable);
            return account(read);
        }
        default:
            return problem.account;
    }
}

// What a save that replaces the file says before its question.
QString Messages::replacing(const Problem& problem) {
    // The result is a predicate that follows the file's name in "%1 %2, so Save writes it as a new
    // file". A put-back from a backup goes before the other reasons. ReplacesPacked, or a missing
    // subject, gives the packed wording; only then is the subject used, so "gzip" gives "is
    // gzip-compressed".
    if (problem.parts.contains(Kind::ReplacesFromBackup)) return tr("is put back from a backup");
    if (problem.parts.contains(Kind::ReplacesPacked) || problem.subject.isEmpty())
        return tr("keeps the game's memory compressed");
    return tr("is %1-compressed").arg(problem.subject);
}

// What a save or a put-back that was made should still tell.
QString Messages::warning(const Problem& problem) {
    // Gives the end of a sentence that began with "was saved, but:" or "was put back, but:", hence
    // the small first letter. Whatever is neither NotClosed nor AsideKept is told as
    // FolderNotSynced, so callers must pass only these three kinds.
    if (problem.kind == Kind::NotClosed)
        return tr("closing the file afterwards failed: %1").arg(problem.account);
    if (problem.kind == Kind::AsideKept) {
        return tr("the state as it was is still beside it as %1 (a hidden file), which could "
                  "not be removed: %2")
            .arg(Quoted(problem.subject), problem.account);
    }
    return tr("the system could not put its folder onto the disk (%1), so a crash now may still "
              "bring back the old state.")
        .arg(problem.account);
}

// Words the problems that belong to a put-back and leaves the rest to saveText, because putting
// back can fail in the same ways as saving. For the kinds about the backup itself, the subject
// tells where it is kept.
QString Messages::putBackText(const Problem& problem, const QString& fileName) {
    const QString name = Quoted(fileName);
    switch (problem.kind) {
        case Kind::BackupUnreadable:
            return tr("The backup of %1 kept at %2 could not be read. Nothing was written.")
                .arg(name, problem.subject);
        case Kind::BackupNotAState:
            return tr("The backup of %1 kept at %2 no longer opens as a save state, so it is not "
                      "put back. Nothing was written.")
                .arg(name, problem.subject);
        case Kind::NotReadForPutBack:
            return tr("%1 could not be read, so nothing was put back.").arg(name);
        case Kind::KeptChangingWhilePuttingBack:
            return tr("%1 kept changing while the backup was being put back, so nothing was put "
                      "back.")
                .arg(name);
        case Kind::ConfirmPutBack:
            // The longer question is asked only when the window holds edits, which the put-back
            // would drop.
            return problem.dropsEdits
                       ? tr("Put back the backup of %1 kept at %2?\n\nThe state as it is now is "
                            "kept as a backup first, and the values in the window are dropped.")
                             .arg(name, problem.subject)
                       : tr("Put back the backup of %1 kept at %2?\n\nThe state as it is now is "
                            "kept as a backup first.")
                             .arg(name, problem.subject);
        // The same three kinds that saveText tells of a save; they are caught here so that the
        // sentence speaks of the backup, and warning supplies the end for both.
        case Kind::NotClosed:
        case Kind::FolderNotSynced:
        case Kind::AsideKept:
            return tr("The backup was put back, but: %1").arg(warning(problem));
        default:
            return saveText(problem, fileName);
    }
}

// One sentence for each loss, for LosesMetadata to string together. The empty text for other kinds
// matters: PartText uses it to tell a loss from a reason for replacing the file.
QString Messages::lost(Kind kind) {
    switch (kind) {
        case Kind::LosesOwner:
            return tr(
                "The saved file cannot keep the old one's owner or group; it will belong to "
                "you.");
        case Kind::LosesAccessList:
            return tr(
                "The saved file cannot keep the old one's access list: the people and "
                "groups it names lose their access.");
        case Kind::LosesPermissions:
            return tr("The saved file cannot keep the old one's permissions.");
        case Kind::LosesAttributes:
            return tr("Some of the file's extended attributes cannot be carried over.");
        default:
            return {};  // not a loss
    }
}

// The text for a save's refusals, its questions and its warnings. Each kind of the groups Field,
// SaveRefusal, Question and SavedBut has a case, and other kinds give an empty text. As in
// loadRefusal, the default keeps the compiler from reporting a missing case.
QString Messages::saveText(const Problem& problem, const QString& fileName) {
    const QString name = Quoted(fileName);
    // The smallest and largest number a field can store, as text, for the cases below that tell
    // the user what to type.
    const auto range = [&](Field field) {
        return std::pair{QString::number(SmallestStored(field)),
                         QString::number(LargestStored(field))};
    };
    // Several bad values are told in one list, the problem itself first and then its others. This
    // comes before the check of a single field because fieldLine copes by itself with a problem
    // that names no field.
    if (GroupOf(problem.kind) == Group::Field && !problem.others.empty()) {
        QStringList lines{fieldLine(problem)};
        for (const Problem& other : problem.others) lines << fieldLine(other);
        return tr("These values cannot be saved:\n\n%1\n\nNothing was written.")
            .arg(lines.join(u'\n'));
    }
    // From here on the four kinds of the Field group may read the field, and NoEntry the ends of
    // its list, without checking again. Without this return, a problem lacking them would be
    // undefined behaviour.
    if (GroupOf(problem.kind) == Group::Field && !NamesItsField(problem))
        return tr("A value in the window cannot be saved.\n\nNothing was written.");
    switch (problem.kind) {
        case Kind::FieldEmpty: {
            const auto [low, high] = range(*problem.field);
            return tr("%1 is empty. Type a number from %2 to %3.\n\nNothing was written.")
                .arg(Name(*problem.field), low, high);
        }
        case Kind::FieldNotNumber: {
            const auto [low, high] = range(*problem.field);
            // The subject is what was typed. It is cut to its first 40 characters, so that a long
            // text pasted into the field cannot swell the message.
            return tr("%1 cannot be saved as \u201C%2\u201D: that is not a number. Type a number "
                      "from %3 to %4, in digits.\n\nNothing was written.")
                .arg(Name(*problem.field), problem.subject.left(40), low, high);
        }
        case Kind::FieldOutOfRange: {
            const auto [low, high] = range(*problem.field);
            return tr("%1 cannot be saved as \u201C%2\u201D: it takes numbers from %3 to "
                      "%4.\n\nNothing was written.")
                .arg(Name(*problem.field), problem.subject.left(40), low, high);
        }
        // Names only the first and the last entry, however long the list is.
        case Kind::NoEntry: {
            const FieldSpec& spec = Spec(*problem.field);
            return tr("Choose an entry for %1 (%2 to %3).\n\nNothing was written.")
                .arg(Name(spec.field), Entry(spec.entries.front()), Entry(spec.entries.back()));
        }
        case Kind::DanglingLink:
            return tr("%1 is a link that leads to no file, or round in a circle, so there is "
                      "nothing to save into. Nothing was written.")
                .arg(name);
        case Kind::TargetNotFound:
            return tr("%1 could not be found, so there is nothing to save into. Nothing was "
                      "written, and your values are still in the window: save the state in the "
                      "emulator again, then save here again.")
                .arg(name);
        case Kind::NotReadForSave:
            return tr("%1 could not be saved: read again to be written, it no longer opens as a "
                      "save state (Show Details says why). Nothing was written, and your values "
                      "are still in the window. If the emulator is saving into it, wait a moment "
                      "and save again; otherwise save the state in the emulator again, then save "
                      "here again.")
                .arg(name);
        case Kind::NotPacked:
            return tr("%1 could not be saved. The edited state could not be packed again. "
                      "Nothing was written.")
                .arg(name);
        case Kind::NotCompressed:
            return tr("%1 could not be saved. The state could not be compressed again. Nothing "
                      "was written.")
                .arg(name);
        case Kind::CompressedMisread:
            return tr("%1 could not be saved. The compressed state did not read back as written. "
                      "Nothing was written.")
                .arg(name);
        case Kind::PackedMisread:
            return tr("%1 could not be saved. The packed state did not read back as edited. "
                      "Nothing was written.")
                .arg(name);
        case Kind::NotOpenedForWrite:
            // refusedWrite finds the cause in the problem's parts; the advice passed along with it
            // is shown only when it finds none.
            return tr("%1 could not be opened for writing. Nothing was written, and your values "
                      "are still in the window.\n\n%2")
                .arg(name, refusedWrite(problem, tr("Check that you may write it and that no "
                                                    "other program holds it open, then save "
                                                    "again.")));
        case Kind::LeftAsItWas: {
            // No advice is passed here, so an unknown cause gives an empty text, and the blank
            // line is added only when something follows it.
            const QString why = refusedWrite(problem);
            const QString text = tr("%1 could not be saved. The file was left as it was, and "
                                    "your values are still in the window.")
                                     .arg(name);
            return why.isEmpty() ? text : text + QStringLiteral("\n\n") + why;
        }
        case Kind::WriteFailedPartly:
            return tr("%1 could not be saved, and putting back the bytes already written failed "
                      "too: part of the eight values may have been written. Your values are "
                      "still in the window.")
                .arg(name);
        case Kind::ReplacedWhileSaving:
            return tr("While %1 was being saved, another program (perhaps the emulator) put a new "
                      "file in its place, so your values did not reach it. They are still in the "
                      "window: save again to write them.")
                .arg(name);
        case Kind::MisreadPutBack:
            return tr("%1 did not read back as saved, so it was put back as it was. Your values "
                      "are still in the window.")
                .arg(name);
        case Kind::MisreadDamaged:
            return tr("%1 did not read back as saved, and putting it back failed: it may be "
                      "damaged. Your values are still in the window, and a copy of the state as "
                      "it was is among the editor's backups.")
                .arg(name);
        case Kind::LeftAside:
            return tr("%1 could not be saved, and the state as it was could not be given its name "
                      "back: it is now %2, a hidden file in the same folder. Give it its name "
                      "again to keep it. Your values are still in the window.")
                .arg(name, Quoted(problem.subject));
        // Here the fallback advice speaks of the folder and the disk's room, since the save makes
        // a new file instead of writing into the old one.
        case Kind::NoNewFile:
            return tr("%1 could not be saved: no new file could be made in its folder. Nothing "
                      "was written, and your values are still in the window.\n\n%2")
                .arg(name, refusedWrite(problem, tr("Check that you may write its folder and that "
                                                    "the disk has room, then save again.")));
        case Kind::ChangedNothingToSave:
            return tr("%1 has changed on disk since it was loaded, perhaps because the emulator "
                      "saved into it. You had changed none of its values, so nothing was written; "
                      "the window now shows the file as it is.")
                .arg(name);
        // The problem's fields are the ones the user changed, listed by their names: Lives and
        // Hearts give "save your changes to Lives and Hearts into it anyway".
        case Kind::ChangedOnDisk: {
            QStringList names;
            for (const Field field : problem.fields) names << Name(field);
            return tr("%1 has changed on disk since it was loaded, perhaps because the emulator "
                      "saved into it.\n\nReload it and drop your changes, save your changes to %2 "
                      "into it anyway (its other values stay as the file now holds them), or "
                      "cancel?")
                .arg(name, listed(names));
        }
        case Kind::NoBackup:
            // The first part says why no copy was kept. Without one, the general reason is given,
            // so the sentence always has its end.
            return tr("A copy of %1 as it is now could not be kept before saving: %2\n\nSave it "
                      "without that copy?")
                .arg(name, backupNotKept(problem.parts.value(0, Kind::BackupNotWritten)));
        // The number of names counts the one being saved, so a file with 2 names has one other,
        // which keeps the old state.
        case Kind::HardLinks:
            return tr("%1 %2, so Save writes it as a new file and puts it in the old one's "
                      "place.\n\n%3\n\nSave it all the same?")
                .arg(name, replacing(problem),
                     tr("The file has %1 names (hard links). Only this name will lead to the "
                        "saved state; the other names keep the state as it was.")
                         .arg(problem.names));
        // The parts hold two sorts of kinds: the losses, gathered here, and the reasons for
        // writing a new file, which replacing looks for in the same list.
        case Kind::LosesMetadata: {
            QStringList losses;
            // Goes by the enum's order, so what stands between the two ends counts as a loss. With
            // LosesOwner and LosesPermissions among the parts, their two sentences follow each
            // other with a blank between them.
            for (const Kind part : problem.parts)
                if (part >= Kind::LosesOwner && part <= Kind::LosesAttributes) losses << lost(part);
            return tr("%1 %2, so Save writes it as a new file and puts it in the old one's "
                      "place.\n\n%3\n\n(%4)\n\nSave it all the same?")
                .arg(name, replacing(problem), losses.join(u' '), problem.account);
        }
        case Kind::OthersWroteMeanwhile:
            return tr("Another program (perhaps the emulator) wrote into %1 while it was being "
                      "saved, so your values did not reach it, and what that program wrote was "
                      "left as it is. Your values are still in the window: the next Save asks "
                      "whether to build on the new state.")
                .arg(name);
        case Kind::NotClosed:
        case Kind::FolderNotSynced:
        case Kind::AsideKept:
            return tr("%1 was saved, but: %2").arg(name, warning(problem));
        default:
            return {};  // not a save's
    }
}

// Gives a clause with a small first letter, which saveText puts after "could not be kept before
// saving:". Tell also uses it alone, as the text of the BackupCause group.
QString Messages::backupNotKept(Kind why) {
    switch (why) {
        case Kind::NoBackupStore:
            return tr(
                "there is no folder for backups, as your home folder is not set or does not "
                "exist.");
        case Kind::BackupStoreUnusable:
            return tr(
                "the folder of the backups cannot be used: it must be a folder of yours "
                "that no one else may write (Show Details says what is wrong with it).");
        // A cause of writing in general, from the WriteCause group, but worded here for the disk
        // that holds the backups rather than the one that holds the state.
        case Kind::DiskFull:
            return tr("the disk that holds the backups is full.");
        // Shares its text with the default, so an unexpected cause still gives a whole sentence
        // and never an empty one.
        case Kind::BackupNotWritten:
        default:
            return tr(
                "the copy could not be written into the folder of the backups (Show "
                "Details says why).");
    }
}

QString Messages::fieldLine(const Problem& problem) {
    //: A line of the list of values that cannot be saved, for a value the editor cannot name.
    if (GroupOf(problem.kind) != Group::Field || !NamesItsField(problem))
        return tr("A value in the window cannot be saved.");
    // The check above has made sure of the field, so it can be read here. It is made for each line
    // anew, as the problems in one list can differ in what they carry.
    const Field field = *problem.field;
    const QString low = QString::number(SmallestStored(field));
    const QString high = QString::number(LargestStored(field));
    // Quoted and cut at 40 characters like the single message, so a line shows at most that much
    // of what was typed.
    const QString typed = tr("\u201C%1\u201D").arg(problem.subject.left(40));
    switch (problem.kind) {
        case Kind::FieldEmpty:
            //: A line of the list of values that cannot be saved.
            return tr("%1 is empty: type a number from %2 to %3.").arg(Name(field), low, high);
        case Kind::FieldNotNumber:
            return tr("%1 holds %2, which is not a number: type a number from %3 to %4.")
                .arg(Name(field), typed, low, high);
        case Kind::FieldOutOfRange:
            return tr("%1 holds %2: it takes numbers from %3 to %4.")
                .arg(Name(field), typed, low, high);
        // Of the Field group only NoEntry is left at this point, and for it the check above has
        // also ruled out an empty list. The default is there to give every path a return value.
        case Kind::NoEntry:
        default: {
            const FieldSpec& spec = Spec(field);
            return tr("%1 has no entry chosen: choose one (%2 to %3).")
                .arg(Name(field), Entry(spec.entries.front()), Entry(spec.entries.back()));
        }
    }
}

// A name as a shell command takes it, whatever it holds.
QString ShellQuoted(QString name) {
    // Inside single quotes a POSIX shell expands nothing, so spaces and dollar signs need no care;
    // only the quote itself must leave the quotes. The text it's becomes 'it'\''s': close, an
    // escaped quote, open again.
    return u'\'' + name.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// Words the cause of a refused write with its remedy. The subject goes into the commands, so it
// must be the path they are to act on: the file, or for FolderNotWritable the folder.
QString Messages::refusedWrite(const Problem& problem, const QString& otherwise) {
    const QString quoted = ShellQuoted(problem.subject);
    // A save's problem carries its cause as the first part, while Tell passes problems of the
    // WriteCause group, whose own kind is the cause. A problem without parts, such as a bare
    // LeftAsItWas, is looked up by its kind, matches no case and gets the fallback.
    switch (problem.parts.value(0, problem.kind)) {
        case Kind::FileReadOnly:
#ifdef Q_OS_WIN
            return tr(
                "The file is read-only. Clear Read-only in its Properties, then save "
                "again.");
#else
            return tr("The file is read-only. Make it writable, for example with this command "
                      "in a terminal, then save again:\n\nchmod u+w %1")
                .arg(quoted);
#endif
        case Kind::OwnedByOther:
            // The user's shell fills in $USER when the command is run; it stands outside the
            // quoted path, where it would be taken literally.
            return tr("The file belongs to another user, who alone may write it. Copy it into a "
                      "folder of yours and load the copy, or have it made yours, for example "
                      "with this command in a terminal, then save again:\n\nsudo chown "
                      "\"$USER\" %1")
                .arg(quoted);
        // The two systems need different remedies, and only the second text holds a command. So
        // the first shows the folder in the language's quotation marks and the second shows it
        // quoted for the shell.
        case Kind::FolderNotWritable:
#ifdef Q_OS_WIN
            return tr("This state is saved as a new file put in the old one's place, and you may "
                      "not make files in its folder %1. Allow yourself to write the folder, or "
                      "copy the state into a folder of yours and load the copy, then save again.")
                .arg(Quoted(problem.subject));
#else
            return tr("This state is saved as a new file put in the old one's place, and you may "
                      "not make files in its folder. Make the folder writable, for example with "
                      "this command in a terminal, or copy the state into a folder of yours and "
                      "load the copy, then save again:\n\nchmod u+w %1")
                .arg(quoted);
#endif
        case Kind::DiskFull:
            return tr(
                "The disk is full. Make room on it, for example by deleting files you no "
                "longer need, then save again.");
        case Kind::FileVanished:
            return tr(
                "The file is no longer there: it may have been moved, renamed or deleted. "
                "Save the state in the emulator again, then save here again: the editor "
                "then asks before it writes your changes into the new file.");
        default:
            return otherwise;
    }
}

// The running game's sentences; game is its name as RetroArch gives it.
QString Messages::gameText(const Problem& problem, const QString& game, bool answered) {
    // The text is looked for in three steps: first the one kind whose sentence names its own
    // server, then the wording for the server in the problem, then RetroArch's. A problem without
    // a server is taken as RetroArch's.
    const QString port = QString::number(problem.port);
    if (problem.kind == Kind::WritesOutOfReach)
        return tr(
            "QUsb2Snes reaches only the FXPak Pro's copy of the game's memory, not the "
            "console's, so your changes would not reach the game, and nothing was written. "
            "The window shows and follows the values; to change them, use SNI instead, "
            "which writes into the console's own memory.");
    if (!problem.server.isEmpty()) {
        const QString text = servedText(problem, game);
        // An empty text means that servedText has no sentence for the kind, and the switch below
        // goes on. NothingWritten from another server passes this way: its case below unwraps the
        // cause and calls again with the server still set, so the cause is told of that server.
        if (!text.isEmpty()) return text;
    }
    switch (problem.kind) {
        case Kind::GameNotAnswering: {
            // A subject means that a configuration file has the commands turned off, which
            // explains the silence better than a game that was closed; so the longer advice is
            // given then, even if the game answered before.
            if (answered && problem.subject.isEmpty()) {
                return tr("RetroArch no longer answers at port %1: it may have quit, or closed "
                          "the game. Start it again with the game, then open the running game "
                          "again.")
                    .arg(port);
            }
            QString text = tr("RetroArch does not answer on this computer at port %1. Start "
                              "RetroArch with the game, and turn on its network commands: "
                              "Settings > Network > Network Commands, or network_cmd_enable = "
                              "\"true\" in retroarch.cfg.")
                               .arg(port);
            // The file's name is added as a sentence of its own, after the first text has been
            // filled in.
            if (!problem.subject.isEmpty())
                text += u' ' + tr("%1 has them turned off.").arg(Quoted(problem.subject));
            return text;
        }
        case Kind::GameAnswersOddly:
            return tr("Something answers at port %1 on this computer, but not as RetroArch does: "
                      "another program may be using the port. Close that program, or give "
                      "RetroArch another port (network_cmd_port in retroarch.cfg), then open the "
                      "running game again.")
                .arg(port);
        case Kind::GameNotReached:
            return tr("The editor could not talk to RetroArch at port %1.").arg(port);
        case Kind::PortHeldByOther:
            return tr("Another account on this computer holds RetroArch's port %1, so it could "
                      "read what the editor sends there and answer in RetroArch's place. The "
                      "editor sent nothing. Close the program of that account that holds the "
                      "port, or give RetroArch another port (network_cmd_port in retroarch.cfg), "
                      "then open the running game again.")
                .arg(port);
        case Kind::NoGameRunning:
            return tr(
                "RetroArch runs no game. Load Duskvale in RetroArch, then open the running "
                "game again.");
        case Kind::OtherSystem:
            return tr("RetroArch runs a game of another system (%1), not a Super Nintendo game. "
                      "Load Duskvale with a Super Nintendo core.")
                .arg(problem.subject);
        case Kind::NoMemoryShown:
            // The subject is the game's name here. GameName stands in when it is empty, so that
            // the sentence does not quote nothing.
            return tr("RetroArch runs %1 with a core that shows none of the game's memory, so "
                      "its values cannot be read or changed while it plays. Save a state in "
                      "RetroArch and load that file here instead, or run the game with another "
                      "core, such as bsnes-mercury, Snes9x or Mesen-S.")
                .arg(Quoted(GameName(problem.subject)));
        case Kind::GameSwitched:
            // The subject is the game that runs now, and game is the one whose values the window
            // shows.
            return tr("RetroArch now runs %1, not %2. Nothing was written; open the running game "
                      "again to see its values.")
                .arg(Quoted(GameName(problem.subject)), Quoted(game));
        case Kind::NothingWritten:
        case Kind::PartlyWritten: {
            // The cause in the first part is told as the end of the sentence, with answered set,
            // because a write follows a game that was read before. For GameNotAnswering without a
            // subject this gives "Nothing was written: RetroArch no longer answers at port ...".
            // The part must not be NothingWritten or PartlyWritten, or the call would never end.
            Problem why = problem;
            why.kind = problem.parts.value(0, Kind::GameNotAnswering);
            return (problem.kind == Kind::NothingWritten
                        ? tr("Nothing was written: %1")
                        : tr("Your changes may not all have reached the game: %1"))
                .arg(gameText(why, game, true));
        }
        case Kind::SwitchedWhileWriting:
            // An empty subject alone does not mean that no game runs, since another game may have
            // no name; runsAnother tells the two apart. With it set and no name, the changes may
            // have gone into "the running game".
            return problem.subject.isEmpty() && !problem.runsAnother
                       ? tr("RetroArch stopped running %1 just as your changes were sent, so they "
                            "may not have reached it. Open the running game again to see its "
                            "values.")
                             .arg(Quoted(game))
                       : tr("RetroArch stopped running %1 just as your changes were sent: they "
                            "may have gone into %2 instead. Open the running game again to see "
                            "its values.")
                             .arg(Quoted(game), Quoted(GameName(problem.subject)));
        case Kind::WriteRefused:
            return tr("RetroArch did not write your changes into %1.").arg(Quoted(game));
        case Kind::OddGameValues:
            return tr("%1 holds values that Duskvale never has in play: it may be another game, "
                      "or Duskvale's title screen. Writing your changes into it could upset "
                      "it.\n\nWrite them anyway?")
                .arg(Quoted(game));
        case Kind::NoGameModule:
            return tr("This editor was installed without its part for running games.");
        case Kind::UnknownStatus:
            return tr("RetroArch gave an answer the editor does not know.");
        default: {
            // A kind that only other servers give, told of RetroArch all the same.
            Problem named = problem;
            // ManyDevices without a server becomes "RetroArch offers several devices". The copy
            // goes to servedText and not back to gameText, which would come round to this default
            // again for a kind that neither words.
            named.server = QStringLiteral("RetroArch");
            return servedText(named, game);
        }
    }
}

// Words a problem for the server it names. An empty result is an answer too: it tells gameText to
// use its own sentence for the kind, so a kind should get a case here only where the server's name
// or its devices change what is said.
QString Messages::servedText(const Problem& problem, const QString& game) {
    const QString port = QString::number(problem.port);
    const QString& server = problem.server;
    switch (problem.kind) {
        case Kind::GameNotAnswering:
            // The advice on how to turn the server on comes whole with the problem, in turnOn, as
            // it differs from server to server.
            return tr("%1 does not answer on this computer at port %2. %3")
                .arg(server, port, problem.turnOn);
        case Kind::GameNotReached:
            return tr("%1 at port %2 could not be reached.").arg(server, port);
        case Kind::PortHeldByOther:
            return tr("%1 is looked for at port %2, which another account on this computer "
                      "holds too, so it could read what the editor sends there and answer in the "
                      "server's place. The editor sent nothing. Close the program of that "
                      "account that holds the port, then open the running game again.")
                .arg(server, port);
        case Kind::ManyDevices:
            // The subject holds the devices as text and is set between line breaks, apart from the
            // sentences.
            return tr("%1 offers several devices:\n%2\nLeave only the one that runs Duskvale, "
                      "then open the running game again.")
                .arg(server, problem.subject);
        case Kind::NoDevice:
            return tr("%1 offers no device. Connect the FXPak Pro, or start the emulator with "
                      "Duskvale, then open the running game again.")
                .arg(server);
        case Kind::NoGameRunning:
            // With a subject, a console is attached but shows its menu, and the subject names that
            // console; without one, the server itself reports no game.
            if (!problem.subject.isEmpty()) {
                return tr("The %1 shows its menu: no game runs on it. Start Duskvale on the "
                          "console, then open the running game again.")
                    .arg(problem.subject);
            }
            return tr("%1 runs no game. Start Duskvale, then open the running game again.")
                .arg(server);
        case Kind::GameSwitched:
            return tr("%1 now runs %2, not %3. Nothing was written; open the running game again "
                      "to see its values.")
                .arg(server, Quoted(GameName(problem.subject)), Quoted(game));
        case Kind::SwitchedWhileWriting:
            // The same test as in gameText: a game without a name must not be told as no game at
            // all.
            return problem.subject.isEmpty() && !problem.runsAnother
                       ? tr("%1 stopped running %2 just as your changes were sent, so they may "
                            "not have reached it. Open the running game again to see its values.")
                             .arg(server, Quoted(game))
                       : tr("%1 stopped running %2 just as your changes were sent: they may have "
                            "gone into %3 instead. Open the running game again to see its "
                            "values.")
                             .arg(server, Quoted(game), Quoted(GameName(problem.subject)));
        case Kind::WriteRefused:
            return tr("%1 did not write your changes into %2.").arg(server, Quoted(game));
        case Kind::UnknownStatus:
            return tr("%1 gave an answer the editor does not know.").arg(server);
        default:
            return {};
    }
}

// Both groups count, the refusals to open a game and the failures to write into it, because
// TellChanged can be given either while the window follows a game.
bool IsGameKind(Kind kind) {
    return GroupOf(kind) == Group::GameRefusal || GroupOf(kind) == Group::GameWrite;
}

// A part of a question alone: what the file loses, or why the save replaces it.
QString PartText(const Problem& problem, const QString& fileName) {
    // An empty text from lost means that the kind is a reason for replacing the file, and the rest
    // of the function words it.
    const QString lost = Messages::lost(problem.kind);
    if (!lost.isEmpty()) return lost;
    Problem replacing = problem;
    // replacing looks at the parts and not at the kind, so the kind is made the only part.
    // ReplacesPacked then gives "keeps the game's memory compressed, so Save writes it as a new
    // file".
    replacing.parts = {problem.kind};
    return Messages::tr(
               "%1 %2, so Save writes it as a new file and puts it in the old one's "
               "place.")
        .arg(Quoted(fileName), Messages::replacing(replacing));
}

}  // namespace

// The marks are part of the translated text, so each language can bring its own. The separators
// are turned into the system's, which on Windows makes C:/states/a into C:\states\a.
QString Quoted(const QString& fileName) {
    //: A name as the messages quote it, in the quotation marks of the language.
    return Messages::tr("\u201C%1\u201D").arg(QDir::toNativeSeparators(fileName));
}

// Keeps an empty name out of the sentences; callers put the result through Quoted like a real
// name.
QString GameName(const QString& named) {
    //: What a running game is called where its server gives no name.
    return named.isEmpty() ? Messages::tr("the running game") : named;
}

// The way from a problem to its message: the group chooses the title, the function that makes the
// text, and whether there are details. For the two groups of a running game, fileName is not a
// path but the game's name, and goes to gameText as such.
Message Tell(const Problem& problem, const QString& fileName) {
    const Kind kind = problem.kind;
    const QString save = Messages::tr("Save");
    switch (GroupOf(kind)) {
        case Group::Load:
            // The one group whose details start with the full path, because the text of a load's
            // refusal shows only the file's name.
            return {kind, Messages::tr("Load"), Messages::loadRefusal(problem, fileName),
                    Messages::tr("File: %1\n\n%2")
                        .arg(QDir::toNativeSeparators(fileName), Messages::account(problem))};
        case Group::Field:
        case Group::SaveRefusal:
            return {kind, save, Messages::saveText(problem, fileName), Messages::account(problem)};
        case Group::WriteCause:
            // Without fallback advice, which is enough here: each kind of this group has its own
            // case in refusedWrite.
            return {kind, save, Messages::refusedWrite(problem), problem.account};
        case Group::PutBack:
            return {kind, Messages::tr("Put Back"), Messages::putBackText(problem, fileName),
                    Messages::account(problem)};
        // The questions and warnings give their account in their text, but for the store's
        // reason for a backup not kept, which is the system's, in the details.
        case Group::Question:
        case Group::SavedBut:
            return {kind, save, Messages::saveText(problem, fileName),
                    kind == Kind::NoBackup ? Messages::account(problem) : QString()};
        case Group::BackupCause:
            return {kind, save, Messages::backupNotKept(kind), problem.account};
        case Group::QuestionPart:
            // The part is told alone here, without the question it belongs to, so it has no
            // details.
            return {kind, save, PartText(problem, fileName), {}};
        case Group::Note:
            // These kinds have their own functions, which callers can also use directly.
            // ValuesNote comes last as what remains; a Problem carries no odd values, so none can
            // be listed.
            if (kind == Kind::ManyDropped) return TellManyDropped(problem.dropped);
            if (kind == Kind::NothingLoaded) return TellNothingLoaded();
            if (kind == Kind::DropsEdits) return AskDropEdits(fileName);
            return TellValues(fileName, {});
        case Group::GameRefusal:
            return {kind, Messages::tr("Open Running Game"), Messages::gameText(problem, fileName),
                    problem.account};
        case Group::GameWrite:
            // Must come before gameText, which has no sentence for this kind. The problem does not
            // carry the values written and found, so the list stays empty; callers that have them
            // use TellNotHeld.
            if (kind == Kind::ValuesNotHeld) return TellNotHeld(fileName, {});
            return {kind, save, Messages::gameText(problem, fileName), problem.account};
    }
    // As in GroupOf, the end of the function needs a value, though each group returns above.
    return {kind, save, {}, problem.account};  // no group comes here: the switch names each
}

// The date follows the user's locale, but the time keeps its seconds, so that two backups of the
// same minute can be told apart. The zone does the same for the hour that comes twice when summer
// time ends: 02:30:00 CEST is not 02:30:00 CET.
QString KeptText(const QDateTime& kept) {
    const QLocale locale;
    const QDateTime local = kept.toLocalTime();
    //: When a backup was kept: %1 the date, %2 the time, %3 the time zone, as the system
    //: names them.
    return Messages::tr("%1 %2 %3")
        .arg(locale.toString(local.date(), QLocale::ShortFormat),
             local.time().toString(QStringLiteral("HH:mm:ss")), local.timeZoneAbbreviation());
}

Message TellChanged(const Problem& problem, const QString& fileName) {
    // Tell supplies the kind and the details; for a file the title stays as well, and the text is
    // wrapped in a longer one.
    Message message = Tell(problem, fileName);
    if (IsGameKind(problem.kind)) {
        // Told while the window follows the game, not in answer to opening it.
        message.title = Messages::tr("Running Game");
        message.text = Messages::tr(
                           "The running game can no longer be read. %1\n\nThe window keeps the "
                           "values it showed.")
                           .arg(Messages::gameText(problem, fileName, true));
        // Returns here because the text is finished; the wrapping below speaks of another program
        // changing a file.
        return message;
    }
    // The old text is an argument of the new one: it is read in full before the assignment
    // replaces it.
    message.text = Messages::tr(
                       "Another program changed or replaced %1, and it cannot be loaded "
                       "now. %2\n\nThe window keeps the values it showed.")
                       .arg(Quoted(QFileInfo(fileName).fileName()), message.text);
    return message;
}

Message TellPickDevice(const Problem& problem, const QString& game) {
    // Title and details stay those of Tell. Only the text changes: the usual one for ManyDevices
    // asks the user to leave a single device, while this one asks which device to take.
    Message message = Tell(problem, game);
    message.text = Messages::tr("%1 offers several devices. Which one runs Duskvale?")
                       .arg(problem.server.isEmpty() ? Messages::tr("The usb2snes server")
                                                     : problem.server);
    return message;
}

Message TellSavedBut(const Problem& warning, const QString& fileName) {
    // No wording of its own is needed: for the SavedBut group Tell goes to saveText, which begins
    // with "was saved, but:".
    return Tell(warning, fileName);
}

Message TellPutBack(const Problem& problem, const QString& fileName) {
    Message message = Tell(problem, fileName);
    // Title and text are both replaced, since a put-back can meet kinds of the save groups, for
    // which Tell says Save and speaks of the save. The details stay as Tell gave them.
    message.title = Messages::tr("Put Back");
    message.text = Messages::putBackText(problem, fileName);
    return message;
}

QString Account(const Problem& problem) { return Messages::account(problem); }

// Sorts the odd values into two lists, because Save treats them differently: bytes without an
// entry stay as stored, while numbers beyond the range are shown at the limit. With live set,
// fileName is the game's name.
Message TellValues(const QString& fileName, std::span<const OddValue> values, bool live) {
    QStringList unknown;
    QStringList beyond;
    for (const OddValue& odd : values) {
        const FieldSpec& spec = Spec(odd.field);
        if (odd.unknown) {
            // Entries count from 0, so a list of 5 is told as "known: 0 to 4". The field must have
            // entries, since the size less one would wrap round for an empty list.
            unknown << Messages::tr("%1: %2 (known: 0 to %3)")
                           .arg(Name(odd.field))
                           .arg(odd.value)
                           .arg(spec.entries.size() - 1);
        } else {
            // The limit fills both places marked %4, as arg replaces each occurrence of the lowest
            // marker left. A value of 25 with a limit of 20 reads "25 (the game's range: 0 to 20),
            // shown and saved as 20".
            beyond << Messages::tr("%1: %2 (the game's range: %3 to %4), shown and saved as %4")
                          .arg(Name(odd.field))
                          .arg(odd.value)
                          .arg(SmallestStored(odd.field))
                          .arg(spec.limit);
        }
    }
    QStringList parts;
    if (!unknown.isEmpty()) {
        parts << Messages::tr(
                     "It holds values that this editor has no entry for:\n\n%1\n\nThese "
                     "lists show no selection. Save keeps their bytes as stored unless "
                     "you choose an entry.")
                     .arg(unknown.join(u'\n'));
    }
    if (!beyond.isEmpty()) {
        // For a file the next Save writes the shown limit in place of the odd value. In a running
        // game only the values the user changes are written, so an untouched odd value stays in
        // its memory.
        parts << (live ? Messages::tr("It holds values beyond the game's range:\n\n%1\n\nSave "
                                      "writes only the values you change, and asks first.")
                       : Messages::tr("It holds values beyond the game's range:\n\n%1\n\nThe "
                                      "next Save writes them as shown."))
                     .arg(beyond.join(u'\n'));
    }
    if (live) {
        return {Kind::ValuesNote,
                Messages::tr("Open Running Game"),
                Messages::tr("The running game %1 was opened.\n\n%2")
                    .arg(Quoted(fileName), parts.join(u"\n\n")),
                {}};
    }
    return {Kind::ValuesNote,
            Messages::tr("Load"),
            Messages::tr("%1 was loaded.\n\n%2").arg(Quoted(fileName), parts.join(u"\n\n")),
            {}};
}

Message TellNotHeld(const QString& name, std::span<const HeldValue> values) {
    QStringList lost;
    for (const HeldValue& value : values) {
        // One line for each value that did not stick, such as "Hearts: written 9, now 3".
        lost << Messages::tr("%1: written %2, now %3")
                    .arg(Name(value.field))
                    .arg(value.written)
                    .arg(value.now);
    }
    // Titled Save because it answers a save, although the bytes were sent: the game may have
    // changed them between the write and the reading that followed.
    return {Kind::ValuesNotHeld,
            Messages::tr("Save"),
            Messages::tr("%1 does not hold every value written: the game may have changed them "
                         "again at once.\n\n%2\n\nThe window shows what it holds now.")
                .arg(Quoted(name), lost.join(u'\n')),
            {}};
}

Message TellManyDropped(qsizetype count) {
    // Tells how many files were dropped, so that the user sees the whole drop was turned down and
    // not just a part of it.
    return {Kind::ManyDropped,
            Messages::tr("Load"),
            Messages::tr("Drop one save state at a time: the editor shows the values of one "
                         "file. Of the %1 files dropped, none was loaded.")
                .arg(count),
            {}};
}

Message AskDropEdits(const QString& fileName) {
    // Asked before the running game's values replace the edits in the window. The title is that of
    // the action to be confirmed, and the file is shown by its name without the folder.
    return {Kind::DropsEdits,
            Messages::tr("Open Running Game"),
            Messages::tr("You have changed values of %1 that are not saved. The running game's "
                         "values take their place in the window.\n\nOpen the running game and "
                         "drop your changes? To keep them, cancel and save first.")
                .arg(Quoted(QFileInfo(fileName).fileName())),
            {}};
}

Message TellNothingLoaded() {
    // The title is Save and not Load, as this answers an attempt to save with nothing open.
    return {Kind::NothingLoaded,
            Messages::tr("Save"),
            Messages::tr("No save state is loaded, so there is nothing to save yet. Choose "
                         "File > Load (Ctrl+O) to open one, or drop it onto this window."),
            {}};
}

}  // namespace duskvale
