// SPDX-License-Identifier: GPL-3.0-or-later
// Every step asks FileAccess and turns what fails into a Result: a message in plain words, the
// system's account as its details, and whether anything was written. A read grows its buffer
// until the file ends, so that a file that grew is never taken for a shorter one, and compares
// the file's status before and after. Both saves open the target for writing first, so that a
// file the user may not write is refused before any question, then ask their questions, keep
// the backup, and look at the bytes last of all before the write or the rename.
#include "statefile.h"

#include "formats/bytes.h"
#include "formats/format.h"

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

StateFile::StateFile(EditorView& view, FileAccess& files, Backups backups)
    : view_(view), files_(files), backups_(std::move(backups)) {}

bool StateFile::read(const QString& path, Contents& out, QString& reason) {
    const auto tooLarge = [&](qint64 size) {
        reason = QStringLiteral(
                     "It holds %1 bytes, more than any save state this editor knows (at most %2).")
                     .arg(Count(size), Count(kMaxStateBytes));
        return false;
    };
    for (int attempt = 1;; ++attempt) {
        FileStatus named;
        if (!files_.statusOf(path, named, reason)) {
            if (path.contains(QChar::ReplacementCharacter)) {
                reason = QStringLiteral(
                    "The name, decoded as UTF-8, holds replacement characters: the bytes it was "
                    "made of are lost and no longer name the file.");
            }
            return false;
        }
        if (named.directory) {
            reason = QStringLiteral("It is a folder, not a file.");
            return false;
        }
        if (!named.regular) {
            reason = QStringLiteral("It is not a regular file.");
            return false;
        }
        if (named.size > kMaxStateBytes) return tooLarge(named.size);

        const std::unique_ptr<OpenFile> file = files_.open(path, FileAccess::Mode::Read, reason);
        if (!file) return false;
        FileStatus before;
        FileStatus after;
        if (!file->status(before)) {
            reason = file->errorString();
            return false;
        }
        if (!before.regular) {
            reason = QStringLiteral("It is not a regular file.");
            return false;
        }
        if (before.size > kMaxStateBytes) return tooLarge(before.size);
        const qint64 got = ReadAll(*file, out.raw, before.size, kMaxStateBytes);
        if (got < 0 || !file->status(after)) {
            reason = file->errorString();
            return false;
        }
        file->close();
        if (got > kMaxStateBytes) return tooLarge(got);
        if (Unchanged(before, after) && got == after.size) {
            if (got == 0) {
                reason = QStringLiteral("It is empty.");
                return false;
            }
            out.status = after;
            return true;
        }
        if (attempt == kReadAttempts) {
            reason = QStringLiteral(
                "It changed while it was being read, perhaps because the emulator is still "
                "saving into it. Try again in a moment.");
            return false;
        }
        files_.pause(kSettleMs);
    }
}

bool StateFile::holds(const QString& path, const QByteArray& raw) {
    Contents now;
    QString ignored;
    return read(path, now, ignored) && now.raw == raw;
}

bool StateFile::target(const QString& path, QString& target, Result& refusal) {
    QString reason;
    if (files_.resolve(path, target, reason)) return true;
    FileStatus link;
    QString ignored;
    const bool isLink = files_.linkStatusOf(path, link, ignored) && link.link;
    refusal.outcome = Outcome::Failed;
    refusal.text = isLink ? QStringLiteral(
                                "%1 is a link that leads to no file, or round in a "
                                "circle, so there is nothing to save into. Nothing "
                                "was written.")
                                .arg(Quoted(path))
                          : QStringLiteral(
                                "%1 could not be found, so there is nothing to save "
                                "into. Nothing was written.")
                                .arg(Quoted(path));
    refusal.details = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool StateFile::keepBackup(const QString& shownName, const QString& target,
                           const QByteArray& bytes) {
    if (backedUp_.contains(target)) return true;
    QString where;
    QString error;
    if (!backups_.keep(files_, target, bytes, where, error) &&
        !view_.confirmReplace(
            QStringLiteral("A copy of %1 as it is now could not be kept before saving (%2).\n\n"
                           "Save it without that copy?")
                .arg(Quoted(shownName), error))) {
        return false;
    }
    backedUp_.insert(target);
    return true;
}

bool StateFile::stillHolds(const QString& target, OpenFile& file, const FileStatus& opened,
                           const QByteArray& expected) {
    FileStatus named;
    QString ignored;
    if (!files_.statusOf(target, named, ignored) || named.device != opened.device ||
        named.inode != opened.inode) {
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
    QString ignored;
    if (!openFile_.isEmpty() && files_.statusOf(openFile_, status, ignored))
        open.emplace_back(status.device, status.inode);
    for (const QString& name : files_.namesIn(folder, ".", ".part")) {
        if (!pattern.match(name).hasMatch()) continue;
        const QString path = QDir(folder).filePath(name);
        if (path == target || path == openFile_) continue;
        if (files_.linkStatusOf(path, status, ignored) && status.regular && !status.link &&
            status.links == 1 && status.owner == user && status.modifiedNs < before &&
            std::find(open.begin(), open.end(), std::pair(status.device, status.inode)) ==
                open.end()) {
            files_.remove(path, ignored);
        }
    }
}

StateFile::Result StateFile::writeInPlace(const QString& shownName, const QString& target,
                                          const QByteArray& expected, const Edits& unsorted) {
    Result result;
    // From the start of the file to its end: some file systems (FAT through FUSE) put a write
    // that goes back into an earlier cluster in the wrong place.
    Edits edits = unsorted;
    std::sort(edits.begin(), edits.end());
    const QString nothing = QStringLiteral("Nothing was written.");
    QString reason;
    std::optional<BusyPointer> busy;
    std::unique_ptr<OpenFile> file;
    FileStatus opened;
    for (int attempt = 1;; ++attempt) {
        file = files_.open(target, FileAccess::Mode::ReadWrite, reason);
        if (!file || !file->status(opened)) {
            result.text = QStringLiteral("%1 could not be opened for writing. %2")
                              .arg(Quoted(shownName), nothing);
            result.details = file ? file->errorString() : reason;
            return result;
        }
        if (attempt == 1) removeLeftovers(target, opened);
        if (attempt == 1 && !keepBackup(shownName, target, expected)) {
            result.outcome = Outcome::Declined;
            return result;
        }
        if (attempt == 1) busy.emplace(view_);
        FileStatus named;
        const bool same = files_.statusOf(target, named, reason) && named.device == opened.device &&
                          named.inode == opened.inode;
        if (same && stillHolds(target, *file, opened, expected)) break;
        // Another program put a new file in the slot since it was opened: with the same bytes
        // it is the one to write, else the user is asked.
        file->close();
        if (same || attempt == 3 || !holds(target, expected)) {
            result.outcome = Outcome::Changed;
            return result;
        }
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
    const QString othersBytes =
        QStringLiteral(
            "Another program (perhaps the emulator) wrote into %1 while it was being saved, so "
            "your values did not reach it, and what that program wrote was left as it is. Your "
            "values are still in the window: the next Save asks whether to build on the new state.")
            .arg(Quoted(shownName));
    // What counts is what the file reads as afterwards, whatever the disk holds yet.
    enum class PutBack { Done, Failed, Others };
    const auto putBack = [&] {
        QByteArray now;
        if (readNow(now) && !onlyOurs(now)) {
            file->close();
            return PutBack::Others;
        }
        for (std::size_t i = 0; i < edits.size(); ++i) {
            const qint64 offset = edits[i].first;
            if (written[i]) file->writeAt(offset, expected.constData() + offset, 1);
        }
        file->sync();
        const bool restored = readNow(now) && now == expected;
        file->close();
        return restored ? PutBack::Done : PutBack::Failed;
    };
    const auto fail = [&](const QString& what, const QString& why) {
        result.details = QStringLiteral("%1: %2").arg(what, why);
        switch (putBack()) {
            case PutBack::Done:
                result.text = QStringLiteral(
                                  "%1 could not be saved. The file was left as it was, and your "
                                  "values are still in the window.")
                                  .arg(Quoted(shownName));
                break;
            case PutBack::Failed:
                result.text = QStringLiteral(
                                  "%1 could not be saved, and putting back the bytes already "
                                  "written failed too: part of the eight values may have been "
                                  "written. Your values are still in the window.")
                                  .arg(Quoted(shownName));
                break;
            case PutBack::Others:
                result.text = othersBytes;
                break;
        }
        return result;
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
        result.outcome = Outcome::Lost;
        result.text = QStringLiteral(
                          "While %1 was being saved, another program (perhaps the emulator) put a "
                          "new file in its place, so your values did not reach it. They are "
                          "still in the window: save again to write them.")
                          .arg(Quoted(shownName));
        result.details = QStringLiteral("%1 no longer leads to device %2, inode %3.")
                             .arg(QDir::toNativeSeparators(target))
                             .arg(opened.device)
                             .arg(opened.inode);
        return result;
    }
    QByteArray now;
    const bool readBack = readNow(now);
    if (!readBack || now != edited) {
        result.outcome = Outcome::Lost;
        QStringList offsets;
        for (const auto& edit : edits) offsets << QString::number(edit.first);
        result.details = QStringLiteral("%1 does not hold the bytes written at offsets %2.")
                             .arg(QDir::toNativeSeparators(target), offsets.join(u", "));
        if (readBack && !onlyOurs(now)) {
            file->close();
            result.text = othersBytes;
            result.details += now.size() == expected.size()
                                  ? QStringLiteral(" Other bytes of it changed too.")
                                  : QStringLiteral(" It now holds %1 bytes instead of %2.")
                                        .arg(Count(now.size()), Count(expected.size()));
            return result;
        }
        // The file system kept the bytes elsewhere than they were written: the file is put
        // back whole, in one write from its start.
        const bool restored = file->writeAt(0, expected.constData(), expected.size()) &&
                              file->sync() && readNow(now) && now == expected;
        file->close();
        result.text = restored
                          ? QStringLiteral(
                                "%1 did not read back as saved, so it was put back as it was. "
                                "Your values are still in the window.")
                                .arg(Quoted(shownName))
                          : QStringLiteral(
                                "%1 did not read back as saved, and putting it back failed: it "
                                "may be damaged. Your values are still in the window, and a copy "
                                "of the state as it was is among the editor's backups.")
                                .arg(Quoted(shownName));
        return result;
    }
    // The values are on the disk once the sync has succeeded; a close that fails after it
    // loses nothing, and the user is only told.
    if (!file->close()) {
        result.warning =
            QStringLiteral("closing the file afterwards failed: %1").arg(file->errorString());
    }
    result.outcome = Outcome::Written;
    return result;
}

StateFile::Result StateFile::replace(const QString& shownName, const QString& target,
                                     const QByteArray& expected, const QByteArray& raw,
                                     const QString& compression) {
    Result result;
    const QString nothing = QStringLiteral("Nothing was written.");
    const QString leftAlone = QStringLiteral(
        "The file was left as it was, and your values are "
        "still in the window.");
    QString reason;
    // Opened for writing although only read: a file the user may not write is not replaced.
    const std::unique_ptr<OpenFile> old = files_.open(target, FileAccess::Mode::ReadWrite, reason);
    FileStatus status;
    if (!old || !old->status(status)) {
        result.text = QStringLiteral("%1 could not be opened for writing. %2")
                          .arg(Quoted(shownName), nothing);
        result.details = old ? old->errorString() : reason;
        return result;
    }
    removeLeftovers(target, status);

    const auto ask = [&](const QString& why) {
        return view_.confirmReplace(
            QStringLiteral("%1 %2, so Save writes it as a new file and puts it in "
                           "the old one's place.\n\n%3\n\nSave it all the same?")
                .arg(Quoted(shownName), compression, why));
    };
    if (status.links > 1 &&
        !ask(QStringLiteral("The file has %1 names (hard links). Only this name will lead to "
                            "the saved state; the other names keep the state as it was.")
                 .arg(status.links))) {
        result.outcome = Outcome::Declined;
        return result;
    }

    QString tempPath;
    std::unique_ptr<OpenFile> temp = files_.createBeside(target, tempPath, reason);
    if (!temp) {
        result.text = QStringLiteral(
                          "%1 could not be saved: no new file could be made in its "
                          "folder. %2")
                          .arg(Quoted(shownName), nothing);
        result.details = QStringLiteral("Making a new file beside %1: %2")
                             .arg(QDir::toNativeSeparators(target), reason);
        return result;
    }
    const auto discard = [&] {
        temp->close();
        QString ignored;
        files_.remove(tempPath, ignored);
    };
    const auto fail = [&](const QString& what, const QString& why) {
        discard();
        result.text = QStringLiteral("%1 could not be saved. %2").arg(Quoted(shownName), leftAlone);
        result.details = QStringLiteral("%1: %2").arg(what, why);
        return result;
    };

    // Everything the old file carried, then what the new one came to have.
    QStringList lost;
    QStringList why;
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
        lost << QStringLiteral(
            "The saved file cannot keep the old one's owner or group; it "
            "will belong to you.");
        why << QStringLiteral("owner: %1").arg(ownerSet ? QStringLiteral("not kept") : ownerError);
    }
    const bool grantsMore = (made.permissions & ~status.permissions & 07777) != 0;
    if (!permissionsSet && status.acl) {
        lost << QStringLiteral(
            "The saved file cannot keep the old one's access list: the "
            "people and groups it names lose their access.");
        why << QStringLiteral("access list: %1").arg(permissionsError);
    } else if (grantsMore ||
               (!permissionsSet && !unsupported && made.permissions != status.permissions)) {
        lost << QStringLiteral("The saved file cannot keep the old one's permissions.");
        why << QStringLiteral("permissions %1 instead of %2%3")
                   .arg(made.permissions, 4, 8, QLatin1Char('0'))
                   .arg(status.permissions, 4, 8, QLatin1Char('0'))
                   .arg(permissionsSet ? QString() : QStringLiteral(": ") + permissionsError);
    }
    if (!attributesSet) {
        lost << QStringLiteral("Some of the file's extended attributes cannot be carried over.");
        why << QStringLiteral("attributes: %1").arg(attributesError);
    }
    if (!lost.isEmpty() &&
        !ask(QStringLiteral("%1\n\n(%2)").arg(lost.join(u' '), why.join(QStringLiteral("; "))))) {
        discard();
        result.outcome = Outcome::Declined;
        return result;
    }
    if (!keepBackup(shownName, target, expected)) {
        discard();
        result.outcome = Outcome::Declined;
        return result;
    }
    const BusyPointer busy(view_);

    if (!temp->writeAt(0, raw.constData(), raw.size()))
        return fail(QStringLiteral("Writing the new file"), temp->errorString());
    if (!temp->sync())
        return fail(QStringLiteral("Putting the new file onto the disk"), temp->errorString());
    if (!temp->close()) return fail(QStringLiteral("Closing the new file"), temp->errorString());
    // The last look: from here to the end of the rename, another program's write into the old
    // file is lost with the old file.
    if (!stillHolds(target, *old, status, expected)) {
        discard();
        result.outcome = Outcome::Changed;
        return result;
    }
    old->close();
    if (!files_.replace(tempPath, target, reason))
        return fail(QStringLiteral("Renaming %1 over %2")
                        .arg(QDir::toNativeSeparators(tempPath), QDir::toNativeSeparators(target)),
                    reason);
    if (!files_.syncFolder(target, reason)) {
        result.warning = QStringLiteral(
                             "the system could not put its folder onto the disk (%1), so a "
                             "crash now may still bring back the old state.")
                             .arg(reason);
    }
    result.outcome = Outcome::Written;
    return result;
}

}  // namespace duskvale
