// SPDX-License-Identifier: GPL-3.0-or-later
// Open and Save are the one load and save of every place the values live; a place's read gives
// the eight bytes, its write takes them, and a write that needs the user's yes gives back the
// question: Process asks it, with no busy pointer, and runs the write again with the answer. A
// save-state file is such a place through FileSource, below. Its load has StateFile read the
// whole file and the formats' pipeline (DecodeState) decode it and place the game's work RAM;
// Open then sets the window's fields in the field map's order, each text set running its change
// event. A save
// first turns every field into its byte; a round of the file's write reads and decodes the file
// again the same way and compares its bytes with what the last load read, asking the user when
// they differ, and Save Anyway then writes only the fields the user changed. An uncompressed state
// gets its eight bytes written in place by StateFile; a compressed one, or one whose format keeps
// the game's memory packed in the content, is packed and encoded anew by the pipeline
// (EncodeState) and StateFile puts the new file in the old one's place. A step of StateFile that needs the user's yes ends the round
// with its question, and the next round reads the file anew. Either step may find the file changed
// once more on its last look, and the question comes again. What the user is told, Process gets
// from messages.cpp by the problem's kind. What the last load read, and what it decoded to, is kept
// for that comparison and for telling whether the window holds edits; a save, and the reload after
// it, that read exactly the bytes last loaded or just written take their content from there instead
// of decoding the same bytes again. The backups of a state are decoded the same way to show their
// values, and one is put back as a replacing save of its bytes, which keeps a backup of what it
// replaces.
#include "process.h"

#include "number.h"
#include "state/files/filelog.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>

namespace duskvale {

namespace {

// Shows the busy pointer for as long as it lives.
class BusyPointer {
public:
    explicit BusyPointer(EditorView& view) : view_(view) { view_.setBusy(true); }
    ~BusyPointer() { view_.setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    EditorView& view_;
};

}  // namespace

Process::Process(EditorView& view, FileAccess& files, Backups backups)
    : view_(view), stateFile_(files, std::move(backups)) {}

Result<Process::Read> Process::readState(const QString& fileName, const Known& known) {
    Result<StateFile::Contents> contents = stateFile_.read(fileName);
    if (!contents) return contents.problem();
    return decodeState(std::move(contents->raw), known);
}

Result<Process::Read> Process::decodeState(QByteArray raw, const Known& known) const {
    Refusable<Read> state = DecodeState(std::move(raw), known);
    if (!state) return ProblemOf(state.problem());
    return std::move(*state);
}


Process::Known Process::lastLoaded() const {
    return loaded_ ? Known{loaded_->raw, loaded_->content} : Known{};
}

bool Process::report(const Message& message) {
    view_.showProblem(message);
    return false;
}

// What a file's save builds on across its rounds: the file the name leads to; the bytes last
// loaded, then those the user was asked about and answered Save Anyway for (bytes that differ
// from them are always asked about again); whether another program wrote meanwhile; and the
// bytes and content the save wrote, which the read after it starts from.
struct Process::Round {
    bool started = false;
    QString target;
    bool checks = false;
    QByteArray expected;
    QByteArray asked;
    bool changedMeanwhile = false;
    Known written;
};

// A save-state file as a place of the values: its read is the load's, its write a round of the
// file steps of a save. The content a write left is what the read after it starts from.
class Process::FileSource final : public ValueSource {
public:
    FileSource(Process& process, const QString& fileName, Known known = {})
        : process_(process), name_(fileName), known_(std::move(known)) {}
    QString name() const override { return name_; }
    bool live() const override { return false; }
    Result<Values> read() override {
        Result<Read> state = process_.readState(name_, known_);
        if (!state) return state.problem();
        Values values;
        for (const FieldSpec& spec : kFields) {
            values.stored[Index(spec.field)] =
                static_cast<std::uint8_t>(state->memory()[state->offsetOf(spec.address)]);
        }
        values.format = state->placement.format;
        values.raw = std::move(state->raw);
        values.content = state->content;
        process_.stateFile_.setOpenFile(name_);
        return values;
    }
    Outcome write(const Bytes& bytes, const Fields& edited, const Answers& answers) override {
        Outcome outcome = process_.writeFile(name_, bytes, edited, answers, round_);
        if (outcome.is == Outcome::Is::Written) known_ = round_.written;
        return outcome;
    }

private:
    Process& process_;
    QString name_;
    Known known_;
    Round round_;
};

bool Process::LoadState(const QString& fileName, Notice notice) {
    return load(fileName, notice, Known{});
}

bool Process::load(const QString& fileName, Notice notice, const Known& known) {
    if (fileName.isEmpty()) return false;
    FileSource file(*this, fileName, known);
    return Open(file, notice);
}

bool Process::Open(ValueSource& source, Notice notice) {
    std::optional<Problem> problem;
    {
        BusyPointer busy(view_);
        Result<ValueSource::Values> values = source.read();
        const bool same = values && loaded_ && loaded_->path == source.name() &&
                          loaded_->stored == values->stored && shownValues() == loaded_->shown;
        if (!values) {
            problem = values.problem();
        } else if (same) {
            loaded_->raw = std::move(values->raw);
            loaded_->content = std::move(values->content);
            loaded_->format = values->format;
        } else {
            Loaded loaded{source.name(),
                          source.live(),
                          std::move(values->raw),
                          values->content,
                          values->format,
                          values->stored,
                          {},
                          {}};
            for (const FieldSpec& spec : kFields) {
                const std::uint8_t byte = values->stored[Index(spec.field)];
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

    if (problem) {
        if (notice == Notice::Show) report(Tell(*problem, source.name()));
        if (notice == Notice::Changed) report(TellChanged(*problem, source.name()));
        return false;
    }
    // A quiet reload tells nothing: the values it holds are told at the next load the user asks
    // for.
    if (notice == Notice::Quiet) return true;
    const std::vector<OddValue> odd = oddValues(*loaded_);
    if (!odd.empty()) report(TellValues(loaded_->path, odd, loaded_->live));
    return true;
}

std::vector<OddValue> Process::oddValues(const Loaded& loaded) {
    if (toldPath_ != loaded.path) {
        toldPath_ = loaded.path;
        told_.clear();
    }
    std::vector<OddValue> odd;
    for (const FieldSpec& spec : kFields) {
        const std::uint8_t byte = loaded.stored[Index(spec.field)];
        const bool isUnknown = loaded.unknown[Index(spec.field)];
        const bool isBeyond =
            spec.kind == FieldKind::Text && ShownNumber(spec.field, byte) > spec.limit;
        if (!isUnknown && !isBeyond) continue;
        const auto told = told_.find(spec.field);
        if (told != told_.end() && told->second == byte) continue;
        told_[spec.field] = byte;
        odd.push_back(
            {spec.field, isUnknown ? int(byte) : ShownNumber(spec.field, byte), isUnknown});
    }
    return odd;
}

Result<Process::Bytes> Process::fieldBytes(const ValueSource& source) const {
    const bool keepsUnknown = loaded_ && loaded_->path == source.name();
    Bytes bytes;
    std::vector<Problem> problems;
    for (const FieldSpec& spec : kFields) {
        auto& byte = bytes[Index(spec.field)];
        Problem problem(Kind::NoEntry);
        problem.field = spec.field;
        if (spec.kind == FieldKind::Text) {
            const QString text = view_.text(spec.field);
            problem.subject = text;
            if (!IsNumber(text)) {
                problem.kind = text.trimmed().isEmpty() ? Kind::FieldEmpty : Kind::FieldNotNumber;
                problems.push_back(std::move(problem));
                continue;
            }
            byte = TextToByte(spec.field, text);
            if (!byte) {
                problem.kind = Kind::FieldOutOfRange;
                problems.push_back(std::move(problem));
            }
            continue;
        }
        const int index = view_.selectedIndex(spec.field);
        if (index >= 0 && std::size_t(index) < spec.entries.size()) {
            byte = std::uint8_t(index);
        } else if (!(index == -1 && keepsUnknown && loaded_->unknown[Index(spec.field)])) {
            problems.push_back(std::move(problem));
        }
    }
    if (problems.empty()) return bytes;
    // One message names them all, the first field's problem leading.
    Problem first = std::move(problems.front());
    first.others.assign(std::make_move_iterator(problems.begin() + 1),
                        std::make_move_iterator(problems.end()));
    return first;
}

ValueSource::Fields Process::editedFields(const ValueSource& source) const {
    ValueSource::Fields edited;
    edited.fill(true);
    return loaded_ && loaded_->path == source.name() ? EditedFields() : edited;
}

ValueSource::Fields Process::EditedFields() const {
    ValueSource::Fields edited{};
    if (!loaded_) return edited;
    const Shown shown = shownValues();
    for (const FieldSpec& spec : kFields) {
        const std::size_t i = Index(spec.field);
        if (spec.kind == FieldKind::List) {
            edited[i] = shown.indices[i] != loaded_->shown.indices[i];
            continue;
        }
        const auto byte = TextToByte(spec.field, shown.texts[i]);
        edited[i] = shown.texts[i] != loaded_->shown.texts[i] &&
                    (!byte || byte != TextToByte(spec.field, loaded_->shown.texts[i]));
    }
    return edited;
}

bool Process::holdsOddValues() const {
    if (!loaded_) return false;
    for (const FieldSpec& spec : kFields) {
        const std::uint8_t byte = loaded_->stored[Index(spec.field)];
        if (loaded_->unknown[Index(spec.field)] ||
            (spec.kind == FieldKind::Text && ShownNumber(spec.field, byte) > spec.limit))
            return true;
    }
    return false;
}

bool Process::SaveState(const QString& fileName) {
    if (fileName.isEmpty()) return false;
    FileSource file(*this, fileName);
    return Save(file);
}

bool Process::Save(ValueSource& source) {
    const QString name = source.name();
    const Result<Bytes> bytes = fieldBytes(source);
    if (!bytes) {
        report(Tell(bytes.problem(), name));
        view_.focusField(*bytes.problem().field);
        return false;
    }
    const ValueSource::Fields edited = editedFields(source);
    // A running game whose values lie outside the fields' ranges may be another game, or this
    // one before it has started: nothing is written into it unless the user says so.
    if (source.live() && loaded_ && loaded_->path == name && holdsOddValues() &&
        !view_.confirmReplace(Tell(Problem(Kind::OddGameValues), name)))
        return false;

    using Is = ValueSource::Outcome::Is;
    // The questions the user said yes to, for the bytes they were asked about.
    ValueSource::Answers answers;
    ValueSource::Outcome outcome;
    while (true) {
        {
            const BusyPointer busy(view_);
            outcome = source.write(*bytes, edited, answers);
        }
        if (outcome.is != Is::Asks) break;
        const Message question = Tell(*outcome.problem, name);
        if (outcome.problem->kind == Kind::ChangedOnDisk && outcome.problem->fields.isEmpty()) {
            // Nothing of the user's to save onto what the file now holds: it is shown instead.
            report(Tell(Problem(Kind::ChangedNothingToSave), name));
            Open(source);
            return false;
        }
        if (outcome.problem->kind == Kind::ChangedOnDisk) {
            const ChangedFileChoice choice = view_.askFileChanged(question);
            if (choice == ChangedFileChoice::Reload) {
                Open(source);
                return false;
            }
            if (choice == ChangedFileChoice::Cancel) return false;
            // The other questions come again for the bytes the save now builds on.
            answers = {Kind::ChangedOnDisk};
            continue;
        }
        // The place is looked at again after the answer, before the write goes on past it.
        if (!view_.confirmReplace(question)) return false;
        answers << outcome.problem->kind;
    }
    if (outcome.is == Is::Failed) return report(Tell(*outcome.problem, name));

    // What the place holds now; a read that fails has told why, and the bytes are written.
    if (Open(source)) {
        std::vector<HeldValue> lost;
        for (const FieldSpec& spec : kFields) {
            const auto& byte = outcome.wrote[Index(spec.field)];
            const std::uint8_t held = loaded_->stored[Index(spec.field)];
            if (byte && *byte != held)
                lost.push_back({spec.field, ShownNumber(spec.field, *byte),
                                ShownNumber(spec.field, held)});
        }
        if (!lost.empty()) report(TellNotHeld(name, lost));
    }
    if (outcome.problem) report(TellSavedBut(*outcome.problem, name));
    return true;
}

ValueSource::Outcome Process::writeFile(const QString& fileName, const Bytes& bytes,
                                        const ValueSource::Fields& edited,
                                        const ValueSource::Answers& answers, Round& round) {
    using Outcome = ValueSource::Outcome;
    const auto ended = [](Outcome::Is is, std::optional<Problem> problem) {
        Outcome outcome;
        outcome.is = is;
        outcome.problem = std::move(problem);
        return outcome;
    };
    if (!round.started) {
        // Everything is done on the file the name finally leads to; the messages name it as the
        // user knows it.
        const Result<QString> target = stateFile_.target(fileName);
        if (!target) return ended(Outcome::Is::Failed, target.problem());
        round.started = true;
        round.target = *target;
        round.checks = loaded_.has_value();
        round.expected = round.checks && loaded_->path == fileName ? loaded_->raw : QByteArray();
    }
    while (true) {
        Result<Read> state = readState(round.target, lastLoaded());
        if (!state) {
            // Told as a save that was not made, with what the read found as its account.
            Problem problem = state.problem();
            problem.parts = {problem.kind};
            problem.kind = Kind::NotReadForSave;
            return ended(Outcome::Is::Failed, problem);
        }
        if (round.changedMeanwhile || (round.checks && state->raw != round.expected)) {
            if (!answers.contains(Kind::ChangedOnDisk) || state->raw != round.asked) {
                round.asked = state->raw;
                Problem question(Kind::ChangedOnDisk);
                for (const FieldSpec& spec : kFields)
                    if (edited[Index(spec.field)]) question.fields << spec.field;
                return ended(Outcome::Is::Asks, question);
            }
            round.expected = state->raw;
            round.changedMeanwhile = false;
        }

        // Built on a state the emulator saved since the load, the save writes only the user's
        // changes.
        Bytes writing = bytes;
        if (answers.contains(Kind::ChangedOnDisk)) {
            for (const FieldSpec& spec : kFields)
                if (!edited[Index(spec.field)]) writing[Index(spec.field)].reset();
        }
        QByteArray memory = state->memory();
        StateFile::Edits edits;
        for (const FieldSpec& spec : kFields) {
            if (const auto& byte = writing[Index(spec.field)]) {
                const qint64 offset = state->offsetOf(spec.address);
                memory[offset] = char(*byte);
                edits.emplace_back(offset, char(*byte));
            }
        }
        StateFile::Outcome outcome;
        Known written;
        if (state->inPlace()) {
            outcome = stateFile_.writeInPlace(round.target, state->raw, edits, answers);
        } else {
            Refusable<Known> encoded = EncodeState(*state, memory);
            if (!encoded) return ended(Outcome::Is::Failed, ProblemOf(encoded.problem()));
            outcome = stateFile_.replace(
                round.target, state->raw, encoded->raw,
                state->codec->inPlace() ? Kind::ReplacesPacked : Kind::ReplacesCompressed,
                state->codec->name(), answers);
            written = std::move(*encoded);
        }
        switch (outcome.is) {
            case StateFile::Outcome::Is::Changed:
                round.changedMeanwhile = true;
                continue;
            case StateFile::Outcome::Is::Asks:
                return ended(Outcome::Is::Asks, outcome.problem);
            case StateFile::Outcome::Is::Failed:
                return ended(Outcome::Is::Failed, outcome.problem);
            case StateFile::Outcome::Is::Written:
                break;
        }
        round.written = std::move(written);
        Outcome done = ended(Outcome::Is::Written, outcome.problem);
        done.wrote = writing;
        return done;
    }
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
        Backup backup{std::move(copy), {}, {}, {}};
        QByteArray raw;
        QString unread;
        const Result<Read> state =
            stateFile_.backups().read(stateFile_.files(), target, backup.copy, raw, unread)
                ? decodeState(std::move(raw), lastLoaded())
                : Result<Read>(Problem(Kind::Unreadable, unread));
        if (!state) {
            backup.problem = Account(state.problem());
        } else {
            QStringList values;
            for (const FieldSpec& spec : kFields) {
                const auto byte =
                    static_cast<std::uint8_t>(state->memory()[state->offsetOf(spec.address)]);
                QString& shown = backup.shown[Index(spec.field)];
                shown = spec.kind == FieldKind::Text ? ByteToText(spec.field, byte)
                        : byte < spec.entries.size()
                            ? QCoreApplication::translate("FieldMap", spec.entries[byte].data())
                            : QString::number(byte);
                values << QStringLiteral("%1 %2").arg(
                    QCoreApplication::translate("FieldMap", spec.name.data()), shown);
            }
            backup.values = values.join(QStringLiteral(", "));
        }
        out.push_back(std::move(backup));
    }
    return out;
}

bool Process::RestoreBackup(const QString& fileName, const Backups::Copy& copy) {
    if (fileName.isEmpty()) return false;
    const auto report = [&](Problem problem) {
        view_.showProblem(TellPutBack(problem, fileName));
        return false;
    };
    const Result<QString> target = stateFile_.target(fileName);
    if (!target) return report(target.problem());
    const QString kept = KeptText(copy.kept);
    QByteArray raw;
    QString unread;
    if (!stateFile_.backups().read(stateFile_.files(), *target, copy, raw, unread))
        return report(Problem(Kind::BackupUnreadable, unread, kept));
    const Result<Read> backup = decodeState(std::move(raw), Known{});
    if (!backup) {
        Problem problem(Kind::BackupNotAState, Account(backup.problem()), kept);
        return report(problem);
    }
    Problem question(Kind::ConfirmPutBack, {}, kept);
    question.number = HasEdits() ? 1 : 0;
    if (!view_.confirmReplace(TellPutBack(question, fileName))) return false;
    StateFile::Answers answers;
    StateFile::Outcome outcome;
    for (int attempt = 1;;) {
        StateFile::Contents now;
        FileStatus status;
        QString why;
        // An emptied state is put back all the same; one that cannot be read is not.
        const bool found = stateFile_.files().statusOf(*target, status, why);
        if (!found) qCDebug(lcFiles) << "Read to be put back all the same:" << *target << why;
        const bool empty = found && status.regular && status.size == 0;
        if (!empty) {
            Result<StateFile::Contents> read = stateFile_.read(*target);
            if (!read) return report(Problem(Kind::NotReadForPutBack, Account(read.problem())));
            now = std::move(*read);
        }
        // What it replaces is kept first, whatever this run kept before.
        stateFile_.backUpAgain(*target);
        {
            const BusyPointer busy(view_);
            outcome = stateFile_.replace(*target, now.raw, backup->raw, Kind::ReplacesFromBackup,
                                         {}, answers);
        }
        if (outcome.is == StateFile::Outcome::Is::Asks) {
            if (!view_.confirmReplace(TellPutBack(*outcome.problem, fileName))) return false;
            answers << outcome.problem->kind;
            continue;
        }
        if (outcome.is != StateFile::Outcome::Is::Changed || attempt == 3) break;
        ++attempt;
    }
    switch (outcome.is) {
        case StateFile::Outcome::Is::Written:
            break;
        case StateFile::Outcome::Is::Changed:
            return report(Problem(Kind::KeptChangingWhilePuttingBack));
        default:
            return report(*outcome.problem);
    }
    load(fileName, Notice::Show, Known{backup->raw, backup->content});
    if (outcome.problem) report(*outcome.problem);
    return true;
}

}  // namespace duskvale
