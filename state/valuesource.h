// SPDX-License-Identifier: GPL-3.0-or-later
// A place where the game's eight values live: a save-state file, or a game running in an
// emulator. Process reads the eight stored bytes from a source into the window and hands it the
// bytes to write; how the bytes get there, and what the place asks or tells on the way, is the
// source's.
#pragma once

#include "fieldmap.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace duskvale {

// Whether a load that is refused tells the user: Show for one the user asked for, Changed for
// one the window made by itself after the place changed under it, Quiet not at all.
enum class Notice { Show, Changed, Quiet };

class ValueSource {
public:
    using Stored = std::array<std::uint8_t, kFields.size()>;
    using Bytes = std::array<std::optional<std::uint8_t>, kFields.size()>;
    using Fields = std::array<bool, kFields.size()>;

    // What a read found: the eight bytes, what holds them (the emulator and version of a file,
    // e.g. "ZSNES 2.1", or the running game's core), and for a file its bytes as read and what
    // they decode to.
    struct Values {
        Stored stored{};
        QString format;
        QByteArray raw;
        QByteArray content;
    };
    // A refusal or failure: what the user reads first, in plain words, and the technical account.
    struct Problem {
        QString text;
        QString details;
    };
    enum class Written {
        Written,   // the bytes are in place
        Declined,  // the user said no to a question on the way; nothing more to tell
        Failed,    // the problem says what went wrong
        Reload,    // the user chose to drop the edits and see the place as it is now
    };

    virtual ~ValueSource() = default;

    // The place as messages and the window name it: a file's full name, or the game's name.
    virtual QString name() const = 0;
    // Whether the values change by themselves while they are shown: a game that plays.
    virtual bool live() const = 0;
    // The eight stored bytes, or why there are none.
    virtual bool read(Values& values, Problem& problem, Notice notice) = 0;
    // Writes the bytes that are given; `edited` names the fields the user changed since the last
    // read. A file writes every byte given, a running game only the edited ones, so that the
    // game's own changes to the others are kept. `wrote` gets the bytes written.
    virtual Written write(const Bytes& bytes, const Fields& edited, Bytes& wrote,
                          Problem& problem) = 0;
    // A note on a write that went through, e.g. that a backup could not be kept.
    virtual QString warning() const { return {}; }
};

}  // namespace duskvale
