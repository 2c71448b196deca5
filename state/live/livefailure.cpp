// SPDX-License-Identifier: GPL-3.0-or-later
#include "livefailure.h"

#include "livelog.h"

namespace duskvale {

Problem Failed(Kind kind, const QString& step, const QString& reason, const QString& subject) {
    // With no step the reason stands alone, without a leading colon; one arg call fills both, so a
    // "%2" within step stays as it is.
    return Problem(kind, step.isEmpty() ? reason : QStringLiteral("%1: %2").arg(step, reason),
                   subject);
}

void Dropped(const Problem& failure, const char* instead) {
    // Only the account is logged, so the kind and subject are lost here.
    qCDebug(lcLive).noquote() << "Gone on without:" << failure.account << "-" << instead;
}

}  // namespace duskvale
