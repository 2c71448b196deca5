// SPDX-License-Identifier: GPL-3.0-or-later
// The module is looked for beside the program (the build tree), then in the editor's folder of
// the library directory, named relative to the program's own, so that an installed editor finds
// its own module wherever it was installed. It is never unloaded: the games it made live in it.
#include "runninggame.h"

#include "buildinfo.h"

#include <QCoreApplication>
#include <QLibrary>

namespace duskvale {

namespace {

using Maker = ValueSource* (*)(FileAccess*, int, int);

}  // namespace

std::unique_ptr<ValueSource> RunningGame(FileAccess& files, RunningWay way,
                                         std::optional<quint16> port, QString& problem) {
    static Maker maker = nullptr;
    if (!maker) {
        const QString folder = QCoreApplication::applicationDirPath();
        QStringList reasons;
        for (const QString& base :
             {folder + QStringLiteral("/duskvale-livegame"),
              folder + QStringLiteral("/" DUSKVALE_MODULE_FROM_PROGRAM "/duskvale-livegame")}) {
            QLibrary library(base);
            if (library.load()) {
                maker = reinterpret_cast<Maker>(library.resolve("DuskvaleLiveGame"));
                if (maker) break;
            }
            reasons << library.errorString();
        }
        if (!maker) {
            problem = reasons.join(u'\n');
            return nullptr;
        }
    }
    return std::unique_ptr<ValueSource>(maker(&files, int(way), port ? int(*port) : 0));
}

}  // namespace duskvale
