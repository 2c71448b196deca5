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
#include <cerrno>
#include <cstring>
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

StateFile::Outcome StateFile::refused(Kind kind, const QString& account, const QString& target,
                                      bool newFile) {
    Outcome outcome = Failed(kind, account);
    Problem& problem = *outcome.problem;
    problem.subject = QDir::toNativeSeparators(target);
    // The system's words for a full disk, as the file access gives its reasons.
    const auto says = [&](int error) {
        return account.contains(QString::fromLocal8Bit(std::strerror(error)));
    };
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
    if (says(ENOSPC)
#ifdef EDQUOT
        || says(EDQUOT)
#endif
    ) {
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

StateFile::Outcome StateFile::writeInPlace(const QString& target, const QByteArray& expected,
                                           const Edits& unsorted, const Answers& answers) {
    // From the start of the file to its end: some file systems (FAT through FUSE) put a write
    // that goes back into an earlier cluster in the wrong place.
    Edits edits = unsorted;
    std::sort(edits.begin(), edits.end());
    std::unique_ptr<OpenFile> file;
    FileStatus opened;
    for (int attempt = 1;; ++attempt) {
        OpenedFile open = files_.open(target, FileAccess::Mode::ReadWrite);
        if (!open) return refused(Kind::NotOpenedForWrite, open.problem().reason, target, false);
        file = std::move(*open);
        const FileResult<FileStatus> status = file->status();
        if (!status) return refused(Kind::NotOpenedForWrite, status.problem().reason, target, false);
        opened = *status;
        if (attempt == 1) {
            removeLeftovers(target, opened);
            // A state with more names may be one of its own copies (tools that merge equal
            // files link them): what it holds is kept again, as the write changes that copy.
            if (opened.links > 1 && backups_.isCopy(files_, target, opened)) backUpAgain(target);
            if (std::optional<Problem> question = keepBackup(target, expected, answers))
                return Asks(*std::move(question));
        }
        const FileResult<FileStatus> named = files_.statusOf(target);
        const bool same =
            named && named->device == opened.device && named->inode == opened.inode;
        if (same && stillHolds(target, *file, opened, expected)) break;
        // Another program put a new file in the slot since it was opened: with the same bytes
        // it is the one to write, else the user is asked.
        CloseRead(*file, target);
        if (same || attempt == 3 || !holds(target, expected)) return kChanged;
    }

    std::vector<bool> written(edits.size(), false);
    // Whether the file as it reads now differs from what was loaded only by bytes the save
    // wrote, wherever the file system put them: then, and only then, it may be put back, since
    // any other difference is another program's write, which is never overwritten.
    const auto onlyOurs = [&](const QByteArray& now) {
        if (now.size() != expected.size()) return false;
        std::size_t differ = 0;
        for (qint64 i = 0; i < now.size(); ++i) {
            if (now[i] == expected[i]) continue;
            const bool wrote = std::any_of(edits.begin(), edits.end(),
                                           [&](const auto& edit) { return edit.second == now[i]; });
            if (!wrote || ++differ > edits.size()) return false;
        }
        return true;
    };
    const auto readNow = [&](QByteArray& now) {
        const FileResult<qint64> read = ReadAll(*file, now, expected.size(), kMaxStateBytes);
        if (!read) qCDebug(lcFiles) << "Not read back:" << target << read.problem();
        return read.ok();
    };
    // What counts is what the file reads as afterwards, whatever the disk holds yet: the kind
    // of a failure whose bytes were put back, could not be, or were left to another program.
    const auto putBack = [&] {
        QByteArray now;
        // A file that cannot be read may hold another program's bytes: nothing is put back.
        const bool read = readNow(now);
        if (!read || !onlyOurs(now)) {
            CloseRead(*file, target);
            return read ? Kind::OthersWroteMeanwhile : Kind::WriteFailedPartly;
        }
        for (std::size_t i = 0; i < edits.size(); ++i) {
            const qint64 offset = edits[i].first;
            if (!written[i]) continue;
            if (const FileDone put = file->writeAt(offset, expected.constData() + offset, 1); !put)
                qCDebug(lcFiles) << "A byte is not put back:" << target << offset << put.problem();
        }
        if (const FileDone synced = file->sync(); !synced)
            qCDebug(lcFiles) << "What was put back is not synced:" << target << synced.problem();
        const bool restored = readNow(now) && now == expected;
        CloseRead(*file, target);
        return restored ? Kind::LeftAsItWas : Kind::WriteFailedPartly;
    };
    const auto fail = [&](const QString& what, const FileError& why) {
        return Failed(putBack(), QStringLiteral("%1: %2").arg(what, why.reason));
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        if (const FileDone put = file->writeAt(edits[i].first, &edits[i].second, 1); !put)
            return fail(QStringLiteral("Writing byte %1").arg(edits[i].first), put.problem());
        written[i] = true;
    }
    if (const FileDone synced = file->sync(); !synced)
        return fail(QStringLiteral("Putting the bytes onto the disk"), synced.problem());

    QByteArray edited = expected;
    for (const auto& [offset, byte] : edits) edited[offset] = byte;
    const FileResult<FileStatus> named = files_.statusOf(target);
    const bool sameFile = named && named->device == opened.device && named->inode == opened.inode;
    if (!sameFile) {
        CloseRead(*file, target);
        return Failed(Kind::ReplacedWhileSaving,
                      QStringLiteral("%1 no longer leads to device %2, inode %3.")
                          .arg(QDir::toNativeSeparators(target))
                          .arg(opened.device)
                          .arg(opened.inode));
    }
    QByteArray now;
    const bool readBack = readNow(now);
    if (!readBack || now != edited) {
        QStringList offsets;
        for (const auto& edit : edits) offsets << QString::number(edit.first);
        QString account = QStringLiteral("%1 does not hold the bytes written at offsets %2.")
                              .arg(QDir::toNativeSeparators(target), offsets.join(u", "));
        if (readBack && !onlyOurs(now)) {
            CloseRead(*file, target);
            account += now.size() == expected.size()
                           ? QStringLiteral(" Other bytes of it changed too.")
                           : QStringLiteral(" It now holds %1 bytes instead of %2.")
                                 .arg(Count(now.size()), Count(expected.size()));
            return Failed(Kind::OthersWroteMeanwhile, account);
        }
        // The file system kept the bytes elsewhere than they were written: the file is put
        // back whole, in one write from its start.
        const bool restored = file->writeAt(0, expected.constData(), expected.size()) &&
                              file->sync() && readNow(now) && now == expected;
        CloseRead(*file, target);
        return Failed(restored ? Kind::MisreadPutBack : Kind::MisreadDamaged, account);
    }
    // The values are on the disk once the sync has succeeded; a close that fails after it
    // loses nothing, and the user is only told.
    covered_.insert(target, edited);
    if (const FileDone closed = file->close(); !closed)
        return Written(Problem(Kind::NotClosed, closed.problem().reason));
    return Written();
}

StateFile::Outcome StateFile::replace(const QString& target, const QByteArray& expected,
                                      const QByteArray& raw, Kind cause, const QString& compression,
                                      const Answers& answers) {
    // Opened for writing although only read: a file the user may not write is not replaced.
    const OpenedFile opened = files_.open(target, FileAccess::Mode::ReadWrite);
    if (!opened) return refused(Kind::NotOpenedForWrite, opened.problem().reason, target, true);
    OpenFile& old = **opened;
    const FileResult<FileStatus> oldStatus = old.status();
    if (!oldStatus)
        return refused(Kind::NotOpenedForWrite, oldStatus.problem().reason, target, true);
    const FileStatus& status = *oldStatus;
    removeLeftovers(target, status);

    if (status.links > 1 && !answers.contains(Kind::HardLinks)) {
        Problem question(Kind::HardLinks, {}, compression);
        question.names = qint64(status.links);
        question.parts = {cause};
        return Asks(std::move(question));
    }

    FileResult<FileAccess::NewFile> made = files_.createBeside(target);
    if (!made) {
        return refused(Kind::NoNewFile,
                       QStringLiteral("Making a new file beside %1: %2")
                           .arg(QDir::toNativeSeparators(target), made.problem().reason),
                       target, true);
    }
    OpenFile& temp = *made->file;
    const QString tempPath = made->path;
    const auto discard = [&] {
        if (const FileDone closed = temp.close(); !closed)
            qCDebug(lcFiles) << "The new file does not close:" << tempPath << closed.problem();
        RemoveNewFile(files_, tempPath);
    };
    const auto fail = [&](const QString& what, const FileError& why) {
        discard();
        return refused(Kind::LeftAsItWas, QStringLiteral("%1: %2").arg(what, why.reason), target,
                       true);
    };

    // Everything the old file carried, then what the new one came to have.
    QList<Kind> lost;
    QStringList reasons;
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
    const FileResult<FileStatus> madeStatus = temp.status();
    if (!madeStatus)
        return fail(QStringLiteral("Reading the new file's status"), madeStatus.problem());
    const FileStatus& now = *madeStatus;
    if (now.owner != status.owner || now.group != status.group) {
        lost << Kind::LosesOwner;
        reasons << QStringLiteral("owner: %1").arg(ownerSet ? QStringLiteral("not kept")
                                                            : ownerSet.problem().reason);
    }
    const bool grantsMore = (now.permissions & ~status.permissions & 07777) != 0;
    if (!permissionsSet && status.acl) {
        lost << Kind::LosesAccessList;
        reasons << QStringLiteral("access list: %1").arg(permissionsError);
    } else if (grantsMore ||
               (!permissionsSet && !unsupported && now.permissions != status.permissions)) {
        lost << Kind::LosesPermissions;
        reasons << QStringLiteral("permissions %1 instead of %2%3")
                       .arg(now.permissions, 4, 8, QLatin1Char('0'))
                       .arg(status.permissions, 4, 8, QLatin1Char('0'))
                       .arg(permissionsSet ? QString() : QStringLiteral(": ") + permissionsError);
    }
    if (!attributesSet) {
        lost << Kind::LosesAttributes;
        reasons << QStringLiteral("attributes: %1").arg(attributesSet.problem().reason);
    }
    if (!lost.isEmpty() && !answers.contains(Kind::LosesMetadata)) {
        discard();
        Problem question(Kind::LosesMetadata, reasons.join(QStringLiteral("; ")), compression);
        question.parts = QList<Kind>{cause} + lost;
        return Asks(std::move(question));
    }
    if (std::optional<Problem> question = keepBackup(target, expected, answers)) {
        discard();
        return Asks(*std::move(question));
    }

    if (const FileDone put = temp.writeAt(0, raw.constData(), raw.size()); !put)
        return fail(QStringLiteral("Writing the new file"), put.problem());
    if (const FileDone synced = temp.sync(); !synced)
        return fail(QStringLiteral("Putting the new file onto the disk"), synced.problem());
    if (const FileDone closed = temp.close(); !closed)
        return fail(QStringLiteral("Closing the new file"), closed.problem());
    // The last look: from here to the end of the rename, another program's write into the old
    // file is lost with the old file.
    if (!stillHolds(target, old, status, expected)) {
        discard();
        return kChanged;
    }
    CloseRead(old, target);
    const FileDone renamed = files_.replace(tempPath, target);
    if (!renamed) {
        const QString renaming =
            QStringLiteral("Renaming %1 over %2")
                .arg(QDir::toNativeSeparators(tempPath), QDir::toNativeSeparators(target));
        if (renamed.problem().is != FileError::Is::RefusedOver)
            return fail(renaming, renamed.problem());
        return replaceAside(tempPath, target, raw,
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
