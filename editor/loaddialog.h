// SPDX-License-Identifier: GPL-3.0-or-later
// LoadDialog is the window's open-file dialog for Load, made when it is first needed, with the
// folder and filter that the user's settings keep between runs: read when the dialog is made,
// written when it closes and when the window goes.
#pragma once

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

namespace duskvale {

class LoadDialog {
public:
    explicit LoadDialog(QWidget& window);
    // Keeps the folder of a state loaded since the settings were last written.
    ~LoadDialog();
    LoadDialog(const LoadDialog&) = delete;
    LoadDialog& operator=(const LoadDialog&) = delete;

    // The dialog, a child of the window named OSdlg; made at the first call.
    QFileDialog* dialog();
    // Shows the dialog in the folder of the state last loaded; the file picked, or nothing.
    std::optional<QString> pick();
    // A state was loaded from this file, by any route: the dialog starts in its folder.
    void loaded(const QString& fileName);
    // Writes the last folder and the chosen filter to the user's settings.
    void store();

private:
    QWidget& window_;
    QFileDialog* dialog_ = nullptr;
    QString lastFolder_;
    bool folderToStore_ = false;
};

}  // namespace duskvale
