// Process moves the eight values between a save-state file and the editor window: LoadState
// reads and checks the file, then sets the window's fields; SaveState checks the fields and the
// file, then writes the eight bytes in place; ClampText and TextChanged keep typed numbers
// within their fields' limits. It owns no widget: it works through an EditorView.
#pragma once

#include "editorview.h"
#include "fieldmap.h"
#include "fileaccess.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace duskvale {

enum class Notice { Show, Quiet };

class Process {
public:
    explicit Process(EditorView& view, FileAccess& files = NativeFiles());

    // Loads the named save state into the window. A file that is refused leaves the window as
    // it was; with Notice::Show the user is told why. False when nothing was loaded.
    bool LoadState(const QString& fileName, Notice notice = Notice::Show);

    // Writes the window's eight values into the named save state, in place, then loads it
    // again. Nothing is written unless every value has a byte and the file is a save state.
    bool SaveState(const QString& fileName);

    // Holds the number in a text field between 0 and limit by replacing its text.
    void ClampText(Field field, std::int16_t limit);

    // The change event of a text field: its limit, and for Health the bar.
    void TextChanged(Field field);

    // Whether the window shows values other than those of the last load.
    bool HasEdits() const;

    // Whether the named file is no longer what the last load read from it.
    bool ChangedOnDisk(const QString& fileName) const;

private:
    struct Opened;
    // What the window shows: the texts of the text fields and the selections of the lists.
    struct Shown {
        std::array<QString, kFields.size()> texts;
        std::array<int, kFields.size()> indices{};
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    struct Loaded {
        QString path;
        FileStatus status;
        QByteArray prefix;
        Shown shown;
        std::array<bool, kFields.size()> unknown{};
    };

    Opened openState(const QString& fileName, FileAccess::Mode mode) const;
    Shown shownValues() const;
    // The stored bytes of the lists that have no entry for them, -1 for the others.
    using UnknownBytes = std::array<int, kFields.size()>;
    static UnknownBytes unknownBytes(const Loaded& loaded);
    QString unknownValuesText(const Loaded& loaded) const;
    bool writeBytes(Opened& opened,
                    const std::array<std::optional<std::uint8_t>, kFields.size()>& bytes,
                    QString& problem) const;

    EditorView& view_;
    FileAccess& files_;
    std::optional<Loaded> loaded_;
};

}  // namespace duskvale
