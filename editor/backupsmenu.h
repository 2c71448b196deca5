// SPDX-License-Identifier: GPL-3.0-or-later
// The entries of the Backups menu: one for each backup of the state shown, newest first, each
// short enough for a small screen (when it was kept, in local time with its zone, and the values
// in which it differs from what the window shows now), with every value it holds in its
// tooltip; beyond the newest few, the older ones in a submenu of their own.
#pragma once

#include "state/messages/messages.h"
#include "state/process.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class QMenu;

namespace duskvale {

// How many backups the menu lists itself; the older ones are in its submenu.
constexpr int kBackupsInMenu = 5;
// The widest an entry's text is made, in pixels of the menu's font.
constexpr int kBackupEntryWidth = 340;

// An entry's text: when it was kept, and the fields (in the field map's order) whose value
// differs from window, the texts the window shows, as many as fit within width pixels of menu's
// font.
QString BackupEntryText(const Process::Backup& backup,
                        const std::array<QString, kFields.size()>& window, const QMenu& menu,
                        int width = kBackupEntryWidth);

// Fills menu with an entry for each backup; choosing one calls putBack with it.
void FillBackupsMenu(QMenu& menu, const std::vector<Process::Backup>& backups,
                     const std::array<QString, kFields.size()>& window,
                     const std::function<void(const Backups::Copy&)>& putBack);

// A disabled entry that says why there is nothing to choose, with more in its tooltip.
void NoteInMenu(QMenu& menu, const QString& text, const QString& tip = {});

}  // namespace duskvale
