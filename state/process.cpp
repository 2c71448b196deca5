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

// A backup put back in its state's place, as a write like any other: each write reads the state
// it replaces, keeps it as a backup and puts the backup's bytes in its place.
class Process::BackupSource final : public ValueSource {
public:
    BackupSource(Process& process, const QString& fileName, const QString& target,
                 const QByteArray& raw)
        : process_(process), name_(fileName), target_(target), raw_(raw) {}
    QString name() const override { return name_; }
    bool live() const override { return false; }
    Result<Values> read() override { return FileSource(process_, name_).read(); }
    Outcome write(const Bytes&, const Fields&, const Answers& answers) override {
        StateFile& file = process_.stateFile_;
        Outcome outcome;
        StateFile::Contents now;
        FileStatus status;
        QString why;
        // An emptied state is put back all the same; one that cannot be read is not.
        const bool found = file.files().statusOf(target_, status, why);
        if (!found) qCDebug(lcFiles) << "Read to be put back all the same:" << target_ << why;
        if (!found || !status.regular || status.size != 0) {
            Result<StateFile::Contents> read = file.read(target_);
            if (!read) {
                outcome.problem = Problem(Kind::NotReadForPutBack, Account(read.problem()));
                return outcome;
            }
            now = std::move(*read);
        }
        // What it replaces is kept first, whatever this run kept before.
        file.backUpAgain(target_);
        const StateFile::Outcome put =
            file.replace(target_, now.raw, raw_, Kind::ReplacesFromBackup, {}, answers);
        outcome.problem = put.problem;
        switch (put.is) {
            case StateFile::Outcome::Is::Written:
                outcome.is = Outcome::Is::Written;
                break;
            case StateFile::Outcome::Is::Asks:
                outcome.is = Outcome::Is::Asks;
                break;
            case StateFile::Outcome::Is::Changed:
                outcome.is = Outcome::Is::Changed;
                break;
            case StateFile::Outcome::Is::Failed:
                outcome.is = Outcome::Is::Failed;
                break;
        }
        return outcome;
    }

private:
    Process& process_;
    QString name_;
    QString target_;
    QByteArray raw_;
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
        std::optional<BusyPointer> busy;
        busy.emplace(view_);
        Result<ValueSource::Values> values = source.read();
        // A server with several devices: the user picks the one that runs the game.
        if (!values && values.problem().kind == Kind::ManyDevices && notice == Notice::Show) {
            busy.reset();
            const QStringList devices = values.problem().subject.split(u'\n');
            const std::optional<qsizetype> picked =
                view_.pickOne(TellPickDevice(values.problem(), source.name()), devices);
            // Cancelled: nothing opens, and there is nothing more to tell.
            if (!picked || *picked < 0 || *picked >= devices.size()) return false;
            busy.emplace(view_);
            if (source.choose(devices[*picked])) values = source.read();
        }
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

    const auto tell = [&](const Problem& problem) { return Tell(problem, name); };
    const Shown asked = shownValues();
    const std::optional<ValueSource::Outcome> done =
        converse(source, *bytes, edited, tell, Kind::OthersWroteMeanwhile);
    if (!done) return false;
    const ValueSource::Outcome& outcome = *done;
    if (outcome.is == ValueSource::Outcome::Is::Failed)
        return report(Tell(*outcome.problem, name));
    // A running game is written while the window takes keys: what was typed meanwhile is no
    // part of this save, and stays in the window as an edit over what the place now holds.
    const Shown typed = shownValues();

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
    for (const FieldSpec& spec : kFields) {
        const std::size_t i = Index(spec.field);
        if (spec.kind == FieldKind::Text && typed.texts[i] != asked.texts[i])
            view_.setText(spec.field, typed.texts[i]);
        if (spec.kind == FieldKind::List && typed.indices[i] != asked.indices[i])
            view_.setSelectedIndex(spec.field, typed.indices[i]);
    }
    if (outcome.problem) report(TellSavedBut(*outcome.problem, name));
    return true;
}

std::optional<ValueSource::Outcome> Process::converse(ValueSource& source, const Bytes& bytes,
                                                     const ValueSource::Fields& edited,
                                                     const Teller& tell, Kind keptChanging) {
    using Is = ValueSource::Outcome::Is;
    // The questions the user said yes to, for the bytes they were asked about.
    ValueSource::Answers answers;
    // The writes run again because the place changed under them, or changed again once the user
    // had said to save onto its new values.
    int changes = 0;
    while (true) {
        ValueSource::Outcome outcome;
        {
            const BusyPointer busy(view_);
            outcome = source.write(bytes, edited, answers);
        }
        if (outcome.is != Is::Asks && outcome.is != Is::Changed) return outcome;
        const bool again = outcome.is == Is::Changed ||
                           (outcome.problem->kind == Kind::ChangedOnDisk &&
                            answers.contains(Kind::ChangedOnDisk));
        if (again && ++changes == kMostChanges) {
            report(tell(Problem(keptChanging)));
            return std::nullopt;
        }
        if (outcome.is == Is::Changed) continue;
        const Problem& asked = *outcome.problem;
        if (asked.kind == Kind::ChangedOnDisk && asked.fields.isEmpty()) {
            // Nothing of the user's to save onto what the file now holds: it is shown instead.
            report(tell(Problem(Kind::ChangedNothingToSave)));
            Open(source);
            return std::nullopt;
        }
        if (asked.kind == Kind::ChangedOnDisk) {
            const ChangedFileChoice choice = view_.askFileChanged(tell(asked));
            if (choice == ChangedFileChoice::Reload) Open(source);
            if (choice != ChangedFileChoice::SaveAnyway) return std::nullopt;
            // The other questions come again for the bytes the save now builds on.
            answers = {Kind::ChangedOnDisk};
            continue;
        }
        // The place is looked at again after the answer, before the write goes on past it.
        if (!view_.confirmReplace(tell(asked))) return std::nullopt;
        answers << asked.kind;
    }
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
            return ended(Outcome::Is::Changed, std::nullopt);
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
    question.dropsEdits = HasEdits();
    if (!view_.confirmReplace(TellPutBack(question, fileName))) return false;
    BackupSource putBack(*this, fileName, *target, backup->raw);
    const auto tell = [&](const Problem& problem) { return TellPutBack(problem, fileName); };
    const std::optional<ValueSource::Outcome> outcome =
        converse(putBack, {}, {}, tell, Kind::KeptChangingWhilePuttingBack);
    if (!outcome) return false;
    if (outcome->is == ValueSource::Outcome::Is::Failed) return report(*outcome->problem);
    load(fileName, Notice::Show, Known{backup->raw, backup->content});
    if (outcome->problem) report(*outcome->problem);
    return true;
}

}  // namespace duskvale
