// SPDX-License-Identifier: GPL-3.0-or-later
// Joins the credit lines, whose names and addresses the build configures, into the About text.
#include "about.h"

#include "aboutsettings.h"

#include <QCoreApplication>
#include <QStringList>

namespace duskvale {

QString AboutTitle() { return QCoreApplication::translate("About", "About Duskvale Tarn"); }

QString AboutText() {
    const QStringList lines = {
        //: Followed by the names credited for the field positions.
        QCoreApplication::translate("About", "Offsets: ") + QStringLiteral(DUSKVALE_CREDIT_OFFSETS),
        //: Followed by the name of who tested the editor.
        QCoreApplication::translate("About", "Bugtest: ") + QStringLiteral(DUSKVALE_CREDIT_BUGTEST),
        QString(),
        //: Three lines of one sentence, broken where the box breaks them.
        QCoreApplication::translate("About", "Check our site for the source code "),
        QCoreApplication::translate("About", "of this program as well as more editors"),
        QCoreApplication::translate("About", "tutorials, utilities and code."),
        QString(),
        QStringLiteral(DUSKVALE_AUTHOR_EMAIL),
        QStringLiteral(DUSKVALE_AUTHOR_WEB),
    };
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace duskvale
