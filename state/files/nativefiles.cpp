// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the files that the system's FileAccess makes beside a state, the same on every
// platform: ".NAME.duskvale-XXXXXXXX.part", NAME shortened in its middle where it must be.
#include "state/files/fileaccess.h"
#include "state/files/nativefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace duskvale {
namespace {

// A name's length as the file system's limit counts it.
qsizetype NameLength(const QString& name) {
#ifdef Q_OS_WIN
    return name.size();
#else
    return QFile::encodeName(name).size();
#endif
}

}  // namespace

QString LeftoverPattern() { return QStringLiteral("^\\..*\\.duskvale-[0-9a-f]{8}\\.part$"); }

QString BesideName(const QString& path) {
    const QFileInfo info(path);
    QString name = info.fileName();
    constexpr qsizetype kNameMax = 255;
    constexpr qsizetype kAdded = 24;  // ".", ".duskvale-", eight digits, ".part"
    if (NameLength(name) > kNameMax - kAdded) {
        const qsizetype half = name.size() / 2;
        QString head = name.left(half);
        QString tail = name.mid(half);
        while (NameLength(head + u'~' + tail) > kNameMax - kAdded) {
            if (head.size() > tail.size())
                head.chop(head.size() > 1 && head.back().isLowSurrogate() ? 2 : 1);
            else
                tail.remove(0, tail.size() > 1 && tail.front().isHighSurrogate() ? 2 : 1);
        }
        name = head + u'~' + tail;
    }
    return info.dir().filePath(
        QStringLiteral(".%1.duskvale-%2.part")
            .arg(name)
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

}  // namespace duskvale
