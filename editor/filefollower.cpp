// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher's news of the file, or of its folder, starts the settle timer; its timeout is the
// owner's signal to look. Each look takes a new watch.
#include "filefollower.h"

#include <QFileInfo>
#include <QStringList>

namespace duskvale {

FileFollower::FileFollower(FollowTiming timing, QObject* parent)
    : QObject(parent), maxTries_(timing.tries) {
    settle_.setSingleShot(true);
    settle_.setInterval(timing.settleMs);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileFollower::folderChanged);
    connect(&settle_, &QTimer::timeout, this, &FileFollower::lookNow);
}

void FileFollower::follow(const QString& fileName) {
    fileName_ = fileName;
    settle_.stop();
    tries_ = 0;
    rearm();
}

void FileFollower::rearm() {
    // Every change takes a new watch: after a replace by rename, the old one may still follow
    // the old file, which another program holds open.
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty()) watcher_.removePaths(watched);
    if (fileName_.isEmpty() || watcher_.addPath(fileName_)) return;
    watcher_.addPath(QFileInfo(fileName_).absolutePath());
}

void FileFollower::lookSoon() { settle_.start(); }

void FileFollower::settled() { tries_ = 0; }

bool FileFollower::tryAgain() {
    if (++tries_ < maxTries_) {
        settle_.start();
        return true;
    }
    tries_ = 0;
    return false;
}

void FileFollower::folderChanged() {
    // Only the return of the missing file counts; other files of the folder are no news.
    if (QFileInfo::exists(fileName_)) settle_.start();
}

}  // namespace duskvale
