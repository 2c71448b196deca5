// SPDX-License-Identifier: GPL-3.0-or-later
// How a screen reader reads the window's lists: by their accessible names, the captions, with
// the chosen entry as their value and as their text, where Qt's own interface for a list would
// on Linux give the chosen entry as the name and leave the caption to the label's relation.
#pragma once

namespace duskvale {

// Has Qt's accessibility take the window's own interface for every EntryList; once per run.
void InstallAccessibleLists();

}  // namespace duskvale
