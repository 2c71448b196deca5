// SPDX-License-Identifier: GPL-3.0-or-later
// Open and Save are the one load and save of every place the values live; a place's read gives
// the eight bytes, its write takes them. A save-state file is such a place through FileSource,
// below. Its load has StateFile read the whole file, lets the first codec that claims the bytes
// decode them and the first format that claims the content place the game's work RAM; Open then
// sets the window's fields in the field map's order, each text set running its change event. A
// save first turns every field into its byte, then reads and decodes the file again the same way
// and compares its bytes with what the last load read, asking the user when they differ. An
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

// A save-state file as a place of the values: its read is the load's, its write the file
// steps of a save. The content a write left is what the read after it starts from.
class Process::FileSource final : public ValueSource {
public:
    FileSource(Process& process, const QString& fileName, Known known = {})
        : process_(process), name_(fileName), known_(std::move(known)) {}
    QString name() const override { return name_; }
    bool live() const override { return false; }
    bool read(Values& values, Problem& problem, Notice notice) override {
        Read state = process_.readState(name_, known_);
        if (!state.problem.isEmpty()) {
            if (notice != Notice::Quiet) problem.text = process_.refusalText(name_, state, notice);
            problem.details = QStringLiteral("File: %1\n\n%2")
                                  .arg(QDir::toNativeSeparators(name_), state.problem);
            return false;
        }
        for (const FieldSpec& spec : kFields) {
            values.stored[Index(spec.field)] =
                static_cast<std::uint8_t>(state.memory()[state.offsets[Index(spec.field)]]);
        }
        values.format = state.placement.format;
        values.raw = std::move(state.raw);
        values.content = state.content;
        process_.stateFile_.setOpenFile(name_);
        return true;
    }
    Written write(const Bytes& bytes, const Fields&, Bytes& wrote, Problem& problem) override {
        wrote = bytes;
        return process_.writeFile(name_, bytes, known_, warning_, problem);
    }
    QString warning() const override { return warning_; }

private:
    Process& process_;
    QString name_;
    Known known_;
    QString warning_;
};

bool Process::LoadState(const QString& fileName, Notice notice) {
    if (fileName.isEmpty()) return false;
    FileSource file(*this, fileName);
    return Open(file, notice);
}

bool Process::Open(ValueSource& source, Notice notice) {
    ValueSource::Values values;
    ValueSource::Problem problem;
    bool read = false;
    {
        BusyPointer busy(view_);
        read = source.read(values, problem, notice);
        const bool same = read && loaded_ && loaded_->path == source.name() &&
                          loaded_->stored == values.stored && shownValues() == loaded_->shown;
        if (same) {
            loaded_->raw = std::move(values.raw);
            loaded_->content = std::move(values.content);
            loaded_->format = values.format;
        } else if (read) {
            Loaded loaded{source.name(),
                          source.live(),
                          std::move(values.raw),
                          values.content,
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
            loaded_ = std::move(loaded);
        }
    }

    const QString title =
        source.live() ? QStringLiteral("Open Running Game") : QStringLiteral("Load");
    if (!read) {
        if (notice != Notice::Quiet) view_.showProblem(title, problem.text, problem.details);
        return false;
    }
    // A quiet reload tells nothing: the values it holds are told at the next load the user asks
    // for.
    if (notice == Notice::Quiet) return true;
    const QString note = noteOnValues(*loaded_);
    if (!note.isEmpty()) view_.showProblem(title, note, {});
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
        parts << (loaded.live ? QStringLiteral("It holds values beyond the game's range:\n\n%1"
                                               "\n\nSave writes only the values you change, "
                                               "and asks first.")
                              : QStringLiteral("It holds values beyond the game's range:\n\n%1"
                                               "\n\nThe next Save writes them as shown."))
                     .arg(beyond.join(u'\n'));
    }
    if (parts.isEmpty()) return {};
    const QString lead = loaded.live ? QStringLiteral("The running game %1 was opened.")
                                     : QStringLiteral("%1 was loaded.");
    return QStringLiteral("%1\n\n%2").arg(lead.arg(Quoted(loaded.path)), parts.join(u"\n\n"));
}

bool Process::SaveState(const QString& fileName) {
    if (fileName.isEmpty()) return false;
    FileSource file(*this, fileName);
    return Save(file);
}

bool Process::fieldBytes(const ValueSource& source, Bytes& bytes, QString& problem) const {
    const bool keepsUnknown = loaded_ && loaded_->path == source.name();
    bytes = {};
    for (const FieldSpec& spec : kFields) {
        auto& byte = bytes[Index(spec.field)];
        if (spec.kind == FieldKind::Text) {
            const QString text = view_.text(spec.field);
            if (!IsNumber(text)) {
                problem = text.trimmed().isEmpty()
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
                problem += QStringLiteral("\n\nNothing was written.");
                return false;
            }
            byte = TextToByte(spec.field, text);
            if (!byte) {
                problem = QStringLiteral(
                              "%1 cannot be saved as \u201C%2\u201D: it takes "
                              "numbers from %3 to %4.\n\nNothing was written.")
                              .arg(Name(spec.field), text.left(40))
                              .arg(SmallestStored(spec.field))
                              .arg(LargestStored(spec.field));
                return false;
            }
            continue;
        }
        const int index = view_.selectedIndex(spec.field);
        if (index >= 0 && std::size_t(index) < spec.entries.size()) {
            byte = std::uint8_t(index);
        } else if (!(index == -1 && keepsUnknown && loaded_->unknown[Index(spec.field)])) {
            problem = QStringLiteral("Choose an entry for %1 (%2 to %3).\n\nNothing was written.")
                          .arg(Name(spec.field), QString::fromLatin1(spec.entries.front()),
                               QString::fromLatin1(spec.entries.back()));
            return false;
        }
    }
    return true;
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
        edited[i] = spec.kind == FieldKind::Text ? shown.texts[i] != loaded_->shown.texts[i]
                                                 : shown.indices[i] != loaded_->shown.indices[i];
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

bool Process::Save(ValueSource& source) {
    const auto report = [&](const QString& text, const QString& details = QString()) {
        view_.showProblem(QStringLiteral("Save"), text, details);
        return false;
    };
    Bytes bytes;
    QString problemText;
    if (!fieldBytes(source, bytes, problemText)) return report(problemText);
    const ValueSource::Fields edited = editedFields(source);
    // A running game whose values lie outside the fields' ranges may be another game, or this
    // one before it has started: nothing is written into it unless the user says so.
    if (source.live() && loaded_ && loaded_->path == source.name() && holdsOddValues() &&
        !view_.confirmReplace(
            QStringLiteral("%1 holds values that Duskvale never has in play: it may be another "
                           "game, or Duskvale's title screen. Writing your changes into it could "
                           "upset it.\n\nWrite them anyway?")
                .arg(Quoted(source.name())))) {
        return false;
    }

    Bytes wrote;
    ValueSource::Problem problem;
    switch (source.write(bytes, edited, wrote, problem)) {
        case ValueSource::Written::Written:
            break;
        case ValueSource::Written::Reload:
            Open(source);
            return false;
        case ValueSource::Written::Declined:
            return false;
        case ValueSource::Written::Failed:
            return report(problem.text, problem.details);
    }

    // What the place holds now; a read that fails has told why, and the bytes are written.
    const bool reread = Open(source);
    QStringList lost;
    for (const FieldSpec& spec : kFields) {
        const auto& byte = wrote[Index(spec.field)];
        if (!reread) break;
        const std::uint8_t held = loaded_->stored[Index(spec.field)];
        if (!byte || *byte == held) continue;
        lost << QStringLiteral("%1: written %2, now %3")
                    .arg(Name(spec.field))
                    .arg(ShownNumber(spec.field, *byte))
                    .arg(ShownNumber(spec.field, held));
    }
    if (!lost.isEmpty()) {
        report(QStringLiteral("%1 does not hold every value written: the game may have changed "
                              "them again at once.\n\n%2\n\nThe window shows what it holds now.")
                   .arg(Quoted(source.name()), lost.join(u'\n')));
    }
    if (const QString warning = source.warning(); !warning.isEmpty()) {
        report(QStringLiteral("%1 was saved, but: %2").arg(Quoted(source.name()), warning), {});
    }
    return true;
}

ValueSource::Written Process::writeFile(const QString& fileName, const Bytes& bytes, Known& written,
                                        QString& warning, ValueSource::Problem& problem) {
    using Written = ValueSource::Written;
    const auto report = [&](const QString& text, const QString& details = QString()) {
        problem = {text, details};
        return Written::Failed;
    };
    // Everything is done on the file the name finally leads to; the messages name it as the
    // user knows it.
    QString target;
    StateFile::Result result;
    if (!stateFile_.target(fileName, target, result)) return report(result.text, result.details);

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
            if (choice == ChangedFileChoice::Reload) return Written::Reload;
            if (choice == ChangedFileChoice::Cancel) return Written::Declined;
            expected = state.raw;
            changedMeanwhile = false;
            continue;
        }

        QByteArray memory = state.memory();
        StateFile::Edits edits;
        for (const FieldSpec& spec : kFields) {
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
            return Written::Declined;
        default:
            return report(result.text, result.details);
    }
    warning = result.warning;
    return Written::Written;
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
    FileSource file(*this, fileName, Known{backup.raw, backup.content});
    Open(file);
    if (!result.warning.isEmpty())
        report(QStringLiteral("The backup was put back, but: %1").arg(result.warning));
    return true;
}

}  // namespace duskvale
