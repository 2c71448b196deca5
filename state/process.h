// SPDX-License-Identifier: GPL-3.0-or-later
// Process moves the eight values between the editor window and a place where they live: a
// save-state file, or a game running in an emulator (a ValueSource). Open has the place read
// its eight bytes and sets the window's fields; Save turns the fields into bytes and has the
// place write them (all of them into a file, the edited ones into a running game), then reads
// them back. For a file, LoadState has StateFile read it and its codec and format find the
// game's work RAM; SaveState reads and decodes it again and hands StateFile the eight bytes to
// write in place or, for a compressed file, the whole new file to put in the old one's place.
// ClampText and TextChanged keep typed numbers within their fields' limits. It owns no widget:
// it works through an EditorView, and is the one unit below the window that tells or asks the
// user anything.
#pragma once

#include "editorview.h"
#include "fieldmap.h"
#include "state/files/fileaccess.h"
#include "state/files/filesource.h"
#include "state/formats/pipeline.h"
#include "state/messages/messages.h"
#include "state/messages/problem.h"
#include "state/files/statefile.h"
#include "valuesource.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace duskvale {

class Process {
public:
    explicit Process(EditorView& view, FileAccess& files = NativeFiles(),
                     Backups backups = Backups());

    // Loads the named save state into the window. A file that is refused leaves the window as
    // it was; unless the notice is Quiet the user is told why, first in a plain sentence, with
    // the technical account as the details. False when nothing was loaded.
    bool LoadState(const QString& fileName, Notice notice = Notice::Show);

    // Writes the window's eight values into the named save state, then loads it again. Nothing
    // is written unless every value has a byte and the file is a save state the editor knows.
    // When the file changed on disk since the load, the user is asked, and Save Anyway writes
    // only the values the user changed since, onto the values the file now holds.
    bool SaveState(const QString& fileName);

    // The same two for any place the values live, a save-state file or a running game: Open
    // shows its eight values (a read that finds the values shown already changes nothing); false
    // when it read none. Save writes the window's values there, then shows what the place now
    // holds and tells of any written value it does not hold; true once the place took the bytes,
    // also when the read after it fails or finds a value changed again (both are told), false
    // when nothing was written or the write failed.
    bool Open(ValueSource& source, Notice notice = Notice::Show);
    bool Save(ValueSource& source);

    // Holds the number in a text field between its smallest stored number (0; Lives 1) and
    // limit by replacing its text. Below 1 only a text that is wholly a number is replaced, so
    // that an emptied Lives field stays empty while the user types.
    void ClampText(Field field, std::int16_t limit);

    // The change event of a text field: its limit, and for Health the bar.
    void TextChanged(Field field);

    // Whether the window shows values other than those of the last load.
    bool HasEdits() const;
    // For each field, whether the window shows another value than the last load did: a text
    // that stands for the same stored byte (27.0 for 27) is none.
    ValueSource::Fields EditedFields() const;

    // Whether the named file no longer holds the bytes the last load read or the last save wrote.
    bool ChangedOnDisk(const QString& fileName);

    // The emulator and version of the state last loaded, e.g. "ZSNES 2.1"; empty before a load.
    QString LoadedFormat() const;

    struct Backup {
        Backups::Copy copy;
        // The eight values it holds as the window would show them, in the field map's order and
        // the editor's language, each as a field's text or a list's entry; empty when it does
        // not open.
        std::array<QString, kFields.size()> shown;
        QString values;   // the same as one line: "Lives 3, Hearts 99, …"
        QString problem;  // why it no longer opens, when it does not
    };
    // The backups kept of the named state, newest first; or why the store cannot be read.
    Result<std::vector<Backup>> BackupsOf(const QString& fileName);
    // Puts a backup of the named state back in its place, as a Save that keeps a backup of
    // what it replaces, once the user agrees; then loads it. False when nothing was put back.
    bool RestoreBackup(const QString& fileName, const Backups::Copy& copy);

    // How often a write runs again because another program changed the place under it before
    // the user is told that it kept changing and nothing was written.
    static constexpr int kMostChanges = 3;

private:
    using Bytes = ValueSource::Bytes;
    // Bytes this Process has already decoded, or has just written and read back, with their
    // content; a file that reads as exactly these bytes is not decoded again.
    using Known = KnownState;
    // What the window shows: the texts of the text fields and the selections of the lists.
    struct Shown {
        std::array<QString, kFields.size()> texts;
        std::array<int, kFields.size()> indices{};
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    struct Loaded {
        QString path;  // the place's name
        bool live = false;
        QByteArray raw;
        QByteArray content;
        QString format;
        std::array<std::uint8_t, kFields.size()> stored{};
        Shown shown;
        std::array<bool, kFields.size()> unknown{};
    };

    // The byte of every field, or the problem of the first field that has none, with those of
    // the other fields that have none among its others. A list whose stored byte is no entry's
    // keeps it, without a selection, in the place it was loaded from.
    Result<Bytes> fieldBytes(const ValueSource& source) const;
    // The fields whose shown value the user changed since the place was loaded; all of them for
    // a place other than the one loaded.
    ValueSource::Fields editedFields(const ValueSource& source) const;
    bool holdsOddValues() const;
    Known lastLoaded() const;
    // A save's file as the place it writes, built on what the window last loaded.
    FileSource saving(const QString& fileName);
    bool load(const QString& fileName, Notice notice, const Known& known);
    // The one ask-and-retry dialogue of every write, a file's Save, a running game's and a
    // backup put back: it runs the write, asks each question the write gives back (told by tell)
    // and runs it again with the answer, and runs it again when the place changed under it, so
    // often as kMostChanges at most; then the user is told keptChanging. Empty when the user
    // stopped it, or it was told; else the last write's outcome, Written or Failed.
    using Teller = std::function<Message(const Problem&)>;
    std::optional<ValueSource::Outcome> converse(ValueSource& source, const Bytes& bytes,
                                                 const ValueSource::Fields& edited,
                                                 const Teller& tell, Kind keptChanging);
    Shown shownValues() const;
    // Sets the window's fields to the values read from source, in the field map's order.
    Loaded show(const ValueSource& source, ValueSource::Values values);
    // The values the user should be told of, that they were not told of before for this file.
    std::vector<OddValue> oddValues(const Loaded& loaded);
    bool report(const Message& message);

    EditorView& view_;
    StateFile stateFile_;
    std::optional<Loaded> loaded_;
    // The values beyond the editor's range that the user was told of for the file last
    // loaded, so that a reload of the same file tells only what is new.
    QString toldPath_;
    std::map<Field, std::uint8_t> told_;
};

}  // namespace duskvale
