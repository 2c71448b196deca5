// SPDX-License-Identifier: GPL-3.0-or-later
// Open and Save are the one load and save of every place the values live; a place's read gives
// the eight bytes, its write takes them, and a write that needs the user's yes gives back the
// question: Process asks it, with no busy pointer, and runs the write again with the answer
// (converse). A save-state file is such a place through FileSource (state/files/filesource.h),
// whose rounds read and decode the file again and compare it with what the last load read, so
// that Save Anyway writes only the fields the user changed. Open sets the window's fields in
// the field map's order, each text set running its change event; a save first turns every field
// into its byte. What the user is told, Process gets from messages.cpp by the problem's kind.
// What the last load read, and what it decoded to, is kept for that comparison and for telling
// whether the window holds edits; a save, and the reload after it, that read exactly the bytes
// last loaded or just written take their content from there instead of decoding the same bytes
// again. The backups of a state are decoded the same way to show their values, and one is put
// back (BackupSource) as a replacing save of its bytes, which keeps a backup of what it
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

// The place's name as the messages and the loaded values give it: a running game the server
// names not is "the running game".
QString NameOf(const ValueSource& source) {
    return source.live() ? GameName(source.name()) : source.name();
}

}  // namespace

Process::Process(EditorView& view, FileAccess& files, Backups backups)
    : view_(view), stateFile_(files, std::move(backups)) {}

Process::Known Process::lastLoaded() const {
    return loaded_ ? Known{loaded_->raw, loaded_->content} : Known{};
}

FileSource Process::saving(const QString& fileName) {
    SaveBasis basis;
    basis.checks = loaded_.has_value();
    basis.expected = basis.checks && loaded_->path == fileName ? loaded_->raw : QByteArray();
    basis.known = lastLoaded();
    return FileSource(stateFile_, fileName, Known{}, std::move(basis));
}

bool Process::report(const Message& message) {
    view_.showProblem(message);
    return false;
}

bool Process::LoadState(const QString& fileName, Notice notice) {
    return load(fileName, notice, Known{});
}

bool Process::load(const QString& fileName, Notice notice, const Known& known) {
    if (fileName.isEmpty()) return false;
    FileSource file(stateFile_, fileName, known);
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
                view_.pickOne(TellPickDevice(values.problem(), NameOf(source)), devices);
            // Cancelled: nothing opens, and there is nothing more to tell.
            if (!picked || *picked < 0 || *picked >= devices.size()) return false;
            busy.emplace(view_);
            if (source.choose(devices[*picked])) values = source.read();
        }
        const bool same = values && loaded_ && loaded_->path == NameOf(source) &&
                          loaded_->stored == values->stored && shownValues() == loaded_->shown;
        if (!values) {
            problem = values.problem();
        } else if (same) {
            loaded_->raw = std::move(values->raw);
            loaded_->content = std::move(values->content);
            loaded_->format = values->format;
        } else {
            loaded_ = show(source, std::move(*values));
        }
    }

    if (problem) {
        if (notice == Notice::Show) report(Tell(*problem, NameOf(source)));
        if (notice == Notice::Changed) report(TellChanged(*problem, NameOf(source)));
        return false;
    }
    // A quiet reload tells nothing: the values it holds are told at the next load the user asks
    // for.
    if (notice == Notice::Quiet) return true;
    const std::vector<OddValue> odd = oddValues(*loaded_);
    if (!odd.empty()) report(TellValues(loaded_->path, odd, loaded_->live));
    return true;
}

Process::Loaded Process::show(const ValueSource& source, ValueSource::Values values) {
    Loaded loaded{NameOf(source),
                  source.live(),
                  std::move(values.raw),
                  std::move(values.content),
                  values.format,
                  values.stored,
                  {},
                  {}};
    for (const FieldSpec& spec : kFields) {
        const std::uint8_t byte = values.stored[Index(spec.field)];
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
    return loaded;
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
    const bool keepsUnknown = loaded_ && loaded_->path == NameOf(source);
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
    return loaded_ && loaded_->path == NameOf(source) ? EditedFields() : edited;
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
    FileSource file = saving(fileName);
    return Save(file);
}

bool Process::Save(ValueSource& source) {
    const QString name = NameOf(source);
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

Result<std::vector<Process::Backup>> Process::BackupsOf(const QString& fileName) {
    const FileResult<QString> target = stateFile_.files().resolve(fileName);
    if (!target) return Problem(Kind::TargetNotFound, target.problem().reason);
    Result<std::vector<Backups::Copy>> copies =
        stateFile_.backups().copiesOf(stateFile_.files(), *target);
    if (!copies) return copies.problem();
    std::vector<Backup> out;
    for (Backups::Copy& copy : *copies) {
        Backup backup{std::move(copy), {}, {}, {}};
        Result<QByteArray> raw = stateFile_.backups().read(stateFile_.files(), *target, backup.copy);
        const Result<DecodedState> state =
            raw ? DecodeBytes(*std::move(raw), lastLoaded()) : Result<DecodedState>(raw.problem());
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
    Result<QByteArray> raw = stateFile_.backups().read(stateFile_.files(), *target, copy);
    if (!raw) return report(Problem(Kind::BackupUnreadable, raw.problem().account, kept));
    const Result<DecodedState> backup = DecodeBytes(*std::move(raw), Known{});
    if (!backup) {
        Problem problem(Kind::BackupNotAState, Account(backup.problem()), kept);
        return report(problem);
    }
    Problem question(Kind::ConfirmPutBack, {}, kept);
    question.dropsEdits = HasEdits();
    if (!view_.confirmReplace(TellPutBack(question, fileName))) return false;
    BackupSource putBack(stateFile_, fileName, *target, backup->raw);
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
