// SPDX-License-Identifier: GPL-3.0-or-later
// FileFollower watches the window's current file on disk (its folder while it is missing) and
// gathers the changes it sees in a settle timer, so that a state an emulator is still writing is
// looked at once it is whole. When the time is up it tells its owner to look at the file; the
// owner says what the look found, and the follower tries again a few times if it was unusable.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace duskvale {

// How long a file that changed on disk is left to settle before it is read, and how often an
// unusable one is tried again before the user is told: three seconds in all by default, time for
// an emulator to write its slot.
struct FollowTiming {
    int settleMs = 250;
    int tries = 12;
};

class FileFollower final : public QObject {
    Q_OBJECT

public:
    explicit FileFollower(FollowTiming timing = {}, QObject* parent = nullptr);

    // Follows this file from now on; a change of the one followed before is forgotten.
    void follow(const QString& fileName);
    // Watches the file anew, or its folder while it is missing.
    void rearm();
    // Asks for a look once the settle time is over.
    void lookSoon();
    // The look is over and the file needs no other: the tries start over.
    void settled();
    // The look found the file unusable. True while another try is due, which is then asked for;
    // false once the tries are used up, and they start over.
    bool tryAgain();

Q_SIGNALS:
    // The followed file changed, or came back, and has had the time to settle.
    void lookNow();

private:
    void folderChanged();

    QString fileName_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    int tries_ = 0;
    int maxTries_;
};

}  // namespace duskvale
