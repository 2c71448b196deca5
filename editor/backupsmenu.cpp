// SPDX-License-Identifier: GPL-3.0-or-later
// The texts come from Process in the editor's language; here they are compared with the
// window's and cut to the width. Entries and tooltips show their texts as written.
#include "backupsmenu.h"

#include "plaintext.h"
#include "translations.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QMenu>
#include <QTimeZone>

namespace duskvale {
namespace {

class BackupsMenu {
    Q_DECLARE_TR_FUNCTIONS(duskvale::BackupsMenu)
};

void AddEntry(QMenu& menu, const Process::Backup& backup,
              const std::array<QString, kFields.size()>& window,
              const std::function<void(const Backups::Copy&)>& putBack) {
    QAction* item = menu.addAction(MenuText(BackupEntryText(backup, window, menu)));
    if (!backup.problem.isEmpty()) {
        item->setEnabled(false);
        item->setToolTip(ToolTipText(backup.problem));
        return;
    }
    QStringList lines;
    for (const FieldSpec& spec : kFields)
        lines << BackupsMenu::tr("%1: %2").arg(FieldText(spec.name),
                                               backup.shown[Index(spec.field)]);
    item->setToolTip(ToolTipText(lines.join(u'\n')));
    QObject::connect(item, &QAction::triggered, &menu,
                     [putBack, copy = backup.copy] { putBack(copy); });
}

}  // namespace

QString BackupEntryText(const Process::Backup& backup,
                        const std::array<QString, kFields.size()>& window, const QMenu& menu,
                        int width) {
    const QString kept = KeptText(backup.copy.kept);
    if (!backup.problem.isEmpty()) {
        //: A backup in the Backups menu: when it was kept, and that it no longer opens.
        return BackupsMenu::tr("%1: does not open as a save state").arg(kept);
    }
    QStringList differ;
    for (const FieldSpec& spec : kFields) {
        const QString& shown = backup.shown[Index(spec.field)];
        if (shown != window[Index(spec.field)])
            differ << BackupsMenu::tr("%1 %2", "a field's name and its value")
                          .arg(FieldText(spec.name), shown);
    }
    //: A backup in the Backups menu that holds the values the window shows.
    if (differ.isEmpty()) return BackupsMenu::tr("%1: as the window shows").arg(kept);
    const QFontMetrics metrics(menu.font());
    const auto text = [&](qsizetype listed) {
        const QString values = QStringList(differ.mid(0, listed)).join(BackupsMenu::tr(", "));
        //: A backup in the Backups menu: when it was kept, then the values it holds that
        //: differ from the window's.
        if (listed == differ.size()) return BackupsMenu::tr("%1: %2").arg(kept, values);
        //: The same, with %n more differing values left out for the width.
        return BackupsMenu::tr("%1: %2 and %n more", nullptr, int(differ.size() - listed))
            .arg(kept, values);
    };
    qsizetype listed = differ.size();
    while (listed > 1 && metrics.horizontalAdvance(text(listed)) > width) --listed;
    return text(listed);
}

void FillBackupsMenu(QMenu& menu, const std::vector<Process::Backup>& backups,
                     const std::array<QString, kFields.size()>& window,
                     const std::function<void(const Backups::Copy&)>& putBack) {
    menu.setToolTipsVisible(true);
    for (std::size_t i = 0; i < backups.size() && i < std::size_t(kBackupsInMenu); ++i)
        AddEntry(menu, backups[i], window, putBack);
    if (backups.size() <= std::size_t(kBackupsInMenu)) return;
    menu.addSeparator();
    //: The submenu of the Backups menu that holds the older backups; %1 how many.
    QMenu* older =
        menu.addMenu(BackupsMenu::tr("&Older (%1)").arg(backups.size() - kBackupsInMenu));
    older->setObjectName(QStringLiteral("mnuBackupsOlder"));
    older->setFont(menu.font());
    older->setToolTipsVisible(true);
    for (std::size_t i = kBackupsInMenu; i < backups.size(); ++i)
        AddEntry(*older, backups[i], window, putBack);
}

void NoteInMenu(QMenu& menu, const QString& text, const QString& tip) {
    menu.setToolTipsVisible(true);
    QAction* note = menu.addAction(MenuText(text));
    note->setEnabled(false);
    if (!tip.isEmpty()) note->setToolTip(ToolTipText(tip));
}

}  // namespace duskvale
