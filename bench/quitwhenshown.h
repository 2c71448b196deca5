// SPDX-License-Identifier: GPL-3.0-or-later
// Ends a start-up benchmark run: once the window has painted itself for the first time and the
// event loop has nothing left to do, the application quits. Both programs that the start-up
// driver compares use this, so both are measured to the same point.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

class QuitWhenShown final : public QObject {
public:
    explicit QuitWhenShown(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};
