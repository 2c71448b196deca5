// SPDX-License-Identifier: GPL-3.0-or-later
// The one shape of a failure in the running game's layer, as GLib's GError is one shape
// everywhere: every step that can fail gives a Result, a value or the Problem that kept it, and
// every failure of the system or of the server is made by Failed from the kind the messages tell,
// the step that failed (where the server is, what was asked of it) and the system's or the
// server's own reason, which the details give as "step: reason". A failure that the layer goes
// on without, because the step is tried another way or its answer is not needed, is written to
// the log with Dropped, never thrown away.
#pragma once

#include "state/messages/problem.h"

#include <QString>

namespace duskvale {

Problem Failed(Kind kind, const QString& step, const QString& reason,
               const QString& subject = {});

// Writes a failure the layer goes on without to lcLive, with what it does instead.
void Dropped(const Problem& failure, const char* instead);

}  // namespace duskvale
