// SPDX-License-Identifier: GPL-3.0-or-later
// A place where the game's eight values live: a save-state file, or a game running in an
// emulator. Process has a source read its eight stored bytes into the window and hands it the
// bytes to write. A source asks the user nothing and makes no sentence: it gives back a Problem
// of a kind, and a write that needs the user's yes gives back the question, which Process asks
// before it runs the write again with the answer.
#pragma once

#include "fieldmap.h"
#include "state/messages/problem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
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
    // e.g. "ZSNES 2.1", or the running game's front end and core), and for a file its bytes as
    // read and what they decode to.
    struct Values {
        Stored stored{};
        QString format;
        QByteArray raw;
        QByteArray content;
    };

    // What a write came to.
    struct Outcome {
        enum class Is {
            Written,  // problem: what the user should still know, if anything
            Asks,     // problem: the question; nothing was written
            Failed,   // problem: what failed, and whether anything was written
            Changed,  // another program changed the place under the write; nothing was
                      // written, and the write is to run again
        } is = Is::Failed;
        std::optional<Problem> problem;
        Bytes wrote{};  // the bytes written, when Written
    };
    // The kinds of the questions the user said yes to for this save.
    using Answers = QList<Kind>;

    virtual ~ValueSource() = default;

    // The place as messages and the window name it: a file's full name, or the game's name.
    virtual QString name() const = 0;
    // Whether the values change by themselves while they are shown: a game that plays.
    virtual bool live() const = 0;
    // How a running game is reached, for the title, e.g. "RetroArch", "FXPak Pro"; empty for
    // a file.
    virtual QString via() const { return {}; }
    // A place that reads in the background starts a read, unless one is under way, and calls
    // ready on the caller's thread once it is done, when read() gives its values without
    // waiting; false for a place that reads at once.
    // A running game whose server offers several devices takes the one named from its next
    // read on; false for a place without devices.
    virtual bool choose(const QString& device) {
        (void)device;
        return false;
    }
    virtual bool refresh(std::function<void()> ready) {
        (void)ready;
        return false;
    }
    // The eight stored bytes, or why there are none.
    virtual Result<Values> read() = 0;
    // Writes the bytes that are given; `edited` names the fields the user changed since the last
    // read. A file writes every byte given, a running game only the edited ones, so that the
    // game's own changes to the others are kept; so does a file once Save Anyway answered that
    // the emulator saved into it since. A question asked with ChangedOnDisk, which names the
    // edited fields, is answered Reload, Save Anyway or Cancel; any other with yes or no.
    virtual Outcome write(const Bytes& bytes, const Fields& edited, const Answers& answers) = 0;
};

}  // namespace duskvale
