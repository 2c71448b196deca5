// SPDX-License-Identifier: GPL-3.0-or-later
// Joins the credit lines, whose names and addresses the build configures, into the About text.
#include "about.h"

#include "aboutsettings.h"

#include <QStringList>

namespace duskvale {

QString AboutTitle() { return QStringLiteral("About Duskvale Tarn"); }

QString AboutText() {
    const QStringList lines = {
        QStringLiteral("Offsets: ") + QStringLiteral(DUSKVALE_CREDIT_OFFSETS),
        QStringLiteral("Bugtest: ") + QStringLiteral(DUSKVALE_CREDIT_BUGTEST),
        QString(),
        QStringLiteral("Check our site for the source code "),
        QStringLiteral("of this program as well as more editors"),
        QStringLiteral("tutorials, utilities and code."),
        QString(),
        QStringLiteral(DUSKVALE_AUTHOR_EMAIL),
        QStringLiteral(DUSKVALE_AUTHOR_WEB),
    };
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace duskvale
