// SPDX-License-Identifier: GPL-3.0-or-later
// Each exchange is a job posted to the worker, an object on the game's thread; the job posts its
// end back to the context on the asking thread, which takes over the game's name and way there.
// Jobs run one after the other in the order asked. Leaving calls off the exchange under way,
// which ends within a few milliseconds, and destroys the game on its own thread.
#include "livebackground.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace duskvale {

BackgroundGame::BackgroundGame(Make make) {
    thread_.setObjectName(QStringLiteral("running game"));
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
    QMetaObject::invokeMethod(worker_, [this, make = std::move(make)] {
        game_ = make();
        protocol_ = &game_->protocol();
    });
}

BackgroundGame::~BackgroundGame() {
    if (LiveProtocol* protocol = protocol_) protocol->cancel();
    // Queued behind whatever job is under way, which the cancel ends.
    QMetaObject::invokeMethod(worker_, [this] {
        protocol_ = nullptr;
        game_.reset();
    });
    thread_.quit();
    thread_.wait();
}

void BackgroundGame::run(std::function<void(LiveGame&)> work, std::function<void()> done) {
    ++pending_;
    QMetaObject::invokeMethod(worker_, [this, work = std::move(work), done = std::move(done)] {
        if (game_) work(*game_);
        QString name = game_ ? game_->name() : QString();
        QString via = game_ ? game_->via() : QString();
        QMetaObject::invokeMethod(
            &context_,
            [this, done, name = std::move(name), via = std::move(via)] {
                --pending_;
                name_ = name;
                via_ = via;
                done();
            },
            Qt::QueuedConnection);
    });
}

void BackgroundGame::wait(std::function<void(LiveGame&)> work) {
    QEventLoop loop;
    bool finished = false;
    run(std::move(work), [&] {
        finished = true;
        loop.quit();
    });
    if (!finished) loop.exec();
    // The application quitting ends every event loop of this thread at once, this one too, while
    // the job still writes into this frame: its end is waited for here.
    while (!finished) {
        QThread::msleep(2);
        QCoreApplication::sendPostedEvents(&context_, QEvent::MetaCall);
    }
}

Result<ValueSource::Values> BackgroundGame::read() {
    if (fresh_) {
        Result<Values> values = std::move(*fresh_);
        fresh_.reset();
        return values;
    }
    std::optional<Result<Values>> values;
    wait([&](LiveGame& game) { values = game.read(); });
    return values ? std::move(*values) : Result<Values>(Problem(Kind::GameNotReached));
}

ValueSource::Outcome BackgroundGame::write(const Bytes& bytes, const Fields& edited,
                                           const Answers& answers) {
    fresh_.reset();
    Outcome outcome;
    outcome.problem = Problem(Kind::GameNotReached);
    wait([&](LiveGame& game) { outcome = game.write(bytes, edited, answers); });
    return outcome;
}

bool BackgroundGame::refresh(std::function<void()> ready) {
    if (pending_ > 0) return true;
    auto values = std::make_shared<std::optional<Result<Values>>>();
    run([values](LiveGame& game) { *values = game.read(); },
        [this, values, ready = std::move(ready)] {
            if (!*values) return;
            fresh_ = std::move(*values);
            ready();
            // A read the window did not take is old by the next look.
            fresh_.reset();
        });
    return true;
}

bool BackgroundGame::choose(const QString& device) {
    bool chosen = false;
    wait([&](LiveGame& game) { chosen = game.choose(device); });
    return chosen;
}

}  // namespace duskvale
