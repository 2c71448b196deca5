// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog is built at the first Load with its title and filters, sized for its list, and
// given the settings' folder and filter (or, until a state was loaded, the first of the usual
// states folders that exists), or the filter of all the save states it opens; each
// pick and each load moves its folder, and the folder and the filter go back to the settings.
#include "loaddialog.h"

#include "state/files/statefolders.h"
#include "state/formats/filetypes.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QTreeView>

#include <algorithm>

namespace duskvale {

namespace {

// Where the Load dialog's folder and filter are kept, per user.
constexpr auto kFolderKey = "Load/folder";
constexpr auto kFilterKey = "Load/filter";

QString AppName() { return QCoreApplication::applicationName(); }

// The dialog's file types: each emulator's, then every state it opens, then every file.
QStringList NameFilters() {
    QStringList filters;
    QStringList everyState;
    for (const FileType* type : FileTypes()) {
        const QStringList patterns = OfferedPatterns(*type);
        filters << QCoreApplication::translate("LoadDialog", type->title).arg(patterns.join(u' '));
        everyState << patterns;
    }
    //: The Load dialog's file type for every state it opens, chosen at first; %1 stands for
    //: its patterns.
    filters << QCoreApplication::translate("LoadDialog", "All Save States (%1)")
                   .arg(everyState.join(u' '));
    filters << QCoreApplication::translate("LoadDialog", "All Files (*)");
    return filters;
}

}  // namespace

LoadDialog::LoadDialog(QWidget& window) : window_(window) {}

LoadDialog::~LoadDialog() {
    if (folderToStore_) store();
}

QFileDialog* LoadDialog::dialog() {
    // Made at the first Load, not at start: building a file dialog costs as much as the rest of
    // the window.
    if (!dialog_) {
        dialog_ = new QFileDialog(&window_);
        dialog_->setObjectName(QStringLiteral("OSdlg"));
        dialog_->setWindowTitle(QCoreApplication::translate("LoadDialog", "Load"));
        dialog_->setNameFilters(NameFilters());
        dialog_->setFileMode(QFileDialog::ExistingFile);
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);

        const QSettings settings(AppName(), AppName());
        const QString filter = settings.value(QLatin1String(kFilterKey)).toString();
        // Every state the editor opens, until the user chooses another filter.
        const QStringList filters = dialog_->nameFilters();
        const QString allStates = filters.at(filters.size() - 2);
        dialog_->selectNameFilter(filters.contains(filter) ? filter : allStates);
        const QString folder = settings.value(QLatin1String(kFolderKey)).toString();
        if (lastFolder_.isEmpty() && !folder.isEmpty() && QFileInfo(folder).isDir()) {
            dialog_->setDirectory(folder);
        } else if (lastFolder_.isEmpty()) {
            // Until a state was loaded, where the player's emulators keep theirs.
            const QStringList usual = UsualStateFolders();
            const auto found = std::find_if(usual.begin(), usual.end(), [](const QString& place) {
                return QFileInfo(place).isDir();
            });
            if (found != usual.end()) dialog_->setDirectory(*found);
        }

        // Qt's own dialog: wide enough, where the screen allows, that its list shows each
        // file's size, kind and date whole beside a long name.
        if (auto* list = dialog_->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            const QRect area = window_.screen()->availableGeometry();
            dialog_->resize(std::min(std::max(dialog_->width(), 720), area.width() * 9 / 10),
                            std::min(std::max(dialog_->height(), 420), area.height() * 9 / 10));
            // Name, Size, Type, Date Modified: the name takes what the others leave. On a
            // narrow screen the kind, the least of them, keeps a width the user may change.
            QHeaderView* header = list->header();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            for (int column : {1, 3})
                header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
            if (dialog_->width() >= 640)
                header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        }
    }
    return dialog_;
}

std::optional<QString> LoadDialog::pick() {
    QFileDialog* dialog = this->dialog();
    if (!lastFolder_.isEmpty()) dialog->setDirectory(lastFolder_);
    const int result = dialog->exec();
    // Enter in the file name field closes the dialog while the name's completion list may still
    // be open. The list is a window of its own, which would stay on screen and take the keys.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
        if (QAbstractItemView* list = completer->popup()) list->hide();
    }
    if (result != QDialog::Accepted) return std::nullopt;
    const QStringList picked = dialog->selectedFiles();
    if (picked.isEmpty()) return std::nullopt;
    return picked.first();
}

void LoadDialog::loaded(const QString& fileName) {
    lastFolder_ = QFileInfo(fileName).absolutePath();
    folderToStore_ = true;
}

void LoadDialog::store() {
    QSettings settings(AppName(), AppName());
    if (!lastFolder_.isEmpty()) settings.setValue(QLatin1String(kFolderKey), lastFolder_);
    if (dialog_) settings.setValue(QLatin1String(kFilterKey), dialog_->selectedNameFilter());
    folderToStore_ = false;
}

}  // namespace duskvale
