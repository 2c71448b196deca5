// SPDX-License-Identifier: GPL-3.0-or-later
// What a stand-in live server keeps of what it was sent: every request as it came, every write
// once its bytes were all there, the connections it took, under the one lock that guards the
// server's own state; and the misuses that every stand-in of its kind noted in the run, which
// each test takes at its end and wants empty. SERVER tells one kind's list from another's.
#pragma once

#include <QList>
#include <QStringList>

#include <mutex>
#include <utility>
#include <vector>

namespace testing {

template <typename Server, typename RequestType, typename WriteType>
class FakeServerLog {
public:
    using Request = RequestType;
    using Write = WriteType;

    QList<Request> requests() {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<Write> writes() {
        const std::lock_guard lock(mutex_);
        return writes_;
    }
    // Forgets the requests and writes so far (and so which writes were sent already).
    void clearRequests() {
        locked([&] {
            requests_.clear();
            writes_.clear();
        });
    }
    int connections() {
        const std::lock_guard lock(mutex_);
        return accepted_;
    }
    static QStringList TakeMisuses() {
        const std::lock_guard lock(MisusesMutex());
        return std::exchange(Misuses(), {});
    }

protected:
    static void Misuse(const QString& what) {
        const std::lock_guard lock(MisusesMutex());
        Misuses() << what;
    }
    template <typename F>
    void locked(F&& f) {
        const std::lock_guard lock(mutex_);
        f();
    }

    std::mutex mutex_;
    QList<Request> requests_;
    std::vector<Write> writes_;
    int accepted_ = 0;

private:
    static QStringList& Misuses() {
        static QStringList misuses;
        return misuses;
    }
    static std::mutex& MisusesMutex() {
        static std::mutex mutex;
        return mutex;
    }
};

}  // namespace testing
