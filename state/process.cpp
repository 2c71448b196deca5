// SPDX-License-Identifier: GPL-3.0-or-later
// A load has StateFile read the whole file, lets the first codec that claims the bytes decode
// them and the first format that claims the content place the game's work RAM, and only then
// sets the window's fields in the field map's order, each text set running its change event. A
// save first turns every field into its byte, then reads and decodes the file again the same way
// and compares its bytes with what the last load read, asking the user when they differ. An
// uncompressed state gets its eight bytes written in place by StateFile; a compressed one is
// encoded anew here and StateFile puts the new file in the old one's place. Either may find the
// file changed once more on its last look, and the question comes again. What the last load
// read, and what it decoded to, is kept for that comparison and for telling whether the window
// holds edits; a save, and the reload after it, that read exactly the bytes last loaded or just
// written take their content from there instead of decoding the same bytes again.
#include "process.h"

#include "formats/bytes.h"
#include "number.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>

namespace duskvale {

struct Process::Read {
    FileStatus status;
    QByteArray raw;
    const Codec* codec = nullptr;
    QByteArray content;
    Placement placement;
    std::array<qint64, kFields.size()> offsets{};
    QString problem;  // empty when the file is a save state whose work RAM is placed
};

namespace {

class BusyPointer {
public:
    explicit BusyPointer(EditorView& view) : view_(view) { view_.setBusy(true); }
    ~BusyPointer() { view_.setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    EditorView& view_;
};

QString Quoted(const QString& fileName) {
    return QStringLiteral("\u201C%1\u201D").arg(QDir::toNativeSeparators(fileName));
}

QString Name(Field field) { return QString::fromLatin1(Spec(field).name); }

QString KnownFormats() {
    QStringList names;
    for (const Format* format : Formats()) names << format->name();
    if (names.size() > 1) {
        const QString last = names.takeLast();
        return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    }
    return names.join(QString());
}

// The number a text field holds for a stored byte before its limit applies.
int ShownNumber(Field field, std::uint8_t byte) { return field == Field::Lives ? byte + 1 : byte; }

}  // namespace

Process::Process(EditorView& view, FileAccess& files, Backups backups)
    : view_(view), stateFile_(view, files, std::move(backups)) {}

Process::Read Process::readState(const QString& fileName, const Known& known) {
    Read state;
    StateFile::Contents contents;
    if (!stateFile_.read(fileName, contents, state.problem)) return state;
    state.raw = std::move(contents.raw);
    state.status = contents.status;
    decodeState(state, known);
    return state;
}

// The codecs and formats: what a state's bytes decode to, where its work RAM lies, and the
// bytes a state with new content is written as.

void Process::decodeState(Read& state, const Known& known) const {
    QString reason;
    const auto refuse = [&](const QString& problem) { state.problem = problem; };
    state.codec = &CodecFor(state.raw);
    if (state.codec->inPlace()) {
        state.content = state.raw;
    } else if (!known.raw.isEmpty() && state.raw == known.raw) {
        // The same bytes decode to the same content.
        state.content = known.content;
    } else if (!state.codec->decode(state.raw, state.content, reason)) {
        return refuse(reason);
    }

    const Format* format = FormatFor(state.content);
    if (!format) {
        const QString known = KnownFormats();
        return refuse(state.codec->inPlace()
                          ? QStringLiteral("It is not a save state this editor knows. It opens "
                                           "the save states of %1.")
                                .arg(known)
                          : QStringLiteral("It is %1-compressed, but what it holds is not a save "
                                           "state this editor knows. It opens the save states "
                                           "of %2.")
                                .arg(state.codec->name(), known));
    }
    const std::optional<Placement> placement = format->place(state.content, reason);
    if (!placement) return refuse(reason);
    if (placement->wramOffset < 0 || placement->wramOffset > state.content.size() - kWramSize) {
        return refuse(QStringLiteral("Its game memory would lie past the end of the %1 state.")
                          .arg(format->name()));
    }
    state.placement = *placement;
    for (const FieldSpec& spec : kFields)
        state.offsets[Index(spec.field)] = state.placement.wramOffset + (spec.address - kWramBase);
}

bool Process::encodeState(const Read& state, const QByteArray& content, QByteArray& raw,
                          QString& text, QString& details) const {
    QString reason;
    QByteArray check;
    if (!state.codec->encode(state.raw, content, raw, reason)) {
        text = QStringLiteral("The state could not be compressed again. Nothing was written.");
        details = reason;
        return false;
    }
    // A file that would not read back as exactly the edited content is never written.
    if (!state.codec->decode(raw, check, reason) || check != content) {
        text = QStringLiteral(
            "The compressed state did not read back as written. "
            "Nothing was written.");
        details = reason;
        return false;
    }
    return true;
}

Process::Known Process::lastLoaded() const {
    return loaded_ ? Known{loaded_->raw, loaded_->content} : Known{};
}

bool Process::LoadState(const QString& fileName, Notice notice) {
    return load(fileName, notice, Known{});
}

bool Process::load(const QString& fileName, Notice notice, const Known& known) {
    if (fileName.isEmpty()) return false;

    QString problem;
    {
        BusyPointer busy(view_);
        Read state = readState(fileName, known);
        problem = state.problem;
        if (problem.isEmpty()) {
            Loaded loaded{fileName,
                          state.status,
                          std::move(state.raw),
                          state.content,
                          state.placement.format,
                          {},
                          {},
                          {}};
            for (const FieldSpec& spec : kFields) {
                const auto byte = static_cast<std::uint8_t>(
                    std::as_const(state.content)[state.offsets[Index(spec.field)]]);
                loaded.stored[Index(spec.field)] = byte;
                if (spec.kind == FieldKind::Text) {
                    view_.setText(spec.field, ByteToText(spec.field, byte));
                } else if (byte < spec.entries.size()) {
                    view_.setSelectedIndex(spec.field, byte);
                } else {
                    view_.setSelectedIndex(spec.field, -1);
                    loaded.unknown[Index(spec.field)] = true;
                }
            }
            loaded.shown = shownValues();
            loaded_ = std::move(loaded);
        }
    }

    if (!problem.isEmpty()) {
        if (notice == Notice::Show) {
            view_.showProblem(
                QStringLiteral("Load"),
                QStringLiteral("Could not load %1.\n\n%2").arg(Quoted(fileName), problem), {});
        }
        return false;
    }
    // A quiet reload tells nothing: the values it holds are told at the next load the user asks
    // for.
    if (notice == Notice::Quiet) return true;
    const QString note = noteOnValues(*loaded_);
    if (!note.isEmpty()) view_.showProblem(QStringLiteral("Load"), note, {});
    return true;
}

QString Process::noteOnValues(const Loaded& loaded) {
    if (toldPath_ != loaded.path) {
        toldPath_ = loaded.path;
        told_.clear();
    }
    QStringList unknown;
    QStringList beyond;
    for (const FieldSpec& spec : kFields) {
        const std::uint8_t byte = loaded.stored[Index(spec.field)];
        const bool isUnknown = loaded.unknown[Index(spec.field)];
        const bool isBeyond =
            spec.kind == FieldKind::Text && ShownNumber(spec.field, byte) > spec.limit;
        if (!isUnknown && !isBeyond) continue;
        const auto told = told_.find(spec.field);
        if (told != told_.end() && told->second == byte) continue;
        told_[spec.field] = byte;
        if (isUnknown) {
            unknown << QStringLiteral("%1: %2 (known: 0 to %3)")
                           .arg(Name(spec.field))
                           .arg(byte)
                           .arg(spec.entries.size() - 1);
        } else {
            beyond << QStringLiteral("%1: %2 (the game's range: %3 to %4), shown and saved as %4")
                          .arg(Name(spec.field))
                          .arg(ShownNumber(spec.field, byte))
                          .arg(SmallestStored(spec.field))
                          .arg(spec.limit);
        }
    }
    QStringList parts;
    if (!unknown.isEmpty()) {
        parts << QStringLiteral(
                     "It holds values that this editor has no entry for:\n\n%1\n\nThese lists "
                     "show no selection. Save keeps their bytes as stored unless you choose an "
                     "entry.")
                     .arg(unknown.join(u'\n'));
    }
    if (!beyond.isEmpty()) {
        parts << QStringLiteral(
                     "It holds values beyond the game's range:\n\n%1\n\nThe next Save writes "
                     "them as shown.")
                     .arg(beyond.join(u'\n'));
    }
    if (parts.isEmpty()) return {};
    return QStringLiteral("%1 was loaded.\n\n%2").arg(Quoted(loaded.path), parts.join(u"\n\n"));
}

bool Process::SaveState(const QString& fileName) {
    if (fileName.isEmpty()) return false;
    const auto report = [&](const QString& text, const QString& details = QString()) {
        view_.showProblem(QStringLiteral("Save"), text, details);
        return false;
    };

    const bool keepsUnknown = loaded_ && loaded_->path == fileName;
    Bytes bytes;
    for (const FieldSpec& spec : kFields) {
        auto& byte = bytes[Index(spec.field)];
        if (spec.kind == FieldKind::Text) {
            const QString text = view_.text(spec.field);
            byte = TextToByte(spec.field, text);
            if (!byte) {
                return report(QStringLiteral("%1 cannot be saved as \u201C%2\u201D: it takes "
                                             "numbers from %3 to %4.\n\nNothing was written.")
                                  .arg(Name(spec.field), text.left(40))
                                  .arg(SmallestStored(spec.field))
                                  .arg(LargestStored(spec.field)));
            }
            continue;
        }
        const int index = view_.selectedIndex(spec.field);
        if (index >= 0 && std::size_t(index) < spec.entries.size()) {
            byte = std::uint8_t(index);
        } else if (!(index == -1 && keepsUnknown && loaded_->unknown[Index(spec.field)])) {
            return report(
                QStringLiteral("Choose an entry for %1 (%2 to %3).\n\nNothing was written.")
                    .arg(Name(spec.field), QString::fromLatin1(spec.entries.front()),
                         QString::fromLatin1(spec.entries.back())));
        }
    }

    // Everything is done on the file the name finally leads to; the messages name it as the
    // user knows it.
    QString target;
    StateFile::Result result;
    if (!stateFile_.target(fileName, target, result)) return report(result.text, result.details);

    Known written;
    // The bytes the save may build on: those last loaded, then those the user was asked about
    // and answered Save Anyway for. Bytes that differ from them are always asked about again.
    const bool checks = loaded_.has_value();
    QByteArray expected = checks && loaded_->path == fileName ? loaded_->raw : QByteArray();
    bool changedMeanwhile = false;
    while (true) {
        std::optional<BusyPointer> busy(std::in_place, view_);
        Read state = readState(target, lastLoaded());
        if (!state.problem.isEmpty()) {
            busy.reset();
            return report(
                QStringLiteral("%1 could not be saved. Nothing was written.").arg(Quoted(fileName)),
                state.problem);
        }
        if (changedMeanwhile || (checks && state.raw != expected)) {
            busy.reset();
            const ChangedFileChoice choice = view_.askFileChanged(
                QStringLiteral("%1 has changed on disk since it was loaded, perhaps because the "
                               "emulator saved into it.\n\nReload it and drop your edits, save "
                               "your eight values into it anyway, or cancel?")
                    .arg(Quoted(fileName)));
            if (choice == ChangedFileChoice::Reload) {
                LoadState(fileName);
                return false;
            }
            if (choice == ChangedFileChoice::Cancel) return false;
            expected = state.raw;
            changedMeanwhile = false;
            continue;
        }

        QByteArray content = state.content;
        StateFile::Edits edits;
        for (const FieldSpec& spec : kFields) {
            if (const auto& byte = bytes[Index(spec.field)]) {
                const qint64 offset = state.offsets[Index(spec.field)];
                content[offset] = char(*byte);
                edits.emplace_back(offset, char(*byte));
            }
        }
        busy.reset();
        if (state.codec->inPlace()) {
            result = stateFile_.writeInPlace(fileName, target, state.raw, edits);
            written = {};
        } else {
            QByteArray raw;
            QString text;
            QString details;
            if (!encodeState(state, content, raw, text, details))
                return report(
                    QStringLiteral("%1 could not be saved. %2").arg(Quoted(fileName), text),
                    details);
            result = stateFile_.replace(fileName, target, state.raw, raw, state.codec->name());
            written = {std::move(raw), std::move(content)};
        }
        if (result.outcome != StateFile::Outcome::Changed) break;
        changedMeanwhile = true;
    }
    switch (result.outcome) {
        case StateFile::Outcome::Written:
            break;
        case StateFile::Outcome::Declined:
            return false;
        default:
            return report(result.text, result.details);
    }

    load(fileName, Notice::Show, written);
    if (!result.warning.isEmpty()) {
        report(QStringLiteral("%1 was saved, but: %2").arg(Quoted(fileName), result.warning), {});
    }
    return true;
}

void Process::ClampText(Field field, std::int16_t limit) {
    if (ReadNumber(view_.text(field)) > limit) view_.setText(field, QString::number(limit));
    if (ReadNumber(view_.text(field)) < 0) view_.setText(field, QStringLiteral("0"));
}

void Process::TextChanged(Field field) {
    ClampText(field, Spec(field).limit);
    if (field == Field::Health) {
        const double rounded = RoundHalfEven(ReadNumber(view_.text(field)));
        view_.setHealthBar(int(std::clamp(rounded, 0.0, double(kHealthBarMaximum))));
    }
}

Process::Shown Process::shownValues() const {
    Shown shown;
    for (const FieldSpec& spec : kFields) {
        if (spec.kind == FieldKind::Text) {
            shown.texts[Index(spec.field)] = view_.text(spec.field);
        } else {
            shown.indices[Index(spec.field)] = view_.selectedIndex(spec.field);
        }
    }
    return shown;
}

bool Process::HasEdits() const { return loaded_ && shownValues() != loaded_->shown; }

bool Process::ChangedOnDisk(const QString& fileName) {
    // Bytes decide: a new time stamp or a new file with the same bytes is no change.
    return !loaded_ || loaded_->path != fileName || !stateFile_.holds(fileName, loaded_->raw);
}

QString Process::LoadedFormat() const { return loaded_ ? loaded_->format : QString(); }

}  // namespace duskvale
