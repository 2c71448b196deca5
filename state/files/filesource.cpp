// SPDX-License-Identifier: GPL-3.0-or-later
// A round of a save: start (the target, once), read and decode the file again, the ChangedOnDisk
// comparison, the bytes to write (only the user's changes once Save Anyway was answered), and
// put, which hands StateFile the eight bytes to write in place or the pipeline's new file to put
// in the old one's place.
#include "state/files/filesource.h"

#include "state/files/filelog.h"
#include "state/messages/messages.h"

#include <utility>

namespace duskvale {
namespace {

ValueSource::Outcome Ended(ValueSource::Outcome::Is is, std::optional<Problem> problem) {
    ValueSource::Outcome outcome;
    outcome.is = is;
    outcome.problem = std::move(problem);
    return outcome;
}

}  // namespace

Result<DecodedState> DecodeBytes(QByteArray raw, const KnownState& known) {
    Refusable<DecodedState> state = DecodeState(std::move(raw), known);
    if (!state) return ProblemOf(state.problem());
    return std::move(*state);
}

Result<DecodedState> ReadState(StateFile& file, const QString& path, const KnownState& known) {
    Result<StateFile::Contents> contents = file.read(path);
    if (!contents) return contents.problem();
    return DecodeBytes(std::move(contents->raw), known);
}

FileSource::FileSource(StateFile& file, QString fileName, KnownState known, SaveBasis basis)
    : file_(file), name_(std::move(fileName)), known_(std::move(known)), basis_(std::move(basis)) {}

Result<ValueSource::Values> FileSource::read() {
    Result<DecodedState> state = ReadState(file_, name_, known_);
    if (!state) return state.problem();
    Values values;
    for (const FieldSpec& spec : kFields) {
        values.stored[Index(spec.field)] =
            static_cast<std::uint8_t>(state->memory()[state->offsetOf(spec.address)]);
    }
    values.format = state->placement.format;
    values.raw = std::move(state->raw);
    values.content = state->content;
    file_.setOpenFile(name_);
    return values;
}

std::optional<Problem> FileSource::start() {
    if (started_) return std::nullopt;
    const Result<QString> target = file_.target(name_);
    if (!target) return target.problem();
    started_ = true;
    target_ = *target;
    return std::nullopt;
}

std::optional<Problem> FileSource::changedQuestion(const QByteArray& raw, const Fields& edited,
                                                   const Answers& answers) {
    if (!changedMeanwhile_ && (!basis_.checks || raw == basis_.expected)) return std::nullopt;
    if (!answers.contains(Kind::ChangedOnDisk) || raw != asked_) {
        asked_ = raw;
        Problem question(Kind::ChangedOnDisk);
        for (const FieldSpec& spec : kFields)
            if (edited[Index(spec.field)]) question.fields << spec.field;
        return question;
    }
    basis_.expected = raw;
    changedMeanwhile_ = false;
    return std::nullopt;
}

ValueSource::Outcome FileSource::write(const Bytes& bytes, const Fields& edited,
                                       const Answers& answers) {
    if (std::optional<Problem> problem = start()) return Ended(Outcome::Is::Failed, problem);
    Result<DecodedState> state = ReadState(file_, target_, basis_.known);
    if (!state) {
        // Told as a save that was not made, with what the read found as its account.
        Problem problem = state.problem();
        problem.parts = {problem.kind};
        problem.kind = Kind::NotReadForSave;
        return Ended(Outcome::Is::Failed, problem);
    }
    if (std::optional<Problem> question = changedQuestion(state->raw, edited, answers))
        return Ended(Outcome::Is::Asks, question);

    // Built on a state the emulator saved since the load, the save writes only the user's
    // changes.
    Bytes writing = bytes;
    if (answers.contains(Kind::ChangedOnDisk)) {
        for (const FieldSpec& spec : kFields)
            if (!edited[Index(spec.field)]) writing[Index(spec.field)].reset();
    }
    Outcome outcome = put(*state, writing, answers);
    if (outcome.is == Outcome::Is::Changed) {
        changedMeanwhile_ = true;
        outcome.problem.reset();
    }
    if (outcome.is != Outcome::Is::Written) return outcome;
    known_ = std::move(written_);
    written_ = {};
    outcome.wrote = writing;
    return outcome;
}

ValueSource::Outcome FileSource::put(const DecodedState& state, const Bytes& writing,
                                     const Answers& answers) {
    QByteArray memory = state.memory();
    StateFile::Edits edits;
    for (const FieldSpec& spec : kFields) {
        if (const auto& byte = writing[Index(spec.field)]) {
            const qint64 offset = state.offsetOf(spec.address);
            memory[offset] = char(*byte);
            edits.emplace_back(offset, char(*byte));
        }
    }
    written_ = {};
    if (state.inPlace()) return file_.writeInPlace(target_, state.raw, edits, answers);
    Refusable<KnownState> encoded = EncodeState(state, memory);
    if (!encoded) return Ended(Outcome::Is::Failed, ProblemOf(encoded.problem()));
    Outcome outcome = file_.replace(
        target_, state.raw, encoded->raw,
        state.codec->inPlace() ? Kind::ReplacesPacked : Kind::ReplacesCompressed,
        state.codec->name(), answers);
    if (outcome.is == Outcome::Is::Written) written_ = std::move(*encoded);
    return outcome;
}

BackupSource::BackupSource(StateFile& file, QString fileName, QString target, QByteArray raw)
    : file_(file), name_(std::move(fileName)), target_(std::move(target)), raw_(std::move(raw)) {}

ValueSource::Outcome BackupSource::write(const Bytes&, const Fields&, const Answers& answers) {
    StateFile::Contents now;
    // An emptied state is put back all the same; one that cannot be read is not.
    const FileResult<FileStatus> status = file_.files().statusOf(target_);
    if (!status)
        qCDebug(lcFiles) << "Read to be put back all the same:" << target_ << status.problem();
    if (!status || !status->regular || status->size != 0) {
        Result<StateFile::Contents> read = file_.read(target_);
        if (!read) {
            return Ended(Outcome::Is::Failed,
                         Problem(Kind::NotReadForPutBack, Account(read.problem())));
        }
        now = std::move(*read);
    }
    // What it replaces is kept first, whatever this run kept before.
    file_.backUpAgain(target_);
    return file_.replace(target_, now.raw, raw_, Kind::ReplacesFromBackup, {}, answers);
}

}  // namespace duskvale
