// SPDX-License-Identifier: GPL-3.0-or-later
// frmEditor is the editor's one window. Its menu commands and the text fields' change events
// hand the work to Process, which reads and sets the fields back through the EditorView side
// of the window. The window keeps the current place of the values: a file, whose follower says
// when it changed on disk, or a running game, which a timer has read in the background a few
// times a second. Either is shown again by itself while the user has no edits and no command
// runs; while a command waits on the running game, the window goes on taking keys.
#pragma once

#include "filefollower.h"
#include "loaddialog.h"
#include "runninggame.h"
#include "state/editorview.h"
#include "state/process.h"

#include <QIcon>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;

namespace duskvale {
class HeldValueUndo;
}

class frmEditor : public QMainWindow, private duskvale::EditorView {
    Q_OBJECT

public:
    // How the window follows its file on disk is the follower's timing (the tests' is quicker).
    explicit frmEditor(duskvale::FileAccess& files = duskvale::NativeFiles(),
                       QWidget* parent = nullptr, duskvale::FollowTiming timing = {});
    ~frmEditor() override;

    // Before any load the title is the editor's name alone (untranslated here; tr() gives it in
    // the editor's language).
    static constexpr const char* kTitle = QT_TR_NOOP("Duskvale Save State Editor v1.0");

    // Loads a file as if it had been picked in the Load dialog; it becomes the current file
    // only when it loads.
    bool openFile(const QString& fileName);
    QString currentFile() const { return currentFile_; }

    // Opens the running game the way given, at the port given or the usual one (RetroArch's in
    // the player's retroarch.cfg); the window then shows and writes the game's values instead of
    // a file's.
    bool openGame(duskvale::RunningWay way = duskvale::RunningWay::RetroArch,
                  std::optional<quint16> port = std::nullopt);
    // Shows this running game, from the module or the tests' own.
    bool openGame(std::unique_ptr<duskvale::ValueSource> game);

    // How often the window reads the running game while it holds no edits.
    static constexpr int kFollowGameMs = 250;

    // The open-file dialog of Load, made when it is first needed.
    QFileDialog* fileDialog();

    // The window's and the application's icon.
    static QIcon icon();

protected:
    // One local file dropped on the window is loaded, taken as a copy (or a link), never as a
    // move; several are refused with a word, anything else without one.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private Q_SLOTS:
    void mnuFileLoad_Click();
    void mnuFileSave_Click();
    void mnuFileExit_Click();
    void mnuFileAbout_Click();
    void mnuGameOpen_Click();
    void mnuGameUsb2Snes_Click();
    void mnuGameNwa_Click();
    // Lists the backups of the state last opened, also one that did not load; choosing one puts
    // it back.
    void mnuBackups_Show();
    void fileChangedOnDisk();
    void followGame();

private:
    // The running game's read in the background has come: shown unless the player began an
    // edit or a command meanwhile.
    void followed();
    // Whether a command of the window runs, perhaps waiting on the running game.
    bool commandRuns() const { return !busyShown_.empty(); }
    void buildControls();
    void buildMenu();
    // The title names the current file, with the modified mark while the window holds edits;
    // the backdrop's tooltip tells the emulator and the full name.
    void showFile();
    // The same for the running game: its name and that it is live; the captions of the fields
    // the user changed are marked.
    void showGame();
    // The backdrop's tooltip and what a screen reader tells of it.
    void showAbout(const QString& text);
    void showEdits();
    // fileName, just loaded, becomes the current file.
    void shown(const QString& fileName);

    // The control of a field; lineEdit and comboBox only for fields of that kind.
    QLineEdit* lineEdit(duskvale::Field field) const;
    QComboBox* comboBox(duskvale::Field field) const;
    QWidget* control(duskvale::Field field) const;

    QString text(duskvale::Field field) const override;
    void setText(duskvale::Field field, const QString& text) override;
    int selectedIndex(duskvale::Field field) const override;
    bool setSelectedIndex(duskvale::Field field, int index) override;
    void setHealthBar(int value) override;
    void setBusy(bool busy) override;
    void showProblem(const duskvale::Message& message) override;
    duskvale::ChangedFileChoice askFileChanged(const duskvale::Message& question) override;
    bool confirmReplace(const duskvale::Message& question) override;
    std::optional<qsizetype> pickOne(const duskvale::Message& question,
                                     const QStringList& choices) override;
    void focusField(duskvale::Field field) override;

    std::array<QLabel*, 8> Label1{};
    QLineEdit* txtLives = nullptr;
    QLineEdit* txtHearts = nullptr;
    QLineEdit* txtHealth = nullptr;
    QLineEdit* txtStage = nullptr;
    QComboBox* cboWeapon = nullptr;
    QComboBox* cboThrow = nullptr;
    QComboBox* cboWhip = nullptr;
    QComboBox* cboEnemy = nullptr;
    QProgressBar* pbHealth = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileLoad = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSep = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuBackups = nullptr;
    QAction* mnuFileAbout = nullptr;
    QMenu* mnuGame = nullptr;
    QAction* mnuGameOpen = nullptr;
    QAction* mnuGameUsb2Snes = nullptr;
    QAction* mnuGameNwa = nullptr;
    std::array<QWidget*, 8> controls_{};  // the eight fields' controls, in the field map's order
    QWidget* client_ = nullptr;

    // For each text field, its change events and the undo of a text held to its limit (Ctrl+Z
    // brings back the text from before the held key); none for the lists.
    std::array<duskvale::HeldValueUndo*, 8> held_{};

    duskvale::FileAccess& files_;
    duskvale::Process process_;
    QString currentFile_;
    std::unique_ptr<duskvale::ValueSource> game_;
    std::array<bool, 8> heldShown_{};  // for each caption, whether it is marked as edited
    QTimer gameTimer_;
    QString backupsFile_;  // the file whose backups the Backups menu lists: the last one opened
    duskvale::FileFollower follower_;
    duskvale::LoadDialog loadDialog_;
    // For each busy pointer asked for and not yet given back, whether it was shown.
    std::vector<bool> busyShown_;
};
