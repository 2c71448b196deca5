// SPDX-License-Identifier: GPL-3.0-or-later
// How each emulator names the files of its states, as its format's unit gives it. From this one
// list the Load dialog makes its file types and the command line's help its list of names, and
// the build writes the manual page's list and the desktop's file-type globs (tools/filetypes).
#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace duskvale {

struct FileType {
    // The Load dialog's file type, marked with QT_TRANSLATE_NOOP and translated in the dialog's
    // context; %1 stands for the patterns: "Mednafen States (%1)".
    const char* title;
    // The names the emulator gives its states, each a fixed ending or one with a single range of
    // digits: "*.mc[0-9]", "*.mca".
    QStringList names;
    // What the manual page says these files are, a sentence.
    const char* described;
    // The patterns the dialog offers where they are wider than the names; empty for the names.
    QStringList offered = {};
    // The desktop's file type that claims these names, where one does; nullptr for none.
    const char* mimeType = nullptr;
};

// Every emulator's file type, in the order the Load dialog offers them.
std::span<const FileType* const> FileTypes();
// The patterns the dialog offers for the file type.
QStringList OfferedPatterns(const FileType& type);
// A name's first and last spelling: "*.mc0" and "*.mc9" for "*.mc[0-9]"; both the name itself
// when it has no range.
struct NameEnds {
    QString first;
    QString last;
};
NameEnds EndsOf(const QString& name);
// Every spelling of a name: "*.mc0" to "*.mc9" for "*.mc[0-9]".
QStringList SpellingsOf(const QString& name);

}  // namespace duskvale
