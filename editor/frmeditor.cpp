// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the window from fixed positions in pixels (96 dpi), connects the menu commands and the
// text fields' change events to Process, and answers Process's calls on the fields. The file
// follower says when the current file changed on disk and has settled; a look that comes due
// during Load or Save is taken once they are over. After each load, save and edit the title
// shows the file and whether the window holds edits. The Load dialog, the window's font and
// the undo of a held value are their own units.
#include "frmeditor.h"

#include "about.h"
#include "accessiblelist.h"
#include "backupsmenu.h"
#include "heldvalueundo.h"
#include "messagebox.h"
#include "iconpixels.h"
#include "paintedcontrols.h"
#include "plaintext.h"
#include "runninggame.h"
#include "state/number.h"
#include "translations.h"
#include "windowfont.h"
#include "windowtitle.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <limits>
#include <optional>

using duskvale::Backdrop;
using duskvale::EntryList;
using duskvale::Field;
using duskvale::FieldKind;
using duskvale::HealthBar;
using duskvale::MessageBox;
using duskvale::Spec;

namespace {

constexpr QSize kClientSize(315, 137);
struct Place {
    int x, y, w, h;
};

struct CaptionPlace {
    Field field;
    int x, y;
};

// The captions in the order of their index.
constexpr std::array<CaptionPlace, 8> kCaptions = {{
    {Field::Lives, 8, 16},
    {Field::Weapon, 184, 16},
    {Field::Throw, 184, 48},
    {Field::Whip, 184, 80},
    {Field::Health, 8, 48},
    {Field::Enemy, 8, 80},
    {Field::Hearts, 88, 16},
    {Field::Stage, 8, 112},
}};

// Where each field's control stands, in the field map's order.
constexpr std::array<Place, 8> kPlaces = {{
    {48, 16, 25, 17},   // txtLives
    {136, 16, 25, 17},  // txtHearts
    {232, 16, 73, 22},  // cboWeapon
    {144, 48, 25, 17},  // txtHealth
    {248, 48, 57, 22},  // cboThrow
    {248, 80, 57, 22},  // cboWhip
    {88, 112, 33, 17},  // txtStage
    {88, 80, 73, 22},   // cboEnemy
}};

constexpr Place kBarPlace{48, 48, 89, 17};

// The Tab key's ring through the fields.
constexpr std::array<Field, 8> kTabOrder = {Field::Lives,  Field::Weapon, Field::Throw,
                                            Field::Whip,   Field::Enemy,  Field::Health,
                                            Field::Hearts, Field::Stage};

// The local files a drag carries, or nothing when it carries anything else.
QStringList DroppedFiles(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    QStringList files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        files << url.toLocalFile();
    }
    return files;
}

// Accepts a drag of local files as a copy, or as a link where no copy is offered. A file is
// only read: a move would tell the source to delete it.
bool TakeDrop(QDropEvent& event) {
    if (DroppedFiles(event.mimeData()).isEmpty()) return false;
    if (event.possibleActions() & Qt::CopyAction) {
        event.setDropAction(Qt::CopyAction);
    } else if (event.possibleActions() & Qt::LinkAction) {
        event.setDropAction(Qt::LinkAction);
    } else {
        return false;
    }
    event.accept();
    return true;
}

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

}  // namespace

frmEditor::frmEditor(duskvale::FileAccess& files, QWidget* parent, duskvale::FollowTiming timing)
    : QMainWindow(parent),
      files_(files),
      process_(*this, files),
      follower_(timing),
      loadDialog_(*this) {
    setObjectName(QStringLiteral("frmEditor"));
    setWindowTitle(tr(kTitle));
    setWindowIcon(icon());
    setAcceptDrops(true);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // One font face for the whole window, its menu bar included: a second one, even the
    // platform's own for the menu bar, costs more than a twentieth of the start-up.
    setFont(duskvale::WindowFont());
    duskvale::InstallAccessibleLists();
    buildControls();
    buildMenu();

    setFixedSize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    txtLives->setFocus();

    connect(&follower_, &duskvale::FileFollower::lookNow, this, &frmEditor::fileChangedOnDisk);
    gameTimer_.setInterval(kFollowGameMs);
    connect(&gameTimer_, &QTimer::timeout, this, &frmEditor::followGame);
}

frmEditor::~frmEditor() = default;

void frmEditor::buildControls() {
    auto* client = new Backdrop(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(kClientSize);
    setCentralWidget(client);
    client_ = client;

    // A line edit lays out its text once in the application's font before it takes its own,
    // which would load a second font face for nothing: the fields are made while the
    // application's font is the window's, and then given the window's font outright, since a
    // widget made while its parent's font is the application's does not note that it inherits
    // it (a painter given its font elsewhere would fall back to the application's).
    std::array<QLineEdit*, 4> edits{};
    {
        const duskvale::ApplicationFontWhile windowFont(font());
        for (QLineEdit*& edit : edits) edit = new QLineEdit(client);
    }
    const auto makeLineEdit = [&](QLineEdit* edit, Field field) {
        edit->setFont(font());
        const int length = Spec(field).maxLength;
        edit->setMaxLength(length > 0 ? length : std::numeric_limits<int>::max());
        // A file dragged over a field is meant for the window, not as text for the field.
        edit->setAcceptDrops(false);
        auto* held = new duskvale::HeldValueUndo(*edit);
        held_[duskvale::Index(field)] = held;
        connect(edit, &QLineEdit::textChanged, this, [this, field, held] {
            held->changeBegins();
            process_.TextChanged(field);
            if (held->changeEnds()) showEdits();
        });
        return edit;
    };
    txtLives = makeLineEdit(edits[0], Field::Lives);
    txtHearts = makeLineEdit(edits[1], Field::Hearts);
    txtHealth = makeLineEdit(edits[2], Field::Health);
    txtStage = makeLineEdit(edits[3], Field::Stage);

    const auto makeComboBox = [&](Field field) {
        auto* combo = new EntryList(client);
        for (std::string_view entry : Spec(field).entries)
            combo->addItem(duskvale::FieldText(entry));
        combo->setCurrentIndex(-1);
        connect(combo, &QComboBox::currentIndexChanged, this, &frmEditor::showEdits);
        return combo;
    };
    cboWeapon = makeComboBox(Field::Weapon);
    cboThrow = makeComboBox(Field::Throw);
    cboWhip = makeComboBox(Field::Whip);
    cboEnemy = makeComboBox(Field::Enemy);
    controls_ = {txtLives, txtHearts, cboWeapon, txtHealth, cboThrow, cboWhip, txtStage, cboEnemy};

    for (const duskvale::FieldSpec& spec : duskvale::kFields) {
        QWidget* control = this->control(spec.field);
        const Place place = kPlaces[duskvale::Index(spec.field)];
        control->setObjectName(Latin1(spec.control));
        control->setAccessibleName(duskvale::FieldText(spec.name));
        control->setGeometry(place.x, place.y, place.w, place.h);
        // The range a screen reader tells with the field; a text field shows it as its tooltip.
        if (spec.kind == FieldKind::Text) {
            const QString range = tr("A number from %1 to %2")
                                      .arg(duskvale::SmallestStored(spec.field))
                                      .arg(duskvale::LargestStored(spec.field));
            control->setAccessibleDescription(range);
            control->setToolTip(range);
        } else {
            control->setAccessibleDescription(tr("%1 to %2")
                                                  .arg(duskvale::FieldText(spec.entries.front()),
                                                       duskvale::FieldText(spec.entries.back())));
        }
    }

    QPalette captionPalette;
    captionPalette.setColor(QPalette::WindowText, Qt::white);
    for (std::size_t index = 0; index < kCaptions.size(); ++index) {
        const CaptionPlace& place = kCaptions[index];
        auto* label = new QLabel(duskvale::FieldText(Spec(place.field).caption), client);
        label->setObjectName(QStringLiteral("Label1"));
        label->setProperty("index", int(index));
        label->setTextFormat(Qt::PlainText);
        label->setPalette(captionPalette);
        label->setBuddy(control(place.field));
        label->move(place.x, place.y);
        label->adjustSize();
        Label1[index] = label;
    }

    pbHealth = new HealthBar(client);
    pbHealth->setObjectName(QStringLiteral("pbHealth"));
    pbHealth->setAccessibleName(tr("Health bar"));
    pbHealth->setRange(0, duskvale::kHealthBarMaximum);
    pbHealth->setValue(0);
    pbHealth->setTextVisible(false);
    pbHealth->setFocusPolicy(Qt::NoFocus);
    pbHealth->setGeometry(kBarPlace.x, kBarPlace.y, kBarPlace.w, kBarPlace.h);

    for (std::size_t i = 0; i + 1 < kTabOrder.size(); ++i) {
        setTabOrder(control(kTabOrder[i]), control(kTabOrder[i + 1]));
    }
}

QFileDialog* frmEditor::fileDialog() { return loadDialog_.dialog(); }

void frmEditor::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);

    mnuFile = bar->addMenu(tr("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->menuAction()->setObjectName(QStringLiteral("mnuFile"));
    // The menu opens as a window of its own, which does not take the window's font by itself.
    mnuFile->setFont(font());

    mnuFileLoad = mnuFile->addAction(tr("&Load"), this, &frmEditor::mnuFileLoad_Click);
    mnuFileLoad->setObjectName(QStringLiteral("mnuFileLoad"));
    mnuFileLoad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));

    mnuFileSave = mnuFile->addAction(tr("&Save"), this, &frmEditor::mnuFileSave_Click);
    mnuFileSave->setObjectName(QStringLiteral("mnuFileSave"));
    mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    mnuFileSep = mnuFile->addSeparator();
    mnuFileSep->setObjectName(QStringLiteral("mnuFileSep"));

    mnuFileExit = mnuFile->addAction(tr("&Exit"), this, &frmEditor::mnuFileExit_Click);
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));

    // The backups of the state shown, listed afresh each time the menu opens.
    mnuBackups = bar->addMenu(tr("&Backups"));
    mnuBackups->setObjectName(QStringLiteral("mnuBackups"));
    mnuBackups->menuAction()->setObjectName(QStringLiteral("mnuBackups"));
    mnuBackups->setFont(font());
    connect(mnuBackups, &QMenu::aboutToShow, this, &frmEditor::mnuBackups_Show);

    // The running game's menu: one entry for each way to it.
    mnuGame = bar->addMenu(tr("&Running Game"));
    mnuGame->setObjectName(QStringLiteral("mnuGame"));
    mnuGame->menuAction()->setObjectName(QStringLiteral("mnuGame"));
    mnuGame->setFont(font());
    mnuGameOpen = mnuGame->addAction(tr("In &RetroArch"), this, &frmEditor::mnuGameOpen_Click);
    mnuGameOpen->setObjectName(QStringLiteral("mnuGameOpen"));
    mnuGameUsb2Snes = mnuGame->addAction(tr("Through a &usb2snes Server (FXPak Pro, QUsb2Snes, "
                                            "SNI)"),
                                         this, &frmEditor::mnuGameUsb2Snes_Click);
    mnuGameUsb2Snes->setObjectName(QStringLiteral("mnuGameUsb2Snes"));
    mnuGameNwa = mnuGame->addAction(tr("Through &Emulator Network Access"), this,
                                    &frmEditor::mnuGameNwa_Click);
    mnuGameNwa->setObjectName(QStringLiteral("mnuGameNwa"));

    mnuFileAbout = bar->addAction(tr("&About"));
    mnuFileAbout->setObjectName(QStringLiteral("mnuFileAbout"));
    connect(mnuFileAbout, &QAction::triggered, this, &frmEditor::mnuFileAbout_Click);
}

QIcon frmEditor::icon() {
    // One picture of 32 x 32, built in as pixels, so that nothing is read or decoded for it; the
    // installed icon theme has the other sizes.
    static const QIcon icon(QPixmap::fromImage(
        QImage(reinterpret_cast<const uchar*>(duskvale::kIconPixels), duskvale::kIconSide,
               duskvale::kIconSide, QImage::Format_ARGB32)));
    return icon;
}

void frmEditor::dragEnterEvent(QDragEnterEvent* event) { TakeDrop(*event); }

void frmEditor::dragMoveEvent(QDragMoveEvent* event) { TakeDrop(*event); }

void frmEditor::dropEvent(QDropEvent* event) {
    if (commandRuns()) {
        event->ignore();
        return;
    }
    if (!TakeDrop(*event)) return;
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.size() == 1) {
        openFile(files.first());
        return;
    }
    // Nothing was taken; the word comes once the drop is over, so that the program the files
    // came from is not kept waiting by the message box.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    QTimer::singleShot(
        0, this, [this, count = files.size()] { showProblem(duskvale::TellManyDropped(count)); });
}

bool frmEditor::openFile(const QString& fileName) {
    // A state that no longer loads can still be put back from its backups.
    backupsFile_ = fileName;
    if (!process_.LoadState(fileName)) return false;
    shown(fileName);
    return true;
}

void frmEditor::shown(const QString& fileName) {
    // A file in the window: the running game, if one was shown, is left.
    game_.reset();
    gameTimer_.stop();
    showGame();
    currentFile_ = fileName;
    loadDialog_.loaded(fileName);
    follower_.follow(currentFile_);
    showFile();
}

void frmEditor::showFile() {
    if (currentFile_.isEmpty()) return;
    // The name on one line: a line break in it would end the title there.
    setWindowTitle(duskvale::WindowTitle(duskvale::OneLine(QFileInfo(currentFile_).fileName()), {},
                                         tr(kTitle)));
    //: The tooltip of the window's backdrop: the emulator's name, then the file's full name.
    showAbout(tr("%1 save state\n%2")
                  .arg(process_.LoadedFormat(), QDir::toNativeSeparators(currentFile_)));
    showEdits();
}

bool frmEditor::openGame(duskvale::RunningWay way, std::optional<quint16> port) {
    if (commandRuns()) return false;
    QString problem;
    std::unique_ptr<duskvale::ValueSource> game =
        duskvale::RunningGame(files_, way, port, problem);
    if (!game) {
        showProblem(duskvale::Tell(duskvale::Problem(duskvale::Kind::NoGameModule, problem), {}));
        return false;
    }
    return openGame(std::move(game));
}

bool frmEditor::openGame(std::unique_ptr<duskvale::ValueSource> game) {
    if (commandRuns()) return false;
    // A Load replaces unsaved changes as it always has; the running game asks first, over a
    // file's edits and over those of the running game open now.
    const QString edited = !currentFile_.isEmpty() ? currentFile_
                           : game_                 ? duskvale::GameName(game_->name())
                                                   : QString();
    if (!edited.isEmpty() && process_.HasEdits() &&
        !confirmReplace(duskvale::AskDropEdits(edited)))
        return false;
    if (!process_.Open(*game)) return false;
    game_ = std::move(game);
    currentFile_.clear();
    follower_.follow(QString());
    gameTimer_.start();
    showGame();
    return true;
}

void frmEditor::showGame() {
    const duskvale::ValueSource::Fields edited = process_.EditedFields();
    for (std::size_t index = 0; index < kCaptions.size(); ++index) {
        // An edit that the window holds against the game's own changes: the caption in yellow.
        const bool held = game_ && edited[duskvale::Index(kCaptions[index].field)];
        if (held == heldShown_[index]) continue;
        heldShown_[index] = held;
        QPalette palette = Label1[index]->palette();
        palette.setColor(QPalette::WindowText, held ? QColor(255, 221, 0) : QColor(Qt::white));
        Label1[index]->setPalette(palette);
    }
    if (!game_) return;
    // The game's name and the device a server names, each on one line.
    const QString name = duskvale::GameName(game_->name());
    setWindowTitle(duskvale::WindowTitle(duskvale::OneLine(name),
                                         duskvale::LiveWay(duskvale::OneLine(game_->via())),
                                         tr(kTitle)));
    showAbout(tr("%1, running in %2").arg(name, process_.LoadedFormat()));
    setWindowModified(process_.HasEdits());
}

void frmEditor::showAbout(const QString& text) {
    client_->setToolTip(duskvale::ToolTipText(text));
    // A screen reader would otherwise read the tooltip's escaped form.
    client_->setAccessibleDescription(text);
}

void frmEditor::showEdits() {
    if (game_) showGame();
    if (!currentFile_.isEmpty()) setWindowModified(process_.HasEdits());
}

void frmEditor::mnuFileLoad_Click() {
    if (commandRuns()) return;
    if (const std::optional<QString> picked = loadDialog_.pick()) openFile(*picked);
    loadDialog_.store();
}

void frmEditor::mnuFileSave_Click() {
    if (commandRuns()) return;
    if (game_) {
        if (process_.Save(*game_)) gameTimer_.start();
        showGame();
        return;
    }
    if (currentFile_.isEmpty()) {
        const duskvale::Message told = duskvale::TellNothingLoaded();
        MessageBox::tell(QMessageBox::Information, told, this);
        return;
    }
    process_.SaveState(currentFile_);
    follower_.rearm();
    showFile();
}

void frmEditor::mnuGameOpen_Click() { openGame(duskvale::RunningWay::RetroArch); }

void frmEditor::mnuGameUsb2Snes_Click() { openGame(duskvale::RunningWay::Usb2Snes); }

void frmEditor::mnuGameNwa_Click() { openGame(duskvale::RunningWay::Nwa); }

void frmEditor::followGame() {
    // Edits are held against the game's own changes until they are saved.
    // Nor is the game read while a message box or dialog of a command waits for the user, nor
    // while the window is minimized or hidden and shows nothing.
    if (!game_ || commandRuns() || QApplication::activeModalWidget() || process_.HasEdits() ||
        isMinimized() || !isVisible())
        return;
    // A game that reads in the background comes back once it has read; one already under way
    // is not asked again.
    if (!game_->refresh([this] { followed(); })) followed();
}

void frmEditor::followed() {
    if (!game_ || commandRuns() || QApplication::activeModalWidget() || process_.HasEdits() ||
        isMinimized() || !isVisible())
        return;
    if (process_.Open(*game_, duskvale::Notice::Quiet)) {
        showGame();
        return;
    }
    // Once, in words, and the window stops reading until the game is opened or saved again.
    gameTimer_.stop();
    if (process_.Open(*game_, duskvale::Notice::Changed)) gameTimer_.start();
    showGame();
}

void frmEditor::mnuFileExit_Click() { close(); }

void frmEditor::mnuBackups_Show() {
    mnuBackups->clear();
    if (game_) {
        return duskvale::NoteInMenu(
            *mnuBackups, tr("The running game has no backups"),
            tr("The editor keeps backups of save-state files, before it first writes one in a "
               "run. Into the running game it writes only the values you change; save a state "
               "in the emulator to keep a copy of the game."));
    }
    if (backupsFile_.isEmpty()) return duskvale::NoteInMenu(*mnuBackups, tr("No state is loaded"));
    const duskvale::Result<std::vector<duskvale::Process::Backup>> listed =
        process_.BackupsOf(backupsFile_);
    if (!listed) {
        return duskvale::NoteInMenu(*mnuBackups, tr("The backups cannot be read"),
                                    listed.problem().account);
    }
    const std::vector<duskvale::Process::Backup>& backups = *listed;
    if (backups.empty()) return duskvale::NoteInMenu(*mnuBackups, tr("No backups of this state yet"));
    // What the window shows, as a backup's values are given, so that an entry names only the
    // values in which it differs.
    std::array<QString, duskvale::kFields.size()> window;
    for (const duskvale::FieldSpec& spec : duskvale::kFields) {
        window[duskvale::Index(spec.field)] = spec.kind == FieldKind::Text
                                                  ? lineEdit(spec.field)->text()
                                                  : comboBox(spec.field)->currentText();
    }
    duskvale::FillBackupsMenu(*mnuBackups, backups, window,
                              [this](const duskvale::Backups::Copy& copy) {
                                  if (commandRuns()) return;
                                  const QString file = backupsFile_;
                                  if (process_.RestoreBackup(file, copy) && file != currentFile_)
                                      return shown(file);
                                  follower_.rearm();
                                  showFile();
                              });
}

void frmEditor::mnuFileAbout_Click() {
    MessageBox box(QMessageBox::Information, duskvale::AboutTitle(), duskvale::AboutText(), this);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

void frmEditor::fileChangedOnDisk() {
    if (currentFile_.isEmpty()) return;
    // A dialog or message box of Load or Save turns the event loop while the command waits for
    // it: the file is looked at once no such box is open, so that no reload replaces the
    // window's values in the middle of a command.
    if (QApplication::activeModalWidget() || commandRuns()) {
        follower_.lookSoon();
        return;
    }
    follower_.rearm();
    if (process_.HasEdits() || !process_.ChangedOnDisk(currentFile_) ||
        process_.LoadState(currentFile_, duskvale::Notice::Quiet)) {
        follower_.settled();
        showFile();
        return;
    }
    if (follower_.tryAgain()) return;
    process_.LoadState(currentFile_, duskvale::Notice::Changed);
    showFile();
}

QLineEdit* frmEditor::lineEdit(Field field) const {
    return static_cast<QLineEdit*>(controls_[duskvale::Index(field)]);
}

QComboBox* frmEditor::comboBox(Field field) const {
    return static_cast<QComboBox*>(controls_[duskvale::Index(field)]);
}

QWidget* frmEditor::control(Field field) const { return controls_[duskvale::Index(field)]; }

QString frmEditor::text(Field field) const { return lineEdit(field)->text(); }

void frmEditor::setText(Field field, const QString& text) {
    // Replaced inside the field's own change event, outside Load and Save: typing held to a
    // limit.
    duskvale::HeldValueUndo* held = held_[duskvale::Index(field)];
    if (held->inChange() && busyShown_.empty()) held->holding(text);
    lineEdit(field)->setText(text);
}

int frmEditor::selectedIndex(Field field) const { return comboBox(field)->currentIndex(); }

bool frmEditor::setSelectedIndex(Field field, int index) {
    QComboBox* combo = comboBox(field);
    if (index < -1 || index >= combo->count()) return false;
    combo->setCurrentIndex(index);
    return true;
}

void frmEditor::setHealthBar(int value) { pbHealth->setValue(value); }

void frmEditor::setBusy(bool busy) {
    // Until its first frame the window is not on the screen for a pointer to be over it; the
    // busy shape, an animated cursor, would cost a file named at start a tenth of the start-up.
    if (busy) {
        const bool shown = windowHandle() && windowHandle()->isExposed();
        if (shown) QApplication::setOverrideCursor(Qt::WaitCursor);
        busyShown_.push_back(shown);
    } else if (!busyShown_.empty()) {
        if (busyShown_.back()) QApplication::restoreOverrideCursor();
        busyShown_.pop_back();
    }
}

void frmEditor::showProblem(const duskvale::Message& message) {
    MessageBox::tell(QMessageBox::Warning, message, this);
}

duskvale::ChangedFileChoice frmEditor::askFileChanged(const duskvale::Message& question) {
    MessageBox box(QMessageBox::Question, question.title, question.text, this);
    QPushButton* reload = box.addButton(tr("&Reload"), QMessageBox::DestructiveRole);
    QPushButton* anyway = box.addButton(tr("&Save Anyway"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == reload) return duskvale::ChangedFileChoice::Reload;
    if (box.clickedButton() == anyway) return duskvale::ChangedFileChoice::SaveAnyway;
    return duskvale::ChangedFileChoice::Cancel;
}

std::optional<qsizetype> frmEditor::pickOne(const duskvale::Message& question,
                                            const QStringList& choices) {
    // The choices are names from outside: a list's entries show them as plain text.
    QInputDialog dialog(this);
    dialog.setWindowTitle(question.title);
    dialog.setLabelText(question.text);
    dialog.setComboBoxItems(choices);
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText(tr("&Open Running Game"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const qsizetype picked = choices.indexOf(dialog.textValue());
    return picked < 0 ? std::nullopt : std::optional<qsizetype>(picked);
}

bool frmEditor::confirmReplace(const duskvale::Message& question) {
    MessageBox box(QMessageBox::Question, question.title, question.text, this);
    // The button says what it does: a backup is put back, the running game opened, anything
    // else saved.
    QString yes = tr("&Save");
    if (question.kind == duskvale::Kind::ConfirmPutBack) yes = tr("&Put Back");
    if (question.kind == duskvale::Kind::DropsEdits) yes = tr("&Open Running Game");
    QPushButton* save = box.addButton(yes, QMessageBox::AcceptRole);
    if (!question.details.isEmpty()) box.setDetailedText(question.details);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == save;
}

void frmEditor::focusField(Field field) { control(field)->setFocus(Qt::OtherFocusReason); }
