// SPDX-License-Identifier: GPL-3.0-or-later
// Every step asks FileAccess and turns what fails into a Problem: its kind, the system's account,
// and whether anything was written. A read grows its buffer until the file ends, so that a file
// that grew is never taken for a shorter one, and compares the file's status before and after.
// Both saves open the target for writing first, so that a file the user may not write is refused
// before any question, then give their questions unless already answered, keep the backup, and
// look at the bytes last of all before the write or the rename.
#include "statefile.h"

#include "filelog.h"
#include "state/formats/bytes.h"
#include "state/formats/format.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>

namespace duskvale {
namespace {

// Removes the new file a save made and does not keep; where it stays, the log says why.
void RemoveNewFile(FileAccess& files, const QString& path) {
    if (const FileDone removed = files.remove(path); !removed)
        qCDebug(lcFiles) << "The new file stays as a leftover:" << path << removed.problem();
}

// Closes a file whose close changes nothing of what a step found; where it fails, the log
// says why.
void CloseRead(OpenFile& file, const QString& path) {
    if (const FileDone closed = file.close(); !closed)
        qCDebug(lcFiles) << "A file read does not close:" << path << closed.problem();
}

// Reads from offset 0 until the file ends, at most limit bytes and one more.
FileResult<qint64> ReadAll(OpenFile& file, QByteArray& raw, qint64 expected, qint64 limit) {
    raw = QByteArray(std::clamp<qint64>(expected + 1, 1, limit + 1), Qt::Uninitialized);
    qint64 done = 0;
    while (true) {
        const FileResult<qint64> got = file.readAt(done, raw.data() + done, raw.size() - done);
        if (!got) return got;
        done += *got;
        if (done < raw.size() || done > limit) break;
        raw.resize(std::min<qint64>(raw.size() * 2, limit + 1));
    }
    raw.truncate(done);
    return done;
}

bool Unchanged(const FileStatus& a, const FileStatus& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs;
}

// A file that changes while it is read is read again after a pause, this many times at most.
constexpr int kReadAttempts = 5;
constexpr int kSettleMs = 100;
constexpr qint64 kLeftoverAgeMs = 24 * 60 * 60 * 1000;

}  // namespace

StateFile::StateFile(FileAccess& files, Backups backups)
    : files_(files), backups_(std::move(backups)) {}

namespace {

Problem TooLarge(qint64 size) {
    return Problem(Kind::TooLarge,
                   QStringLiteral("It holds %1 bytes, more than any save state this editor "
                                  "knows (at most %2).")
                       .arg(Count(size), Count(kMaxStateBytes)));
}

// Why a file of this status is no save state to read; none when it may be one.
std::optional<Problem> NotAState(const FileStatus& status) {
    if (status.directory) return Problem(Kind::Folder, QStringLiteral("It is a folder, not a file."));
    if (!status.regular) return Problem(Kind::NotRegular, QStringLiteral("It is not a regular file."));
    if (status.size > kMaxStateBytes) return TooLarge(status.size);
    return std::nullopt;
}

// Why there is no file to read at path, as the system said.
Problem NotFound(const QString& path, const FileError& error) {
    if (path.contains(QChar::ReplacementCharacter)) {
        return Problem(Kind::NameNotUtf8,
                       QStringLiteral("The name, decoded as UTF-8, holds replacement "
                                      "characters: the bytes it was made of are lost and "
                                      "no longer name the file."));
    }
    return Problem(Kind::NotFound, error.reason);
}

}  // namespace

std::optional<Result<StateFile::Contents>> StateFile::readOpen(OpenFile& file,
                                                               const QString& path) {
    const FileResult<FileStatus> before = file.status();
    if (!before) return Problem(Kind::Unreadable, before.problem().reason);
    if (!before->regular)
        return Problem(Kind::NotRegular, QStringLiteral("It is not a regular file."));
    if (before->size > kMaxStateBytes) return TooLarge(before->size);
    Contents out;
    const FileResult<qint64> got = ReadAll(file, out.raw, before->size, kMaxStateBytes);
    if (!got) return Problem(Kind::Unreadable, got.problem().reason);
    const FileResult<FileStatus> after = file.status();
    if (!after) return Problem(Kind::Unreadable, after.problem().reason);
    CloseRead(file, path);
    if (*got > kMaxStateBytes) return TooLarge(*got);
    if (!Unchanged(*before, *after) || *got != after->size) return std::nullopt;
    if (*got == 0) return Problem(Kind::Empty, QStringLiteral("It is empty."));
    out.status = *after;
    return out;
}

Result<StateFile::Contents> StateFile::read(const QString& path) {
    for (int attempt = 1;; ++attempt) {
        const FileResult<FileStatus> named = files_.statusOf(path);
        if (!named) return NotFound(path, named.problem());
        if (std::optional<Problem> refused = NotAState(*named)) return *std::move(refused);
        const OpenedFile file = files_.open(path, FileAccess::Mode::Read);
        if (!file) return Problem(Kind::Unreadable, file.problem().reason);
        if (std::optional<Result<Contents>> read = readOpen(**file, path))
            return *std::move(read);
        if (attempt == kReadAttempts) {
            return Problem(Kind::Unsettled,
                           QStringLiteral("It changed while it was being read, perhaps because "
                                          "the emulator is still saving into it. Try again in a "
                                          "moment."));
        }
        files_.pause(kSettleMs);
    }
}

bool StateFile::holds(const QString& path, const QByteArray& raw) {
    const Result<Contents> now = read(path);
    if (!now) qCDebug(lcFiles) << "Not read to compare:" << path << now.problem().account;
    return now && now->raw == raw;
}

Result<QString> StateFile::target(const QString& path) {
    const FileResult<QString> target = files_.resolve(path);
    if (target) return *target;
    const FileResult<FileStatus> link = files_.linkStatusOf(path);
    const bool isLink = link && link->link;
    if (!link) qCDebug(lcFiles) << "Not told as a link:" << path << link.problem();
    return Problem(isLink ? Kind::DanglingLink : Kind::TargetNotFound,
                   QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                target.problem().reason));
}

std::optional<Problem> StateFile::keepBackup(const QString& target, const QByteArray& bytes,
                                             const Answers& answers) {
    const auto covered = covered_.constFind(target);
    if (covered != covered_.constEnd() && *covered == bytes) return std::nullopt;
    const Result<QString> kept = backups_.keep(files_, target, bytes);
    if (!kept && !answers.contains(Kind::NoBackup)) {
        Problem question(Kind::NoBackup, kept.problem().account);
        question.parts = {kept.problem().kind};
        return question;
    }
    covered_.insert(target, bytes);
    return std::nullopt;
}

bool StateFile::stillHolds(const QString& target, OpenFile& file, const FileStatus& opened,
                           const QByteArray& expected) {
    const FileResult<FileStatus> named = files_.statusOf(target);
    if (!named) qCDebug(lcFiles) << "Looked at again by its name:" << target << named.problem();
    if (!named || named->device != opened.device || named->inode != opened.inode) {
        // The name leads elsewhere now: what counts is what it leads to.
        return holds(target, expected);
    }
    QByteArray now;
    const FileResult<qint64> read = ReadAll(file, now, expected.size(), kMaxStateBytes);
    if (!read) qCDebug(lcFiles) << "Not read again:" << target << read.problem();
    return read && now == expected;
}

void StateFile::removeLeftovers(const QString& target, const FileStatus& opened) {
    // A leftover is a day old before it goes: one look at each folder in a run is enough.
    const QString folder = QFileInfo(target).absolutePath();
    if (cleaned_.contains(folder)) return;
    cleaned_.insert(folder);
    const QRegularExpression pattern(LeftoverPattern());
    const qint64 before = (QDateTime::currentMSecsSinceEpoch() - kLeftoverAgeMs) * 1'000'000;
    const quint64 user = files_.userId();
    // The files the save or the window has open are never leftovers, whatever their names.
    std::vector<std::pair<quint64, quint64>> open{{opened.device, opened.inode}};
    if (!openFile_.isEmpty()) {
        const FileResult<FileStatus> shown = files_.statusOf(openFile_);
        if (shown)
            open.emplace_back(shown->device, shown->inode);
        else
            qCDebug(lcFiles) << "The open file is not found to spare it:" << openFile_
                             << shown.problem();
    }
    const QByteArrayView start(NewFileName::kBefore.data(), NewFileName::kBefore.size());
    const QByteArrayView ending(NewFileName::kEnding.data(), NewFileName::kEnding.size());
    const FileResult<QStringList> names = files_.namesIn(folder, start, ending);
    if (!names) {
        qCDebug(lcFiles) << "The folder is not looked at for leftovers:" << folder
                         << names.problem();
        return;
    }
    for (const QString& name : *names) {
        if (!pattern.match(name).hasMatch()) continue;
        const QString path = QDir(folder).filePath(name);
        if (path == target || path == openFile_) continue;
        const FileResult<FileStatus> status = files_.linkStatusOf(path);
        if (!status) {
            qCDebug(lcFiles) << "A leftover is not looked at:" << path << status.problem();
            continue;
        }
        if (!status->regular || status->link || status->links != 1 || status->owner != user ||
            status->modifiedNs >= before ||
            std::find(open.begin(), open.end(), std::pair(status->device, status->inode)) !=
                open.end())
            continue;
        if (const FileDone removed = files_.remove(path); !removed)
            qCDebug(lcFiles) << "A leftover cannot be removed:" << path << removed.problem();
    }
}

namespace {

StateFile::Outcome Failed(Kind kind, QString account) {
    return {StateFile::Outcome::Is::Failed, Problem(kind, std::move(account))};
}

StateFile::Outcome Asks(Problem question) {
    return {StateFile::Outcome::Is::Asks, std::move(question)};
}

StateFile::Outcome Written(std::optional<Problem> warning = std::nullopt) {
    return {StateFile::Outcome::Is::Written, std::move(warning)};
}

const StateFile::Outcome kChanged{StateFile::Outcome::Is::Changed, std::nullopt};

}  // namespace

StateFile::Outcome StateFile::refused(Kind kind, const FileError& why, const QString& target,
                                      bool newFile, const QString& what) {
    Outcome outcome =
        Failed(kind, what.isEmpty() ? why.reason : QStringLiteral("%1: %2").arg(what, why.reason));
    Problem& problem = *outcome.problem;
    problem.subject = QDir::toNativeSeparators(target);
    const quint64 user = files_.userId();
    // Whether the permission bits show that the user may not write a file or folder of this
    // status: only where they tell it for sure (a group's member may write what its group may),
    // and never for root, whom they do not stop.
    const auto shut = [&](const FileStatus& of) {
#ifdef Q_OS_WIN
        Q_UNUSED(of);
        return false;
#else
        if (user == 0) return false;
        return of.owner == user ? (of.permissions & 0200) == 0 : (of.permissions & 0022) == 0;
#endif
    };
    if (why.is == FileError::Is::NoRoom) {
        problem.parts = {Kind::DiskFull};
        return outcome;
    }
    const FileResult<FileStatus> status = files_.statusOf(target);
    if (!status) {
        qCDebug(lcFiles) << "Told as gone:" << target << status.problem();
        problem.parts = {Kind::FileVanished};
    } else if (kind == Kind::NotOpenedForWrite && shut(*status)) {
        problem.parts = {status->owner == user ? Kind::FileReadOnly : Kind::OwnedByOther};
    } else if (newFile) {
        const QString folder = QFileInfo(target).absolutePath();
        const FileResult<FileStatus> of = files_.statusOf(folder);
        if (!of) {
            qCDebug(lcFiles) << "The folder's mode is not known:" << folder << of.problem();
        } else if (shut(*of)) {
            problem.parts = {Kind::FolderNotWritable};
            problem.subject = QDir::toNativeSeparators(folder);
        }
    }
    return outcome;
}

bool StateFile::leadsTo(const QString& target, const FileStatus& opened) {
    const FileResult<FileStatus> named = files_.statusOf(target);
    if (!named) qCDebug(lcFiles) << "Not found by its name:" << target << named.problem();
    return named && named->device == opened.device && named->inode == opened.inode;
}

Expected<StateFile::Held, StateFile::Outcome> StateFile::openHolding(const QString& target,
                                                                    const QByteArray& expected,
                                                                    const Answers& answers) {
    for (int attempt = 1;; ++attempt) {
        OpenedFile file = files_.open(target, FileAccess::Mode::ReadWrite);
        if (!file) return refused(Kind::NotOpenedForWrite, file.problem(), target, false);
        const FileResult<FileStatus> opened = (*file)->status();
        if (!opened) return refused(Kind::NotOpenedForWrite, opened.problem(), target, false);
        if (attempt == 1) {
            removeLeftovers(target, *opened);
            // A state with more names may be one of its own copies (tools that merge equal
            // files link them): what it holds is kept again, as the write changes that copy.
            if (opened->links > 1 && backups_.isCopy(files_, target, *opened)) backUpAgain(target);
            if (std::optional<Problem> question = keepBackup(target, expected, answers))
                return Asks(*std::move(question));
        }
        const bool same = leadsTo(target, *opened);
        if (same && stillHolds(target, **file, *opened, expected))
            return Held{std::move(*file), *opened};
        // Another program put a new file in the slot since it was opened: with the same bytes
        // it is the one to write, else the user is asked.
        CloseRead(**file, target);
        if (same || attempt == 3 || !holds(target, expected)) return kChanged;
    }
}

namespace {

// A few bytes written into an open file that held expected, and what puts them back. What
// counts is what the file reads as afterwards, whatever the disk holds yet.
class InPlaceWrite {
public:
    InPlaceWrite(OpenFile& file, const QString& target, const QByteArray& expected,
                 const StateFile::Edits& edits)
        : file_(file), target_(target), expected_(expected), edits_(edits),
          written_(edits.size(), false) {}

    // Writes every byte and syncs them; the failure's outcome, the bytes put back where they
    // may be.
    std::optional<StateFile::Outcome> write() {
        for (std::size_t i = 0; i < edits_.size(); ++i) {
            if (const FileDone put = file_.writeAt(edits_[i].first, &edits_[i].second, 1); !put)
                return fail(QStringLiteral("Writing byte %1").arg(edits_[i].first), put.problem());
            written_[i] = true;
        }
        if (const FileDone synced = file_.sync(); !synced)
            return fail(QStringLiteral("Putting the bytes onto the disk"), synced.problem());
        return std::nullopt;
    }

    // The file as it reads back: none when it holds the bytes written, else the failure's
    // outcome, with the whole file put back where the file system kept the bytes elsewhere.
    std::optional<StateFile::Outcome> check() {
        const QByteArray edited = this->edited();
        QByteArray now;
        const bool readBack = readNow(now);
        if (readBack && now == edited) return std::nullopt;
        QStringList offsets;
        for (const auto& edit : edits_) offsets << QString::number(edit.first);
        QString account = QStringLiteral("%1 does not hold the bytes written at offsets %2.")
                              .arg(QDir::toNativeSeparators(target_), offsets.join(u", "));
        if (readBack && !onlyOurs(now)) {
            CloseRead(file_, target_);
            account += now.size() == expected_.size()
                           ? QStringLiteral(" Other bytes of it changed too.")
                           : QStringLiteral(" It now holds %1 bytes instead of %2.")
                                 .arg(Count(now.size()), Count(expected_.size()));
            return Failed(Kind::OthersWroteMeanwhile, account);
        }
        // The file system kept the bytes elsewhere than they were written: the file is put
        // back whole, in one write from its start.
        const bool restored = file_.writeAt(0, expected_.constData(), expected_.size()) &&
                              file_.sync() && readNow(now) && now == expected_;
        CloseRead(file_, target_);
        return Failed(restored ? Kind::MisreadPutBack : Kind::MisreadDamaged, account);
    }

    // What the file holds once every byte is written.
    QByteArray edited() const {
        QByteArray edited = expected_;
        for (const auto& [offset, byte] : edits_) edited[offset] = byte;
        return edited;
    }

private:
    StateFile::Outcome fail(const QString& what, const FileError& why) {
        return Failed(putBack(), QStringLiteral("%1: %2").arg(what, why.reason));
    }

    bool readNow(QByteArray& now) {
        const FileResult<qint64> read = ReadAll(file_, now, expected_.size(), kMaxStateBytes);
        if (!read) qCDebug(lcFiles) << "Not read back:" << target_ << read.problem();
        return read.ok();
    }

    // Whether the file as it reads now differs from what was loaded only by bytes the save
    // wrote, wherever the file system put them: then, and only then, it may be put back,
    // since any other difference is another program's write, which is never overwritten.
    bool onlyOurs(const QByteArray& now) const {
        if (now.size() != expected_.size()) return false;
        std::size_t differ = 0;
        for (qint64 i = 0; i < now.size(); ++i) {
            if (now[i] == expected_[i]) continue;
            const bool wrote = std::any_of(edits_.begin(), edits_.end(),
                                           [&](const auto& edit) { return edit.second == now[i]; });
            if (!wrote || ++differ > edits_.size()) return false;
        }
        return true;
    }

    // The kind of a failure whose bytes were put back, could not be, or were left to another
    // program.
    Kind putBack() {
        QByteArray now;
        // A file that cannot be read may hold another program's bytes: nothing is put back.
        const bool read = readNow(now);
        if (!read || !onlyOurs(now)) {
            CloseRead(file_, target_);
            return read ? Kind::OthersWroteMeanwhile : Kind::WriteFailedPartly;
        }
        for (std::size_t i = 0; i < edits_.size(); ++i) {
            const qint64 offset = edits_[i].first;
            if (!written_[i]) continue;
            if (const FileDone put = file_.writeAt(offset, expected_.constData() + offset, 1); !put)
                qCDebug(lcFiles) << "A byte is not put back:" << target_ << offset << put.problem();
        }
        if (const FileDone synced = file_.sync(); !synced)
            qCDebug(lcFiles) << "What was put back is not synced:" << target_ << synced.problem();
        const bool restored = readNow(now) && now == expected_;
        CloseRead(file_, target_);
        return restored ? Kind::LeftAsItWas : Kind::WriteFailedPartly;
    }

    OpenFile& file_;
    const QString& target_;
    const QByteArray& expected_;
    const StateFile::Edits& edits_;
    std::vector<bool> written_;
};

}  // namespace

StateFile::Outcome StateFile::writeInPlace(const QString& target, const QByteArray& expected,
                                           const Edits& unsorted, const Answers& answers) {
    // From the start of the file to its end: some file systems (FAT through FUSE) put a write
    // that goes back into an earlier cluster in the wrong place.
    Edits edits = unsorted;
    std::sort(edits.begin(), edits.end());
    Expected<Held, Outcome> held = openHolding(target, expected, answers);
    if (!held) return held.problem();
    OpenFile& file = *held->file;
    InPlaceWrite write(file, target, expected, edits);
    if (std::optional<Outcome> failed = write.write()) return *std::move(failed);
    if (!leadsTo(target, held->opened)) {
        CloseRead(file, target);
        return Failed(Kind::ReplacedWhileSaving,
                      QStringLiteral("%1 no longer leads to device %2, inode %3.")
                          .arg(QDir::toNativeSeparators(target))
                          .arg(held->opened.device)
                          .arg(held->opened.inode));
    }
    if (std::optional<Outcome> failed = write.check()) return *std::move(failed);
    // The values are on the disk once the sync has succeeded; a close that fails after it
    // loses nothing, and the user is only told.
    covered_.insert(target, write.edited());
    if (const FileDone closed = file.close(); !closed)
        return Written(Problem(Kind::NotClosed, closed.problem().reason));
    return Written();
}

namespace {

// What the new file lacks of what the old one carried: its kinds, and the reasons.
struct Lost {
    QList<Kind> kinds;
    QStringList reasons;
};

// Gives temp everything old (of status) carried: owner, permissions, access list, extended
// attributes; then tells what it came to lack, or why its status cannot be read.
FileResult<Lost> CarryOver(OpenFile& temp, OpenFile& old, const FileStatus& status,
                           const QString& tempPath) {
    const FileDone ownerSet = temp.setOwner(status.owner, status.group);
    const FileDone permissionsSet = temp.copyPermissionsFrom(old);
    const bool unsupported =
        !permissionsSet && permissionsSet.problem().is == FileError::Is::Unsupported;
    const QString permissionsError = permissionsSet ? QString() : permissionsSet.problem().reason;
    if (!permissionsSet && status.acl) {
        // Without its access list the group bits would be the list's mask: the group and the
        // people the list named lose their access rather than gain any.
        if (const FileDone set = temp.setPermissions(status.permissions & ~quint32(0070)); !set)
            qCDebug(lcFiles) << "The new file's group bits stay:" << tempPath << set.problem();
    }
    const FileDone attributesSet = temp.copyAttributesFrom(old);
    const FileResult<FileStatus> made = temp.status();
    if (!made) return made.problem();
    Lost lost;
    if (made->owner != status.owner || made->group != status.group) {
        lost.kinds << Kind::LosesOwner;
        lost.reasons << QStringLiteral("owner: %1").arg(ownerSet ? QStringLiteral("not kept")
                                                                 : ownerSet.problem().reason);
    }
    const bool grantsMore = (made->permissions & ~status.permissions & 07777) != 0;
    if (!permissionsSet && status.acl) {
        lost.kinds << Kind::LosesAccessList;
        lost.reasons << QStringLiteral("access list: %1").arg(permissionsError);
    } else if (grantsMore ||
               (!permissionsSet && !unsupported && made->permissions != status.permissions)) {
        lost.kinds << Kind::LosesPermissions;
        lost.reasons << QStringLiteral("permissions %1 instead of %2%3")
                            .arg(made->permissions, 4, 8, QLatin1Char('0'))
                            .arg(status.permissions, 4, 8, QLatin1Char('0'))
                            .arg(permissionsSet ? QString() : QStringLiteral(": ") + permissionsError);
    }
    if (!attributesSet) {
        lost.kinds << Kind::LosesAttributes;
        lost.reasons << QStringLiteral("attributes: %1").arg(attributesSet.problem().reason);
    }
    return lost;
}

}  // namespace

void StateFile::discard(FileAccess::NewFile& made) {
    if (const FileDone closed = made.file->close(); !closed)
        qCDebug(lcFiles) << "The new file does not close:" << made.path << closed.problem();
    RemoveNewFile(files_, made.path);
}

StateFile::Outcome StateFile::replace(const QString& target, const QByteArray& expected,
                                      const QByteArray& raw, Kind cause, const QString& compression,
                                      const Answers& answers) {
    // Opened for writing although only read: a file the user may not write is not replaced.
    const OpenedFile opened = files_.open(target, FileAccess::Mode::ReadWrite);
    if (!opened) return refused(Kind::NotOpenedForWrite, opened.problem(), target, true);
    OpenFile& old = **opened;
    const FileResult<FileStatus> status = old.status();
    if (!status) return refused(Kind::NotOpenedForWrite, status.problem(), target, true);
    removeLeftovers(target, *status);

    if (status->links > 1 && !answers.contains(Kind::HardLinks)) {
        Problem question(Kind::HardLinks, {}, compression);
        question.names = qint64(status->links);
        question.parts = {cause};
        return Asks(std::move(question));
    }

    FileResult<FileAccess::NewFile> made = files_.createBeside(target);
    if (!made) {
        return refused(Kind::NoNewFile, made.problem(), target, true,
                       QStringLiteral("Making a new file beside %1")
                           .arg(QDir::toNativeSeparators(target)));
    }
    const FileResult<Lost> lost = CarryOver(*made->file, old, *status, made->path);
    if (!lost) return fail(*made, QStringLiteral("Reading the new file's status"), lost.problem(), target);
    if (!lost->kinds.isEmpty() && !answers.contains(Kind::LosesMetadata)) {
        discard(*made);
        Problem question(Kind::LosesMetadata, lost->reasons.join(QStringLiteral("; ")), compression);
        question.parts = QList<Kind>{cause} + lost->kinds;
        return Asks(std::move(question));
    }
    if (std::optional<Problem> question = keepBackup(target, expected, answers)) {
        discard(*made);
        return Asks(*std::move(question));
    }
    return putInPlace(*made, old, *status, target, expected, raw);
}

StateFile::Outcome StateFile::fail(FileAccess::NewFile& made, const QString& what,
                                   const FileError& why, const QString& target) {
    discard(made);
    return refused(Kind::LeftAsItWas, why, target, true, what);
}

StateFile::Outcome StateFile::putInPlace(FileAccess::NewFile& made, OpenFile& old,
                                         const FileStatus& status, const QString& target,
                                         const QByteArray& expected, const QByteArray& raw) {
    OpenFile& temp = *made.file;
    if (const FileDone put = temp.writeAt(0, raw.constData(), raw.size()); !put)
        return fail(made, QStringLiteral("Writing the new file"), put.problem(), target);
    if (const FileDone synced = temp.sync(); !synced)
        return fail(made, QStringLiteral("Putting the new file onto the disk"), synced.problem(), target);
    if (const FileDone closed = temp.close(); !closed)
        return fail(made, QStringLiteral("Closing the new file"), closed.problem(), target);
    // The last look: from here to the end of the rename, another program's write into the old
    // file is lost with the old file.
    if (!stillHolds(target, old, status, expected)) {
        discard(made);
        return kChanged;
    }
    CloseRead(old, target);
    const FileDone renamed = files_.replace(made.path, target);
    if (!renamed) {
        const QString renaming =
            QStringLiteral("Renaming %1 over %2")
                .arg(QDir::toNativeSeparators(made.path), QDir::toNativeSeparators(target));
        if (renamed.problem().is != FileError::Is::RefusedOver)
            return fail(made, renaming, renamed.problem(), target);
        return replaceAside(made.path, target, raw,
                            QStringLiteral("%1: %2").arg(renaming, renamed.problem().reason));
    }
    covered_.insert(target, raw);
    if (const FileDone synced = files_.syncFolder(target); !synced)
        return Written(Problem(Kind::FolderNotSynced, synced.problem().reason));
    return Written();
}

StateFile::Outcome StateFile::replaceAside(const QString& tempPath, const QString& target,
                                           const QByteArray& raw, const QString& refusal) {
    const auto leftAsItWas = [&](const QString& why) {
        RemoveNewFile(files_, tempPath);
        return Failed(Kind::LeftAsItWas, QStringLiteral("%1; %2").arg(refusal, why));
    };
    // The new file's own name with another ending: as fresh, as short, and no leftover's.
    QString aside = tempPath;
    if (aside.endsWith(NewFileName::kEnding)) aside.chop(NewFileName::kEnding.size());
    aside += QLatin1String(".old");
    const QString shownAside = QDir::toNativeSeparators(aside);
    if (files_.linkStatusOf(aside)) return leftAsItWas(QStringLiteral("%1 is taken").arg(shownAside));
    if (const FileDone moved = files_.replace(target, aside); !moved) {
        return leftAsItWas(
            QStringLiteral("moving it aside to %1: %2").arg(shownAside, moved.problem().reason));
    }
    if (const FileDone renamed = files_.replace(tempPath, target); !renamed) {
        const QString why = QStringLiteral("renaming %1 to %2 with the old file aside: %3")
                                .arg(QDir::toNativeSeparators(tempPath),
                                     QDir::toNativeSeparators(target), renamed.problem().reason);
        const FileDone back = files_.replace(aside, target);
        if (back) return leftAsItWas(why);
        RemoveNewFile(files_, tempPath);
        Problem problem(Kind::LeftAside,
                        QStringLiteral("%1; %2; giving %3 its name back: %4")
                            .arg(refusal, why, shownAside, back.problem().reason),
                        QFileInfo(aside).fileName());
        return {Outcome::Is::Failed, std::move(problem)};
    }
    covered_.insert(target, raw);
    // The new file's name is on the disk before the old file goes.
    const FileDone synced = files_.syncFolder(target);
    if (const FileDone removed = files_.remove(aside); !removed)
        return Written(Problem(Kind::AsideKept, removed.problem().reason, QFileInfo(aside).fileName()));
    if (!synced) return Written(Problem(Kind::FolderNotSynced, synced.problem().reason));
    return Written();
}

}  // namespace duskvale
