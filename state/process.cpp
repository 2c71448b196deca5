// SPDX-License-Identifier: GPL-3.0-or-later
// A load has StateFile read the whole file, lets the first codec that claims the bytes decode
// them and the first format that claims the content place the game's work RAM, and only then
// sets the window's fields in the field map's order, each text set running its change event. A
// save first turns every field into its byte, then reads and decodes the file again the same way
// and compares its bytes with what the last load read, asking the user when they differ; Save
// Anyway then writes only the fields whose bytes differ from what the load showed. An
// uncompressed state gets its eight bytes written in place by StateFile; a compressed one, or one
// whose format keeps the game's memory packed in the content, is packed and encoded anew here
// and StateFile puts the new file in the old one's place. Either may find the
// file changed once more on its last look, and the question comes again. What the last load
// read, and what it decoded to, is kept for that comparison and for telling whether the window
// holds edits; a save, and the reload after it, that read exactly the bytes last loaded or just
// written take their content from there instead of decoding the same bytes again. The backups
// of a state are decoded the same way to show their values, and one is put back as a replacing
// save of its bytes, which keeps a backup of what it replaces.
#include "process.h"

#include "formats/bytes.h"
#include "number.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>

namespace duskvale {

struct Process::Read {
    QByteArray raw;
    const Codec* codec = nullptr;
    QByteArray content;
    const Format* format = nullptr;
    Placement placement;
    std::array<qint64, kFields.size()> offsets{};  // in memory()
    // The bytes that hold the game's memory: the content, or what the format unpacked from it.
    const QByteArray& memory() const { return placement.unpacked ? *placement.unpacked : content; }
    // Whether the eight bytes are bytes of the file itself, to be written where they stand.
    bool inPlace() const { return codec->inPlace() && !placement.unpacked; }
    QString problem;  // empty when the file is a save state whose work RAM is placed
    // How far a refused file got: the file itself, its compression, the emulator, the layout.
    enum class Stage { File, Decode, Unknown, Layout } stage = Stage::File;
    QString formatName;  // the emulator whose format claimed the content
};

namespace {

QString Name(Field field) { return QString::fromLatin1(Spec(field).name); }

// The names joined as a sentence lists them: "Lives, Hearts and Current Stage".
QString Listed(QStringList names) {
    if (names.size() < 2) return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString KnownFormats() {
    QStringList names;
    for (const Format* format : Formats()) names << format->name();
    return Listed(names);
}

// The number a text field holds for a stored byte before its limit applies.
int ShownNumber(Field field, std::uint8_t byte) { return field == Field::Lives ? byte + 1 : byte; }

}  // namespace

Process::Process(EditorView& view, FileAccess& files, Backups backups)
    : view_(view), files_(files), stateFile_(view, files, std::move(backups)) {}

Process::Read Process::readState(const QString& fileName, const Known& known) {
    Read state;
    StateFile::Contents contents;
    if (!stateFile_.read(fileName, contents, state.problem)) return state;
    state.raw = std::move(contents.raw);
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
        state.stage = Read::Stage::Decode;
        return refuse(reason);
    }

    const Format* format = state.format = FormatFor(state.content);
    state.stage = format ? Read::Stage::Layout : Read::Stage::Unknown;
    if (format) state.formatName = format->name();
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
    std::optional<Placement> placement = format->place(state.content, reason);
    if (!placement) return refuse(reason);
    state.placement = std::move(*placement);
    const qint64 wram = state.placement.wramOffset;
    if (wram < 0 || wram > state.memory().size() - kWramSize) {
        return refuse(QStringLiteral("Its game memory would lie past the end of the %1 state.")
                          .arg(format->name()));
    }
    for (const FieldSpec& spec : kFields)
        state.offsets[Index(spec.field)] = state.placement.wramOffset + (spec.address - kWramBase);
}

bool Process::encodeState(const Read& state, const QByteArray& memory, QByteArray& content,
                          QByteArray& raw, QString& text, QString& details) const {
    QString reason;
    if (!state.placement.unpacked) {
        content = memory;
    } else if (!state.format->pack(state.content, memory, content, reason)) {
        text = QStringLiteral("The edited state could not be packed again. Nothing was written.");
        details = reason;
        return false;
    }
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
    if (state.placement.unpacked) {
        const std::optional<Placement> again = state.format->place(content, reason);
        if (!again || again->unpacked != memory ||
            again->wramOffset != state.placement.wramOffset) {
            text = QStringLiteral(
                "The packed state did not read back as edited. Nothing was written.");
            details = reason;
            return false;
        }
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
    QString plain;
    {
        BusyPointer busy(view_);
        Read state = readState(fileName, known);
        problem = state.problem;
        if (!problem.isEmpty() && notice != Notice::Quiet)
            plain = refusalText(fileName, state, notice);
        if (problem.isEmpty()) {
            Loaded loaded{
                fileName, std::move(state.raw), state.content, state.placement.format, {}, {}, {}};
            for (const FieldSpec& spec : kFields) {
                const auto byte =
                    static_cast<std::uint8_t>(state.memory()[state.offsets[Index(spec.field)]]);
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
            stateFile_.setOpenFile(fileName);
        }
    }

    if (!problem.isEmpty()) {
        if (notice != Notice::Quiet) {
            view_.showProblem(
                QStringLiteral("Load"), plain,
                QStringLiteral("File: %1\n\n%2").arg(QDir::toNativeSeparators(fileName), problem));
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

QString Process::refusalText(const QString& fileName, const Read& state, Notice notice) const {
    QString plain;
    switch (state.stage) {
        case Read::Stage::File: {
            // The file's kind again, for the first sentence; the reason given is the details.
            FileStatus status;
            QString ignored;
            if (fileName.contains(QChar::ReplacementCharacter)) {
                plain = QStringLiteral(
                    "The file's name holds bytes that are not UTF-8 text, which the editor "
                    "cannot pass on to the system. Give the file a new name, then load it again.");
            } else if (!files_.statusOf(fileName, status, ignored)) {
                plain = QStringLiteral(
                    "The file could not be found or opened. It may have been "
                    "moved, renamed or deleted.");
            } else if (status.directory) {
                plain = QStringLiteral(
                    "This is a folder, not a save state. Choose a save state "
                    "inside it.");
            } else if (!status.regular) {
                plain = QStringLiteral(
                    "This is not an ordinary file (it may be a device or a "
                    "pipe), so it holds no save state.");
            } else if (status.size == 0) {
                plain = QStringLiteral(
                    "The file is empty. If the emulator is still saving into "
                    "it, wait a moment and load it again.");
            } else if (status.size > kMaxStateBytes) {
                plain = QStringLiteral(
                    "The file is far larger than any save state, so it is not "
                    "one. Choose the state that the emulator saved.");
            } else {
                plain = QStringLiteral(
                    "The file could not be read. You may not have the "
                    "permission to read it, or the disk may have a problem.");
            }
            break;
        }
        case Read::Stage::Decode:
            plain = QStringLiteral(
                        "This %1-compressed file is damaged or incomplete: it may have "
                        "been cut short while it was written. Save the state again "
                        "in the emulator.")
                        .arg(state.codec ? state.codec->name() : QString());
            break;
        case Read::Stage::Unknown:
            plain = QStringLiteral(
                        "This is not a save state this editor knows. It opens the "
                        "save states of %1.")
                        .arg(KnownFormats());
            break;
        case Read::Stage::Layout: {
            const QString& name = state.formatName;
            QString other = QStringLiteral("another %1 version").arg(name);
            if (name == u"RetroArch") other = QStringLiteral("another core or core version");
            if (name == u"Mednafen") other = QStringLiteral("another Mednafen version or module");
            plain = QStringLiteral(
                        "This %1 state is not one this editor can read safely: it "
                        "may be cut short, come from %2, or be of another game.")
                        .arg(name, other);
            break;
        }
    }
    if (notice == Notice::Changed) {
        return QStringLiteral(
                   "Another program changed or replaced %1, and it cannot be loaded "
                   "now. %2\n\nThe window keeps the values it showed.")
            .arg(Quoted(QFileInfo(fileName).fileName()), plain);
    }
    return plain;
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
            if (!IsNumber(text)) {
                const QString problem =
                    text.trimmed().isEmpty()
                        ? QStringLiteral("%1 is empty. Type a number from %2 to %3.")
                              .arg(Name(spec.field))
                              .arg(SmallestStored(spec.field))
                              .arg(LargestStored(spec.field))
                        : QStringLiteral(
                              "%1 cannot be saved as \u201C%2\u201D: that is not a "
                              "number. Type a number from %3 to %4, in digits.")
                              .arg(Name(spec.field), text.left(40),
                                   QString::number(SmallestStored(spec.field)),
                                   QString::number(LargestStored(spec.field)));
                return report(problem + QStringLiteral("\n\nNothing was written."));
            }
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

    // Save Anyway writes only what the user changed, onto the values the file now holds.
    const Changes changed = changesSinceLoad(fileName, bytes);
    QStringList changedNames;
    for (const FieldSpec& spec : kFields) {
        if (changed[Index(spec.field)]) changedNames << Name(spec.field);
    }
    bool onlyChanged = false;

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
            const QString changedOnDisk = QStringLiteral(
                                              "%1 has changed on disk since it was loaded, "
                                              "perhaps because the emulator saved into it.")
                                              .arg(Quoted(fileName));
            if (changedNames.isEmpty()) {
                report(changedOnDisk +
                       QStringLiteral(" You had changed none of its values, so nothing was "
                                      "written; the window now shows the file as it is."));
                LoadState(fileName);
                return false;
            }
            const ChangedFileChoice choice = view_.askFileChanged(
                changedOnDisk +
                QStringLiteral("\n\nReload it and drop your changes, save your changes to %1 "
                               "into it anyway (its other values stay as it now holds them), "
                               "or cancel?")
                    .arg(Listed(changedNames)));
            if (choice == ChangedFileChoice::Reload) {
                LoadState(fileName);
                return false;
            }
            if (choice == ChangedFileChoice::Cancel) return false;
            expected = state.raw;
            onlyChanged = true;
            changedMeanwhile = false;
            continue;
        }

        QByteArray memory = state.memory();
        StateFile::Edits edits;
        for (const FieldSpec& spec : kFields) {
            if (onlyChanged && !changed[Index(spec.field)]) continue;
            if (const auto& byte = bytes[Index(spec.field)]) {
                const qint64 offset = state.offsets[Index(spec.field)];
                memory[offset] = char(*byte);
                edits.emplace_back(offset, char(*byte));
            }
        }
        busy.reset();
        if (state.inPlace()) {
            result = stateFile_.writeInPlace(fileName, target, state.raw, edits);
            written = {};
        } else {
            QByteArray content;
            QByteArray raw;
            QString text;
            QString details;
            if (!encodeState(state, memory, content, raw, text, details))
                return report(
                    QStringLiteral("%1 could not be saved. %2").arg(Quoted(fileName), text),
                    details);
            const QString compression =
                state.codec->inPlace()
                    ? QStringLiteral("keeps the game's memory compressed")
                    : QStringLiteral("is %1-compressed").arg(state.codec->name());
            result = stateFile_.replace(fileName, target, state.raw, raw, compression);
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
    const int lowest = SmallestStored(field);
    const QString text = view_.text(field);
    if (ReadNumber(text) < lowest && (lowest <= 0 || IsNumber(text)))
        view_.setText(field, QString::number(lowest));
}

void Process::TextChanged(Field field) {
    ClampText(field, Spec(field).limit);
    if (field == Field::Health) {
        const double rounded = RoundHalfEven(ReadNumber(view_.text(field)));
        view_.setHealthBar(int(std::clamp(rounded, 0.0, double(kHealthBarMaximum))));
    }
}

Process::Changes Process::changesSinceLoad(const QString& fileName, const Bytes& bytes) const {
    Changes changed;
    changed.fill(true);
    if (!loaded_ || loaded_->path != fileName) return changed;
    for (const FieldSpec& spec : kFields) {
        const std::size_t i = Index(spec.field);
        const int index = loaded_->shown.indices[i];
        const std::optional<std::uint8_t> shown =
            spec.kind == FieldKind::Text ? TextToByte(spec.field, loaded_->shown.texts[i])
            : index >= 0                 ? std::optional<std::uint8_t>(std::uint8_t(index))
                                         : std::nullopt;
        changed[i] = bytes[i] != shown;
    }
    return changed;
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

std::vector<Process::Backup> Process::BackupsOf(const QString& fileName, QString& error) {
    QString target;
    if (!stateFile_.files().resolve(fileName, target, error)) return {};
    std::vector<Backup> out;
    for (Backups::Copy& copy : stateFile_.backups().copiesOf(stateFile_.files(), target, error)) {
        Backup backup{std::move(copy), {}, {}};
        Read state;
        if (stateFile_.backups().read(stateFile_.files(), target, backup.copy, state.raw,
                                      state.problem))
            decodeState(state, lastLoaded());
        if (!state.problem.isEmpty()) {
            backup.problem = state.problem;
        } else {
            QStringList values;
            for (const FieldSpec& spec : kFields) {
                const auto byte =
                    static_cast<std::uint8_t>(state.memory()[state.offsets[Index(spec.field)]]);
                const QString shown =
                    spec.kind == FieldKind::Text ? ByteToText(spec.field, byte)
                    : byte < spec.entries.size()
                        ? QString::fromLatin1(spec.entries[byte].data(),
                                              qsizetype(spec.entries[byte].size()))
                        : QString::number(byte);
                values << QStringLiteral("%1 %2").arg(Name(spec.field), shown);
            }
            backup.values = values.join(QStringLiteral(", "));
        }
        out.push_back(std::move(backup));
    }
    return out;
}

bool Process::RestoreBackup(const QString& fileName, const Backups::Copy& copy) {
    if (fileName.isEmpty()) return false;
    const auto report = [&](const QString& text, const QString& details = QString()) {
        view_.showProblem(QStringLiteral("Put Back"), text, details);
        return false;
    };
    QString target;
    StateFile::Result result;
    if (!stateFile_.target(fileName, target, result)) return report(result.text, result.details);
    const QString kept = copy.kept.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
    Read backup;
    if (!stateFile_.backups().read(stateFile_.files(), target, copy, backup.raw, backup.problem))
        return report(QStringLiteral("The backup of %1 kept at %2 could not be read. Nothing was "
                                     "written.")
                          .arg(Quoted(fileName), kept),
                      backup.problem);
    decodeState(backup, Known{});
    if (!backup.problem.isEmpty())
        return report(QStringLiteral("The backup of %1 kept at %2 no longer opens as a save state, "
                                     "so it is not put back. Nothing was written.")
                          .arg(Quoted(fileName), kept),
                      backup.problem);
    if (!view_.confirmReplace(
            QStringLiteral("Put back the backup of %1 kept at %2?\n\nThe state as it is now is "
                           "kept as a backup first%3.")
                .arg(Quoted(fileName), kept,
                     HasEdits() ? QStringLiteral(", and the values in the window are dropped")
                                : QString())))
        return false;
    for (int attempt = 1;; ++attempt) {
        StateFile::Contents now;
        QString problem;
        FileStatus status;
        // An emptied state is put back all the same; one that cannot be read is not.
        const bool empty = stateFile_.files().statusOf(target, status, problem) && status.regular &&
                           status.size == 0;
        if (!empty && !stateFile_.read(target, now, problem))
            return report(QStringLiteral("%1 could not be read, so nothing was put back.")
                              .arg(Quoted(fileName)),
                          problem);
        // What it replaces is kept first, whatever this run kept before.
        stateFile_.backUpAgain(target);
        result = stateFile_.replace(fileName, target, now.raw, backup.raw,
                                    QStringLiteral("is put back from a backup"));
        if (result.outcome != StateFile::Outcome::Changed || attempt == 3) break;
    }
    switch (result.outcome) {
        case StateFile::Outcome::Written:
            break;
        case StateFile::Outcome::Declined:
            return false;
        case StateFile::Outcome::Changed:
            return report(QStringLiteral("%1 kept changing while the backup was being put back, "
                                         "so nothing was put back.")
                              .arg(Quoted(fileName)));
        default:
            return report(result.text, result.details);
    }
    load(fileName, Notice::Show, Known{backup.raw, backup.content});
    if (!result.warning.isEmpty())
        report(QStringLiteral("The backup was put back, but: %1").arg(result.warning));
    return true;
}

}  // namespace duskvale
