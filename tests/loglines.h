// SPDX-License-Identifier: GPL-3.0-or-later
// The log's lines, as "category: text", while one LogLines lives: the rules given turn its
// categories on, and its end turns them off again and gives the messages back to Qt's own.
#pragma once

#include <QLoggingCategory>
#include <QStringList>

namespace testing {

class LogLines {
public:
    explicit LogLines(const QString& rules) {
        Lines().clear();
        QLoggingCategory::setFilterRules(rules);
        before_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                Lines() << QStringLiteral("%1: %2").arg(QLatin1StringView(context.category), text);
            });
    }
    ~LogLines() { stop(); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Ends the logging before the lines are looked at.
    void stop() {
        if (!before_) return;
        qInstallMessageHandler(before_);
        before_ = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    const QStringList& lines() const { return Lines(); }

private:
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }

    QtMessageHandler before_ = nullptr;
};

}  // namespace testing
