// A load reads the first kStatePrefixSize bytes of the file in one read, checks them, and only
// then sets the window's fields in the field map's order, each text set running its change
// event. A save first turns every field into its byte, then opens and checks the file, compares
// it with what the last load read, and writes the eight bytes in place; a failing write puts
// back the bytes already written. What the last load read is kept for that comparison and for
// telling whether the window holds edits.
#include "process.h"

#include "number.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace duskvale {

struct Process::Opened {
    std::unique_ptr<OpenFile> file;
    FileStatus status;
    QByteArray prefix;
    QString problem;  // empty when the file is a save state that holds every field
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

bool SameFile(const FileStatus& a, const FileStatus& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs;
}

std::uint8_t ByteAt(const QByteArray& prefix, Field field) {
    return static_cast<std::uint8_t>(prefix[Spec(field).position - 1]);
}

}  // namespace

Process::Process(EditorView& view, FileAccess& files) : view_(view), files_(files) {}

Process::Opened Process::openState(const QString& fileName, FileAccess::Mode mode) const {
    Opened opened;
    FileStatus status;
    QString reason;
    if (!files_.statusOf(fileName, status, reason)) {
        opened.problem = reason;
        return opened;
    }
    if (status.directory) {
        opened.problem = QStringLiteral("It is a folder, not a file.");
        return opened;
    }
    if (!status.regular) {
        opened.problem = QStringLiteral("It is not a regular file.");
        return opened;
    }
    opened.file = files_.open(fileName, mode, reason);
    if (!opened.file) {
        opened.problem = reason;
        return opened;
    }
    // A save checks the opened file itself, which it is about to write. A load, which only
    // reads, takes the status of the name: a file swapped in between fails the read or the
    // comparison that a later save makes.
    opened.status = status;
    if (mode == FileAccess::Mode::ReadWrite && !opened.file->status(opened.status)) {
        opened.problem = opened.file->errorString();
    } else if (!opened.status.regular) {
        opened.problem = QStringLiteral("It is not a regular file.");
    } else if (opened.status.size < kStatePrefixSize) {
        opened.problem = QStringLiteral("It holds %1 bytes; a save state holds at least %2.")
                             .arg(opened.status.size)
                             .arg(kStatePrefixSize);
    } else {
        opened.prefix = QByteArray(kStatePrefixSize, Qt::Uninitialized);
        const qint64 got = opened.file->readAt(0, opened.prefix.data(), kStatePrefixSize);
        if (got < 0) {
            opened.problem = opened.file->errorString();
        } else if (got < kStatePrefixSize) {
            opened.problem = QStringLiteral("It holds %1 bytes; a save state holds at least %2.")
                                 .arg(got)
                                 .arg(kStatePrefixSize);
        } else if (!opened.prefix.startsWith(
                       QByteArrayView(kStateSignature.data(), qsizetype(kStateSignature.size())))) {
            opened.problem = QStringLiteral(
                                 "It is not a ZSNES save state: it does not begin with "
                                 "\u201C%1\u201D.")
                                 .arg(QLatin1StringView(kStateSignature.data(),
                                                        qsizetype(kStateSignature.size())));
        }
    }
    if (!opened.problem.isEmpty()) {
        opened.file->close();
        opened.file.reset();
    }
    return opened;
}

bool Process::LoadState(const QString& fileName, Notice notice) {
    if (fileName.isEmpty()) return false;

    QString problem;
    // The note on unknown list values is given once, not again for each reload of the same file.
    std::optional<UnknownBytes> toldBefore;
    if (loaded_ && loaded_->path == fileName) toldBefore = unknownBytes(*loaded_);
    {
        BusyPointer busy(view_);
        Opened opened = openState(fileName, FileAccess::Mode::Read);
        problem = opened.problem;
        if (problem.isEmpty()) {
            opened.file->close();
            Loaded loaded{fileName, opened.status, std::move(opened.prefix), {}, {}};
            for (const FieldSpec& spec : kFields) {
                const std::uint8_t byte = ByteAt(loaded.prefix, spec.field);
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
                QStringLiteral("Could not load %1.\n\n%2").arg(Quoted(fileName), problem));
        }
        return false;
    }
    if (toldBefore != unknownBytes(*loaded_)) {
        const QString unknown = unknownValuesText(*loaded_);
        if (!unknown.isEmpty()) view_.showProblem(QStringLiteral("Load"), unknown);
    }
    return true;
}

Process::UnknownBytes Process::unknownBytes(const Loaded& loaded) {
    UnknownBytes bytes;
    for (const FieldSpec& spec : kFields) {
        bytes[Index(spec.field)] =
            loaded.unknown[Index(spec.field)] ? ByteAt(loaded.prefix, spec.field) : -1;
    }
    return bytes;
}

QString Process::unknownValuesText(const Loaded& loaded) const {
    QStringList lines;
    for (const FieldSpec& spec : kFields) {
        if (!loaded.unknown[Index(spec.field)]) continue;
        lines << QStringLiteral("%1: %2 (known: 0 to %3)")
                     .arg(Name(spec.field))
                     .arg(ByteAt(loaded.prefix, spec.field))
                     .arg(spec.entries.size() - 1);
    }
    if (lines.isEmpty()) return {};
    return QStringLiteral(
               "%1 holds values that this editor has no entry for:\n\n%2\n\n"
               "These lists show no selection. Save keeps their bytes as stored "
               "unless you choose an entry.")
        .arg(Quoted(loaded.path), lines.join(u'\n'));
}

bool Process::SaveState(const QString& fileName) {
    if (fileName.isEmpty()) return false;
    const auto report = [&](const QString& text) {
        view_.showProblem(QStringLiteral("Save"), text);
        return false;
    };

    const bool keepsUnknown = loaded_ && loaded_->path == fileName;
    std::array<std::optional<std::uint8_t>, kFields.size()> bytes;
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

    QString problem;
    bool checkChanged = loaded_.has_value();
    while (true) {
        std::optional<BusyPointer> busy(std::in_place, view_);
        Opened opened = openState(fileName, FileAccess::Mode::ReadWrite);
        if (!opened.problem.isEmpty()) {
            problem = QStringLiteral("Could not save %1.\n\n%2\n\nNothing was written.")
                          .arg(Quoted(fileName), opened.problem);
            break;
        }
        if (checkChanged &&
            (loaded_->path != fileName || !SameFile(loaded_->status, opened.status) ||
             loaded_->prefix != opened.prefix)) {
            opened.file->close();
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
            checkChanged = false;
            continue;
        }
        if (!writeBytes(opened, bytes, problem)) {
            problem = QStringLiteral("Could not save %1.\n\n%2").arg(Quoted(fileName), problem);
        }
        break;
    }
    if (!problem.isEmpty()) return report(problem);

    LoadState(fileName);
    return true;
}

bool Process::writeBytes(Opened& opened,
                         const std::array<std::optional<std::uint8_t>, kFields.size()>& bytes,
                         QString& problem) const {
    OpenFile& file = *opened.file;
    std::array<bool, kFields.size()> written{};
    const auto putBack = [&] {
        bool restored = true;
        for (const FieldSpec& spec : kFields) {
            if (!written[Index(spec.field)]) continue;
            const char original = opened.prefix[spec.position - 1];
            restored = file.writeAt(spec.position - 1, &original, 1) && restored;
        }
        restored = file.sync() && restored;
        return restored ? QStringLiteral("The file was left as it was.")
                        : QStringLiteral("Part of the eight values may have been written.");
    };

    for (const FieldSpec& spec : kFields) {
        const auto& byte = bytes[Index(spec.field)];
        if (!byte) continue;
        const char value = char(*byte);
        if (!file.writeAt(spec.position - 1, &value, 1)) {
            const QString reason = file.errorString();
            problem = QStringLiteral("Writing %1 failed: %2\n\n%3")
                          .arg(Name(spec.field), reason, putBack());
            file.close();
            return false;
        }
        written[Index(spec.field)] = true;
    }
    if (!file.sync()) {
        const QString reason = file.errorString();
        problem = QStringLiteral("The system could not put the values onto the disk: %1\n\n%2")
                      .arg(reason, putBack());
        file.close();
        return false;
    }
    if (!file.close()) {
        problem = QStringLiteral(
                      "Closing the file failed: %1\n\nThe eight values may not have "
                      "been written.")
                      .arg(file.errorString());
        return false;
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

bool Process::ChangedOnDisk(const QString& fileName) const {
    if (!loaded_ || loaded_->path != fileName) return true;
    Opened opened = openState(fileName, FileAccess::Mode::Read);
    if (!opened.problem.isEmpty()) return true;
    opened.file->close();
    return !SameFile(loaded_->status, opened.status) || loaded_->prefix != opened.prefix;
}

}  // namespace duskvale
