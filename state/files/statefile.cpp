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
    QString why;
    if (!files.remove(path, why))
        qCDebug(lcFiles) << "The new file stays as a leftover:" << path << why;
}

// Reads from offset 0 until the file ends, at most limit bytes and one more; -1 on failure.
qint64 ReadAll(OpenFile& file, QByteArray& raw, qint64 expected, qint64 limit) {
    raw = QByteArray(std::clamp<qint64>(expected + 1, 1, limit + 1), Qt::Uninitialized);
    qint64 done = 0;
    while (true) {
        const qint64 got = file.readAt(done, raw.data() + done, raw.size() - done);
        if (got < 0) return -1;
        done += got;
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

Result<StateFile::Contents> StateFile::read(const QString& path) {
    const auto tooLarge = [&](qint64 size) {
        return Problem(Kind::TooLarge,
                       QStringLiteral("It holds %1 bytes, more than any save state this editor "
                                      "knows (at most %2).")
                           .arg(Count(size), Count(kMaxStateBytes)));
    };
    Contents out;
    QString reason;
    for (int attempt = 1;; ++attempt) {
        FileStatus named;
        if (!files_.statusOf(path, named, reason)) {
            if (path.contains(QChar::ReplacementCharacter)) {
                return Problem(Kind::NameNotUtf8,
                               QStringLiteral("The name, decoded as UTF-8, holds replacement "
                                              "characters: the bytes it was made of are lost and "
                                              "no longer name the file."));
            }
            return Problem(Kind::NotFound, reason);
        }
        if (named.directory)
            return Problem(Kind::Folder, QStringLiteral("It is a folder, not a file."));
        if (!named.regular)
            return Problem(Kind::NotRegular, QStringLiteral("It is not a regular file."));
        if (named.size > kMaxStateBytes) return tooLarge(named.size);

        const std::unique_ptr<OpenFile> file = files_.open(path, FileAccess::Mode::Read, reason);
        if (!file) return Problem(Kind::Unreadable, reason);
        FileStatus before;
        FileStatus after;
        if (!file->status(before)) return Problem(Kind::Unreadable, file->errorString());
        if (!before.regular)
            return Problem(Kind::NotRegular, QStringLiteral("It is not a regular file."));
        if (before.size > kMaxStateBytes) return tooLarge(before.size);
        const qint64 got = ReadAll(*file, out.raw, before.size, kMaxStateBytes);
        if (got < 0 || !file->status(after)) return Problem(Kind::Unreadable, file->errorString());
        file->close();
        if (got > kMaxStateBytes) return tooLarge(got);
        if (Unchanged(before, after) && got == after.size) {
            if (got == 0) return Problem(Kind::Empty, QStringLiteral("It is empty."));
            out.status = after;
            return out;
        }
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
    QString target;
    QString reason;
    if (files_.resolve(path, target, reason)) return target;
    FileStatus link;
    QString why;
    const bool isLink = files_.linkStatusOf(path, link, why) && link.link;
    if (!isLink && !why.isEmpty()) qCDebug(lcFiles) << "Not told as a link:" << path << why;
    return Problem(isLink ? Kind::DanglingLink : Kind::TargetNotFound,
                   QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason));
}

std::optional<Problem> StateFile::keepBackup(const QString& target, const QByteArray& bytes,
                                             const Answers& answers) {
    const auto covered = covered_.constFind(target);
    if (covered != covered_.constEnd() && *covered == bytes) return std::nullopt;
    QString where;
    QString error;
    Kind why = Kind::BackupNotWritten;
    if (!backups_.keep(files_, target, bytes, where, error, &why) &&
        !answers.contains(Kind::NoBackup)) {
        Problem question(Kind::NoBackup, error);
        question.parts = {why};
        return question;
    }
    covered_.insert(target, bytes);
    return std::nullopt;
}

bool StateFile::stillHolds(const QString& target, OpenFile& file, const FileStatus& opened,
                           const QByteArray& expected) {
    FileStatus named;
    QString why;
    const bool found = files_.statusOf(target, named, why);
    if (!found) qCDebug(lcFiles) << "Looked at again by its name:" << target << why;
    if (!found || named.device != opened.device || named.inode != opened.inode) {
        // The name leads elsewhere now: what counts is what it leads to.
        return holds(target, expected);
    }
    QByteArray now;
    return ReadAll(file, now, expected.size(), kMaxStateBytes) >= 0 && now == expected;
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
    FileStatus status;
    QString why;
    if (!openFile_.isEmpty() && files_.statusOf(openFile_, status, why))
        open.emplace_back(status.device, status.inode);
    else if (!openFile_.isEmpty())
        qCDebug(lcFiles) << "The open file is not found to spare it:" << openFile_ << why;
    const QByteArrayView start(NewFileName::kBefore.data(), NewFileName::kBefore.size());
    const QByteArrayView ending(NewFileName::kEnding.data(), NewFileName::kEnding.size());
    for (const QString& name : files_.namesIn(folder, start, ending)) {
        if (!pattern.match(name).hasMatch()) continue;
        const QString path = QDir(folder).filePath(name);
        if (path == target || path == openFile_) continue;
        if (!files_.linkStatusOf(path, status, why)) {
            qCDebug(lcFiles) << "A leftover is not looked at:" << path << why;
            continue;
        }
        if (status.regular && !status.link && status.links == 1 && status.owner == user &&
            status.modifiedNs < before &&
            std::find(open.begin(), open.end(), std::pair(status.device, status.inode)) ==
                open.end() &&
            !files_.remove(path, why)) {
            qCDebug(lcFiles) << "A leftover cannot be removed:" << path << why;
        }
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
    FileStatus status;
    QString why;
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
    } else if (!files_.statusOf(target, status, why)) {
        qCDebug(lcFiles) << "Told as gone:" << target << why;
        problem.parts = {Kind::FileVanished};
    } else if (kind == Kind::NotOpenedForWrite && shut(status)) {
        problem.parts = {status.owner == user ? Kind::FileReadOnly : Kind::OwnedByOther};
    } else if (newFile) {
        const QString folder = QFileInfo(target).absolutePath();
        FileStatus of;
        if (!files_.statusOf(folder, of, why)) {
            qCDebug(lcFiles) << "The folder's mode is not known:" << folder << why;
        } else if (shut(of)) {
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
    QString reason;
    std::unique_ptr<OpenFile> file;
    FileStatus opened;
    for (int attempt = 1;; ++attempt) {
        file = files_.open(target, FileAccess::Mode::ReadWrite, reason);
        if (!file || !file->status(opened))
            return refused(Kind::NotOpenedForWrite, file ? file->errorString() : reason, target,
                           false);
        if (attempt == 1) {
            removeLeftovers(target, opened);
            // A state with more names may be one of its own copies (tools that merge equal
            // files link them): what it holds is kept again, as the write changes that copy.
            if (opened.links > 1 && backups_.isCopy(files_, target, opened)) backUpAgain(target);
            if (std::optional<Problem> question = keepBackup(target, expected, answers))
                return Asks(*std::move(question));
        }
        FileStatus named;
        const bool same = files_.statusOf(target, named, reason) && named.device == opened.device &&
                          named.inode == opened.inode;
        if (same && stillHolds(target, *file, opened, expected)) break;
        // Another program put a new file in the slot since it was opened: with the same bytes
        // it is the one to write, else the user is asked.
        file->close();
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
        return ReadAll(*file, now, expected.size(), kMaxStateBytes) >= 0;
    };
    // What counts is what the file reads as afterwards, whatever the disk holds yet: the kind
    // of a failure whose bytes were put back, could not be, or were left to another program.
    const auto putBack = [&] {
        QByteArray now;
        // A file that cannot be read may hold another program's bytes: nothing is put back.
        const bool read = readNow(now);
        if (!read || !onlyOurs(now)) {
            file->close();
            return read ? Kind::OthersWroteMeanwhile : Kind::WriteFailedPartly;
        }
        for (std::size_t i = 0; i < edits.size(); ++i) {
            const qint64 offset = edits[i].first;
            if (written[i]) file->writeAt(offset, expected.constData() + offset, 1);
        }
        file->sync();
        const bool restored = readNow(now) && now == expected;
        file->close();
        return restored ? Kind::LeftAsItWas : Kind::WriteFailedPartly;
    };
    const auto fail = [&](const QString& what, const QString& why) {
        return Failed(putBack(), QStringLiteral("%1: %2").arg(what, why));
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        if (!file->writeAt(edits[i].first, &edits[i].second, 1))
            return fail(QStringLiteral("Writing byte %1").arg(edits[i].first), file->errorString());
        written[i] = true;
    }
    if (!file->sync())
        return fail(QStringLiteral("Putting the bytes onto the disk"), file->errorString());

    QByteArray edited = expected;
    for (const auto& [offset, byte] : edits) edited[offset] = byte;
    FileStatus named;
    const bool sameFile = files_.statusOf(target, named, reason) && named.device == opened.device &&
                          named.inode == opened.inode;
    if (!sameFile) {
        file->close();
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
            file->close();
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
        file->close();
        return Failed(restored ? Kind::MisreadPutBack : Kind::MisreadDamaged, account);
    }
    // The values are on the disk once the sync has succeeded; a close that fails after it
    // loses nothing, and the user is only told.
    covered_.insert(target, edited);
    if (!file->close()) return Written(Problem(Kind::NotClosed, file->errorString()));
    return Written();
}

StateFile::Outcome StateFile::replace(const QString& target, const QByteArray& expected,
                                      const QByteArray& raw, Kind cause, const QString& compression,
                                      const Answers& answers) {
    QString reason;
    // Opened for writing although only read: a file the user may not write is not replaced.
    const std::unique_ptr<OpenFile> old = files_.open(target, FileAccess::Mode::ReadWrite, reason);
    FileStatus status;
    if (!old || !old->status(status))
        return refused(Kind::NotOpenedForWrite, old ? old->errorString() : reason, target, true);
    removeLeftovers(target, status);

    if (status.links > 1 && !answers.contains(Kind::HardLinks)) {
        Problem question(Kind::HardLinks, {}, compression);
        question.names = qint64(status.links);
        question.parts = {cause};
        return Asks(std::move(question));
    }

    QString tempPath;
    std::unique_ptr<OpenFile> temp = files_.createBeside(target, tempPath, reason);
    if (!temp) {
        return refused(Kind::NoNewFile,
                       QStringLiteral("Making a new file beside %1: %2")
                           .arg(QDir::toNativeSeparators(target), reason),
                       target, true);
    }
    const auto discard = [&] {
        if (!temp->close())
            qCDebug(lcFiles) << "The new file does not close:" << tempPath << temp->errorString();
        RemoveNewFile(files_, tempPath);
    };
    const auto fail = [&](const QString& what, const QString& why) {
        discard();
        return refused(Kind::LeftAsItWas, QStringLiteral("%1: %2").arg(what, why), target, true);
    };

    // Everything the old file carried, then what the new one came to have.
    QList<Kind> lost;
    QStringList reasons;
    const bool ownerSet = temp->setOwner(status.owner, status.group);
    const QString ownerError = temp->errorString();
    bool unsupported = false;
    const bool permissionsSet = temp->copyPermissionsFrom(*old, unsupported);
    const QString permissionsError = temp->errorString();
    if (!permissionsSet && status.acl) {
        // Without its access list the group bits would be the list's mask: the group and the
        // people the list named lose their access rather than gain any.
        temp->setPermissions(status.permissions & ~quint32(0070));
    }
    const bool attributesSet = temp->copyAttributesFrom(*old);
    const QString attributesError = temp->errorString();
    FileStatus made;
    if (!temp->status(made))
        return fail(QStringLiteral("Reading the new file's status"), temp->errorString());
    if (made.owner != status.owner || made.group != status.group) {
        lost << Kind::LosesOwner;
        reasons
            << QStringLiteral("owner: %1").arg(ownerSet ? QStringLiteral("not kept") : ownerError);
    }
    const bool grantsMore = (made.permissions & ~status.permissions & 07777) != 0;
    if (!permissionsSet && status.acl) {
        lost << Kind::LosesAccessList;
        reasons << QStringLiteral("access list: %1").arg(permissionsError);
    } else if (grantsMore ||
               (!permissionsSet && !unsupported && made.permissions != status.permissions)) {
        lost << Kind::LosesPermissions;
        reasons << QStringLiteral("permissions %1 instead of %2%3")
                       .arg(made.permissions, 4, 8, QLatin1Char('0'))
                       .arg(status.permissions, 4, 8, QLatin1Char('0'))
                       .arg(permissionsSet ? QString() : QStringLiteral(": ") + permissionsError);
    }
    if (!attributesSet) {
        lost << Kind::LosesAttributes;
        reasons << QStringLiteral("attributes: %1").arg(attributesError);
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

    if (!temp->writeAt(0, raw.constData(), raw.size()))
        return fail(QStringLiteral("Writing the new file"), temp->errorString());
    if (!temp->sync())
        return fail(QStringLiteral("Putting the new file onto the disk"), temp->errorString());
    if (!temp->close()) return fail(QStringLiteral("Closing the new file"), temp->errorString());
    // The last look: from here to the end of the rename, another program's write into the old
    // file is lost with the old file.
    if (!stillHolds(target, *old, status, expected)) {
        discard();
        return kChanged;
    }
    old->close();
    bool refusedOver = false;
    if (!files_.replace(tempPath, target, reason, refusedOver)) {
        const QString renaming =
            QStringLiteral("Renaming %1 over %2")
                .arg(QDir::toNativeSeparators(tempPath), QDir::toNativeSeparators(target));
        if (!refusedOver) return fail(renaming, reason);
        return replaceAside(tempPath, target, raw, QStringLiteral("%1: %2").arg(renaming, reason));
    }
    covered_.insert(target, raw);
    if (!files_.syncFolder(target, reason)) return Written(Problem(Kind::FolderNotSynced, reason));
    return Written();
}

StateFile::Outcome StateFile::replaceAside(const QString& tempPath, const QString& target,
                                           const QByteArray& raw, const QString& refusal) {
    QString reason;
    const auto leftAsItWas = [&](const QString& why) {
        RemoveNewFile(files_, tempPath);
        return Failed(Kind::LeftAsItWas, QStringLiteral("%1; %2").arg(refusal, why));
    };
    // The new file's own name with another ending: as fresh, as short, and no leftover's.
    QString aside = tempPath;
    if (aside.endsWith(NewFileName::kEnding)) aside.chop(NewFileName::kEnding.size());
    aside += QLatin1String(".old");
    const QString shownAside = QDir::toNativeSeparators(aside);
    FileStatus status;
    if (files_.linkStatusOf(aside, status, reason))
        return leftAsItWas(QStringLiteral("%1 is taken").arg(shownAside));
    bool refused = false;
    if (!files_.replace(target, aside, reason, refused))
        return leftAsItWas(QStringLiteral("moving it aside to %1: %2").arg(shownAside, reason));
    if (!files_.replace(tempPath, target, reason, refused)) {
        const QString why =
            QStringLiteral("renaming %1 to %2 with the old file aside: %3")
                .arg(QDir::toNativeSeparators(tempPath), QDir::toNativeSeparators(target), reason);
        if (files_.replace(aside, target, reason, refused)) return leftAsItWas(why);
        RemoveNewFile(files_, tempPath);
        Problem problem(Kind::LeftAside,
                        QStringLiteral("%1; %2; giving %3 its name back: %4")
                            .arg(refusal, why, shownAside, reason),
                        QFileInfo(aside).fileName());
        return {Outcome::Is::Failed, std::move(problem)};
    }
    covered_.insert(target, raw);
    // The new file's name is on the disk before the old file goes.
    QString unsynced;
    const bool synced = files_.syncFolder(target, unsynced);
    if (!files_.remove(aside, reason))
        return Written(Problem(Kind::AsideKept, reason, QFileInfo(aside).fileName()));
    if (!synced) return Written(Problem(Kind::FolderNotSynced, unsynced));
    return Written();
}

}  // namespace duskvale
