// SPDX-License-Identifier: GPL-3.0-or-later
// BackgroundGame is a running game whose exchanges run on a thread of its own, so that the
// thread that asks never waits on the network: refresh starts a read and calls back once it is
// done, and read then gives it at once. A read or write asked for directly runs there too, while
// the asking thread goes on handling its events (typing is shown, timers fire) until the answer
// comes. The game, its protocol and its sockets are made, used and destroyed on that thread.
#pragma once

#include "livegame.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace duskvale {

class BackgroundGame final : public ValueSource {
public:
    using Make = std::function<std::unique_ptr<LiveGame>()>;
    explicit BackgroundGame(Make make);
    ~BackgroundGame() override;
    BackgroundGame(const BackgroundGame&) = delete;
    BackgroundGame& operator=(const BackgroundGame&) = delete;

    QString name() const override { return name_; }
    bool live() const override { return true; }
    QString via() const override { return via_; }
    Result<Values> read() override;
    Outcome write(const Bytes& bytes, const Fields& edited, const Answers& answers) override;
    bool refresh(std::function<void()> ready) override;
    bool choose(const QString& device) override;

    // Whether an exchange is under way.
    bool busy() const { return pending_ > 0; }

private:
    // Runs work on the game's thread, then done on this one.
    void run(std::function<void(LiveGame&)> work, std::function<void()> done);
    // Runs work there and waits for it, handling this thread's events meanwhile.
    void wait(std::function<void(LiveGame&)> work);

    QThread thread_;
    QObject* worker_ = nullptr;  // lives on thread_
    QObject context_;            // lives on the asking thread, which its callbacks reach
    std::unique_ptr<LiveGame> game_;
    std::atomic<LiveProtocol*> protocol_{nullptr};
    int pending_ = 0;
    QString name_;
    QString via_;
    std::optional<Result<Values>> fresh_;
};

}  // namespace duskvale
