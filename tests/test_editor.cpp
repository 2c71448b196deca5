// SPDX-License-Identifier: GPL-3.0-or-later
// The editor window on the offscreen platform: its layout, names, menu, shortcuts and Tab ring,
// typing into the fields, and the Load, Save and About commands with their dialogs and message
// boxes, which a watcher answers as a user would. Files are ones the tests write.
#include "addressspace.h"
#include "editor/about.h"
#include "editor/backupsmenu.h"
#include "editor/frmeditor.h"
#include "editor/lazyiconstyle.h"
#include "editor/messagebox.h"
#include "editor/plaintext.h"
#include "editor/startup.h"
#include "editor/translations.h"
#include "forwardingfiles.h"
#include "state/files/backups.h"
#include "state/messages/messages.h"
#include "statefile.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTextDocument>
#include <QTimeZone>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#ifdef Q_OS_LINUX
#include "fakeretroarch.h"
#include "state/live/livebackground.h"
#endif
#include "state/live/retroarchprotocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using duskvale::Field;
using duskvale::Kind;
using duskvale::Problem;
using namespace testing;

namespace {

#ifdef Q_OS_LINUX
// The game running in the stand-in RetroArch at the port, read in the background as the window
// reads one.
std::unique_ptr<duskvale::ValueSource> InBackground(const duskvale::CommandPort& port) {
    return std::make_unique<duskvale::BackgroundGame>([port] {
        return std::make_unique<duskvale::LiveGame>(
            std::make_unique<duskvale::RetroArchProtocol>(port));
    });
}

// The window opens that game at the port; the game it follows, or nullptr where it opened none.
duskvale::BackgroundGame* OpenInBackground(frmEditor& window, quint16 port) {
    duskvale::CommandPort at;
    at.port = port;
    std::unique_ptr<duskvale::ValueSource> game = InBackground(at);
    auto* background = static_cast<duskvale::BackgroundGame*>(game.get());
    return window.openGame(std::move(game)) ? background : nullptr;
}
#endif

// Answers every modal dialog that opens: message boxes by the button whose text contains
// `button` (or their escape button), file dialogs by picking `pick` (or cancelling).
class ModalAnswerer : public QObject {
public:
    // One record for each dialog answered. A message box fills the icon, the buttons and the
    // detailed text; a file dialog fills the filters, the folder and the chosen filter; the rest
    // stay empty. answer() fills both kinds by position, so a field added or moved here must be
    // added or moved in its two initialiser lists as well.
    struct Seen {
        QString kind, title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons, filters;
        QString details;  // a message box's detailed text
        QString folder;   // where a file dialog opened, and its chosen filter
        QString filter;
    };
    // In the order the dialogs were answered. Tests read the size to prove that nothing was asked
    // or told, and some clear it between two steps so that the next index starts at 0 again.
    QList<Seen> seen;
    // Part of a button's text, matched with its case. Empty means that a box is closed as Escape
    // would close it, which for a question is the careful answer.
    QString button;
    // The full path of the file to pick. Empty cancels the dialog, so a test that opens one
    // without setting this tests the cancel.
    QString pick;
    QString chooseFilter;  // a file dialog's filter to choose before it is closed
    // Runs while a message box is open, before it is answered; the box's event loop turns for
    // as long as it waits.
    std::function<void(QMessageBox*)> whileOpen;

    // A modal dialog runs its own event loop inside the call that opened it, so a test line such
    // as trigger() does not return until somebody closes the dialog. The timer fires inside that
    // inner loop, which is how the dialog gets answered. An answerer must therefore exist before
    // the step that opens a dialog; without one, the test would hang there.
    ModalAnswerer() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::answer);
        timer_.start();
    }

private:
    // Looks at the modal window open at this tick, if there is one, records it and closes it.
    // Without a modal window both casts give null and nothing happens. At most one dialog is
    // answered per tick; a second one that opens afterwards waits for a later tick.
    void answer() {
        // whileOpen may turn the event loop, and then this timer fires again with the same box
        // still open. Without this check the inner call would answer the box while the hook is
        // still looking at it.
        if (answering_) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (whileOpen) {
                // The rollback clears the flag when the hook returns, so the next dialog is
                // answered again. It covers the hook alone; the box is recorded and clicked after
                // it.
                const QScopedValueRollback<bool> busy(answering_, true);
                whileOpen(box);
            }
            // The text as the user reads it, without the spaces that only let long names break.
            Seen s{QStringLiteral("message"),
                   box->windowTitle(),
                   box->text().remove(QChar(0x200B)),
                   box->icon(),
                   {},
                   {},
                   box->detailedText(),
                   {},
                   {}};
            // Escape's button is the default and a match on `button` replaces it. When several
            // buttons match, the last one in the list wins, so a test gives enough of the text to
            // tell them apart, such as "Save Anyway".
            QAbstractButton* chosen = box->escapeButton();
            for (QAbstractButton* b : box->buttons()) {
                s.buttons << b->text();
                if (!button.isEmpty() && b->text().contains(button)) chosen = b;
            }
            // Recorded before the click, because the click closes the box and lets the code that
            // opened it go on.
            seen << s;
            // A box with neither a match nor an escape button is closed by its first button; left
            // open, it would hold the test in its event loop.
            if (!chosen && !box->buttons().isEmpty()) chosen = box->buttons().first();
            chosen->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // Taken before a filter or a file is chosen below, so the folder and the filter
            // recorded are the ones the user finds when the dialog opens, not the ones the test
            // then sets.
            Seen s{QStringLiteral("file"),
                   dialog->windowTitle(),
                   {},
                   {},
                   {},
                   dialog->nameFilters(),
                   {},
                   dialog->directory().absolutePath(),
                   dialog->selectedNameFilter()};
            seen << s;
            if (!chooseFilter.isEmpty()) dialog->selectNameFilter(chooseFilter);
            if (pick.isEmpty()) {
                dialog->reject();
            } else {
                // The dialog's own list fills in the background; type the name as a user would.
                dialog->setDirectory(QFileInfo(pick).absolutePath());
                // fileNameEdit is the object name inside Qt's own file dialog. The lookup relies
                // on that dialog being the one shown: a desktop's native dialog has no such child.
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(QFileInfo(pick).fileName());
                // QFileDialog makes done() protected while QDialog has it public; the cast makes
                // the call allowed, and as the method is virtual QFileDialog's version still runs.
                // Going through done() passes over the checks that a press on the Open button
                // would make.
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            }
        }
    }
    QTimer timer_;
    // True only while whileOpen runs, see answer().
    bool answering_ = false;
};

// Searches the whole tree below the window, not just its direct children. The result is null both
// when the name is missing and when the object has another type, so a test can also use it to show
// that something does not exist yet.
template <typename T>
T* Child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

// The dark pixels of an image: text and the list's arrow, not its frame or face.
QList<QPoint> DarkPixels(const QImage& image) {
    // Points come row by row from the top, in the image's own coordinates. A pixel counts when its
    // grey is below 128: black text at 0 does, a white face at 255 does not, and an antialiased
    // edge counts when it is nearer to black.
    QList<QPoint> dark;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) dark << QPoint(x, y);
        }
    }
    return dark;
}

// Native files that note the application's pointer each time a file is opened.
class PointerAtOpen final : public testing::ForwardingFiles {
public:
    // One entry per opened file, in order and kept over several loads, so a test compares the
    // whole history.
    QList<int> shapes;  // -1 for the default pointer

protected:
    // Hands the file back as it came; the hook is used only for its moment. The pointer is read
    // here, while the load is under way, because by the time openFile() returns it has been put
    // back and could no longer be observed.
    std::unique_ptr<duskvale::OpenFile> wrap(std::unique_ptr<duskvale::OpenFile> file,
                                             bool) override {
        const QCursor* cursor = QApplication::overrideCursor();
        // overrideCursor() gives null when no override is set, which is noted as -1, a number that
        // no pointer shape has.
        shapes << (cursor ? int(cursor->shape()) : -1);
        return file;
    }
};

// A style that counts the icons asked of it, by kind.
class CountingStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Keyed by the StandardPixmap as an int. It is mutable because standardIcon() is const and
    // must still count.
    mutable QHash<int, int> asked;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // Counts the request, then lets the wrapped style answer it, so the widgets look as they
        // would without the counter. A test reads the count to tell when an icon was really
        // fetched, not just handed out.
        ++asked[int(which)];
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

// The system's files, but for the pause before a file that changed while it was read is read
// again: a few milliseconds.
class QuickFiles final : public testing::ForwardingFiles {
public:
    // A cap, not a fixed time: a pause of 200 ms becomes 5, one of 3 stays 3. Keeping a short
    // pause still lets a writer finish between two readings.
    void pause(int ms) override { ForwardingFiles::pause(std::min(ms, 5)); }
};

// The window follows its file quickly: a change is looked at after 40 ms, and a file that stays
// unusable is told after 8 looks. The waits below are counted in these.
constexpr duskvale::FollowTiming kFollow{40, 8};
// One look at a changed file: 40 ms. Tests that expect nothing to happen wait two or three of
// these, which is time for a look but well short of the eight after which the user is told.
constexpr int kSettleMs = kFollow.settleMs;
// The time until a file that stays unusable is told: 40 ms times 8 looks, 320 ms. Tests wait up to
// three times this, 960 ms, so that a slow machine does not fail them.
constexpr int kAllTriesMs = kFollow.settleMs * kFollow.tries;

// A text of the window in English, the editor's own language, and in German.
struct Spoken {
    const char* english;
    const char* german;
    // The texts are UTF-8 in the source, as the German ones hold umlauts; reading them as Latin-1
    // would break each umlaut into two characters.
    QString in(bool inGerman) const { return QString::fromUtf8(inGerman ? german : english); }
};

constexpr Spoken kTitleText{"Duskvale Save State Editor v1.0", "Duskvale-Spielstand-Editor v1.0"};
// The captions in the order of their index.
constexpr Spoken kCaptionTexts[] = {
    {"Lives:", "Leben:"},     {"Weapon:", "Waffe:"},
    {"Can throw:", "Würfe:"}, {"Whip Type:", "Peitsche:"},
    {"Health:", "Kraft:"},    {"Enemy Health:", "Gegnerkraft:"},
    {"Hearts:", "Herzen:"},   {"Current Stage:", "Aktuelles Level:"}};
// The menu bar's three titles, then the File menu's items but its separator.
constexpr Spoken kMenuTexts[] = {
    {"&File", "&Datei"},          {"&Backups", "&Sicherungen"},
    {"&Running Game", "&Laufendes Spiel"}, {"&About", "Ü&ber"},
    {"&Load", "&Laden"},          {"&Save", "&Speichern"},
    {"&Exit", "&Beenden"},        {"In &RetroArch", "In &RetroArch"},
    {"Through a &usb2snes Server (FXPak Pro, QUsb2Snes, SNI)",
     "Mit einem &usb2snes-Server (FXPak Pro, QUsb2Snes, SNI)"},
    {"Through &Emulator Network Access", "Mit &Emulator Network Access"}};
// The position in this table is the entry's index in the list and also the number before its dash.
// speaks() relies on this when it builds the German range from the first and the last row.
constexpr Spoken kWeaponTexts[] = {{"0-Nothing", "0-Nichts"}, {"1-Knife", "1-Messer"},
                                   {"2-Axe", "2-Axt"},        {"3-Holy Water", "3-Weihw."},
                                   {"4-Cross", "4-Kreuz"},    {"5-Clock", "5-Stoppuhr"}};
// The patterns of the Load dialog's file types, the same in every language.
const QStringList kFilterPatterns = {
    QStringLiteral("(*.zs*)"),
    QStringLiteral("(*.00[0-9] *.s9x)"),
    QStringLiteral("(*.state *.state[0-9] *.state.auto)"),
    QStringLiteral("(*.mc[0-9] *.mca)"),
    QStringLiteral("(*.bst)"),
    QStringLiteral("(*.mss)"),
    QStringLiteral("(*.bin)"),
    QStringLiteral("(*.zs* *.00[0-9] *.s9x *.state *.state[0-9] *.state.auto *.mc[0-9] *.mca "
                   "*.bst *.mss *.bin)"),
    QStringLiteral("(*)")};

// Whether the locale of this process asks for German, as the C library reads its variables
// (LC_ALL, then LC_MESSAGES, then LANG; LANGUAGE first, unless the locale is C).
bool SystemAsksForGerman() {
    // Works out the expected language on its own, from the environment, so that
    // speaksTheSystemsLanguage() does not compare the editor's choice with itself. An empty
    // variable counts as unset: LC_ALL="" with LANG=de_DE.UTF-8 gives German.
    QByteArray locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qgetenv(name);
        if (!locale.isEmpty()) break;
    }
    // A C or POSIX locale turns translation off whatever LANGUAGE says: LANG=C.UTF-8 with
    // LANGUAGE=de is English. This must come before LANGUAGE is read.
    if (locale.isEmpty() || locale == "C" || locale.startsWith("C.") || locale == "POSIX")
        return false;
    // LANGUAGE is a list in order of preference and only its beginning is looked at: with
    // LANG=en_US.UTF-8, "de:en" gives German and "en:de" gives English.
    const QByteArray languages = qgetenv("LANGUAGE");
    return (languages.isEmpty() ? locale : languages).startsWith("de");
}

// A document that notes every resource its markup asks for, and loads none.
class NoResources final : public QTextDocument {
public:
    QList<QUrl> asked;

protected:
    QVariant loadResource(int, const QUrl& name) override {
        asked << name;
        return {};
    }
};

// What a label or tooltip of this text shows, as Qt decides between plain and rich text, and the
// resources its markup would load.
QString Shown(const QString& text, Qt::TextFormat format, QList<QUrl>& resources) {
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    NoResources document;
    document.setHtml(text);
    document.size();  // laid out, as shown
    resources << document.asked;
    return document.toPlainText();
}

// A menu entry's text as the menu shows it: "&&" is an ampersand, a single one marks a key.
QString ShownEntry(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    return text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

// The test process's resident memory.
qint64 Resident() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

}  // namespace

class TestEditor : public QObject {
    Q_OBJECT

private:
    // Holds the settings files of the whole run and is removed with the test object; dir_ is the
    // folder that changes from test to test.
    QTemporaryDir config_;
    // The folder of the present test. Making a new one deletes the old one with its files, so
    // paths from writeState() are good for one test only.
    std::unique_ptr<QTemporaryDir> dir_;
    // The window made by restart() works on this object and does not own it. It is declared before
    // window_ and so destroyed after it; swapping the two would leave the window with a dead
    // reference at the end.
    QuickFiles files_;
    // Made by init() and replaced by tests that need a start of their own. A window made without
    // arguments uses the editor's default files and timing, not the quick ones above.
    std::unique_ptr<frmEditor> window_;

    QString writeState(const QString& name, const QByteArray& state) {
        const QString file = dir_->filePath(name);
        // QVERIFY returns from the enclosing function without a value, which does not compile in a
        // function that returns a string. The lambda takes that return; a failed write marks the
        // test as failed, and the path is returned all the same.
        [&] { QVERIFY(WriteFile(file, state)); }();
        return file;
    }
    QLineEdit* edit(const char* name) { return Child<QLineEdit>(window_.get(), name); }
    QComboBox* combo(const char* name) { return Child<QComboBox>(window_.get(), name); }
    QProgressBar* bar() { return Child<QProgressBar>(window_.get(), "pbHealth"); }

    QAction* action(const char* name) {
        return window_->findChild<QAction*>(QString::fromLatin1(name));
    }
    // The window made anew, as it starts.
    void restart() {
        // The new window is built before the assignment deletes the old one, so for a moment there
        // are two. Tests that must not have that call window_.reset() first.
        window_ = std::make_unique<frmEditor>(files_, nullptr, kFollow);
        window_->show();
        // Key presses and focus checks need an active window, so every test starts after this
        // wait. A failure returns from restart() alone, but Qt Test has then already marked the
        // test as failed.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void speaks(bool german);

private Q_SLOTS:
    void initTestCase() {
        // The user's settings of this run, kept apart from the account's own.
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
#ifdef Q_OS_WIN
        // Windows keeps them in the registry, one for the account: each run has a name of its
        // own there, removed at its end.
        QCoreApplication::setApplicationName(
            QStringLiteral("test_editor-%1").arg(QCoreApplication::applicationPid()));
#endif
    }
    void cleanupTestCase() {
#ifdef Q_OS_WIN
        QSettings(QCoreApplication::applicationName(), QCoreApplication::applicationName()).clear();
        QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
            .remove(QCoreApplication::applicationName());
#endif
    }
    void init() {
        QSettings(QCoreApplication::applicationName(), QCoreApplication::applicationName()).clear();
        dir_ = std::make_unique<QTemporaryDir>();
        restart();
    }
    void cleanup() {
        window_.reset();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
#ifdef Q_OS_LINUX
        // Nothing sent to a stand-in RetroArch in another form than the editor's commands.
        const QList<QByteArray> misuses = FakeRetroArch::TakeMisuses();
        QVERIFY2(misuses.isEmpty(), misuses.join('\n').constData());
#endif
    }

    void windowFrame();
    void controlsStandWhereTheyShould();
    void busyPointerWhileLoadingIntoShownWindow();
    void loadDialogFilters_data();
    void loadDialogFilters();
    void startsEmptyWithFocusInLives();
    void menu();
    void tabRing();
    void closedListsShowWholeEntries_data();
    void closedListsShowWholeEntries();
    void fieldsTellTheirRanges_data();
    void fieldsTellTheirRanges();
    void typingHoldsLimits_data();
    void typingHoldsLimits();
    void healthBarDrawsItsValue();
    void anyTypedTextIsTaken_data();
    void anyTypedTextIsTaken();
    void shortcutsWorkFromAnyField();
    void restoreFromWindow();
    void backupsMenuInGermanAndLocalTime();
    void junkIsRefusedAtSave_data();
    void junkIsRefusedAtSave();
    void everyBadFieldIsNamedOnce();
    void heldValueCanBeUndone_data();
    void heldValueCanBeUndone();
    void wheelTurnsOnlyAFocusedList();
    void titleNamesFileAndEdits();
    void dialogStartsWhereTheLastStateWas();
    void dialogStartsInTheEmulatorsFolder();
    void dialogFolderAndFilterKeptBetweenRuns();
    void darkPaletteKeepsFieldFrames();
    void longFileNameFitsMessageBox();
    void copiedTextHasNoBreaks();
    void namesShowAsText_data();
    void namesShowAsText();
    void loadThroughDialog();
    void cancelledDialogChangesNothing();
    void refusedLoadKeepsWindowAndCurrentFile();
    void saveWritesCurrentFileWithoutDialog();
    void aboutBox();
    void exitCloses();
    void commandLineStart_data();
    void commandLineStart();
    void commandLineOfTheRunningGame_data();
    void commandLineOfTheRunningGame();
#ifdef Q_OS_LINUX
    void runningGame();
    void runningGameLeftForAFile();
    void runningGameAsksBeforeDroppingEdits();
    void typingWhileTheGameIsSilent();
    void keysTypedWhileSavingStay();
#endif
    void dropLoadsOneLocalFile();
    void dropIsNeverAMove_data();
    void dropIsNeverAMove();
    void icons();
    void speaksTheLocalesLanguage_data();
    void speaksTheLocalesLanguage();
    void speaksTheSystemsLanguage();
    void styleReadsExtensionIconsWhenUsed();
    void reloadsWhenFileChangesOnDisk();
    void keepsEditsWhenFileChangesOnDisk();
    void noReloadWhileSaveAsks();
    void noReloadWhileLoadTells();
    void followsFileBackAfterLongAbsence();
    void followsReplaceWhileOldFileIsHeld();
};

void TestEditor::windowFrame() {
    QCOMPARE(window_->objectName(), QStringLiteral("frmEditor"));
    QCOMPARE(window_->windowTitle(), QStringLiteral("Duskvale Save State Editor v1.0"));
    // The size of the area below the menu bar. The whole window is higher by the menu bar, whose
    // height depends on the style, so only the client area has fixed numbers.
    QCOMPARE(window_->centralWidget()->geometry().size(), QSize(315, 137));
    QCOMPARE(window_->centralWidget()->geometry().top(),
             window_->menuBar()->geometry().bottom() + 1);
    // Equal limits make the window impossible to resize; the flags below then leave out the
    // Maximize button but keep the others.
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    // Centred as far as the frame, which the platform adds around the window, lets it be known.
    const QPoint centre = window_->screen()->availableGeometry().center();
    const QRect frame = window_->frameGeometry(), inner = window_->geometry();
    const QPoint off = frame.center() - centre;
    // Half of what the frame adds is allowed, plus one pixel for rounding. A frame that makes the
    // window 4 pixels wider lets the centre be off by 4 / 2 + 1 = 3; with no frame, 1 pixel is
    // left.
    QVERIFY2(std::abs(off.x()) <= (frame.width() - inner.width()) / 2 + 1 &&
                 std::abs(off.y()) <= (frame.height() - inner.height()) / 2 + 1,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(off.x()).arg(off.y())));

    const QImage shot = window_->centralWidget()->grab().toImage();
    // The point (2, 2) lies clear of every control, the nearest caption starting at (8, 16), so it
    // shows the backdrop itself.
    QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::black));

    // One font for the whole window, its menu bar and File menu included, each noting it as
    // set, so that a painter given it elsewhere draws in it; the application keeps its own.
    const QFont font = window_->font();
    QCOMPARE(font.pointSizeF(), 8.25);
    QVERIFY(QApplication::font() != font);
    // The menu bar and the File menu are not below the central widget, so they are listed by hand;
    // the loop adds the controls.
    std::vector<QWidget*> widgets = {window_->menuBar(),
                                     window_->findChild<QMenu*>(QStringLiteral("mnuFile"))};
    for (QWidget* child : window_->centralWidget()->findChildren<QWidget*>()) {
        // Pop-ups that belong to a control, such as a list's drop-down, are windows of their own
        // and are passed over.
        if (!child->isWindow()) widgets.push_back(child);
    }
    for (QWidget* widget : widgets) {
        QVERIFY(widget);
        QCOMPARE(widget->font(), font);
        // resolve() fills in from the application's font whatever the widget's font has not set
        // itself. If the result is still the same font, every property was set explicitly; one
        // left out would come back as the application's and make the two differ.
        QCOMPARE(QFont(widget->font().resolve(QApplication::font())), font);
    }
}

void TestEditor::controlsStandWhereTheyShould() {
    // Geometry is relative to the central widget. The accessible names are the captions without
    // their colon, but for the bar, which has no caption and gets a name of its own.
    const struct {
        const char* name;
        QRect place;
        const char* accessible;
    } fields[] = {
        {"txtLives", {48, 16, 25, 17}, "Lives"},
        {"cboWeapon", {232, 16, 73, 22}, "Weapon"},
        {"cboThrow", {248, 48, 57, 22}, "Can throw"},
        {"cboWhip", {248, 80, 57, 22}, "Whip Type"},
        {"cboEnemy", {88, 80, 73, 22}, "Enemy Health"},
        {"txtHealth", {144, 48, 25, 17}, "Health"},
        {"txtHearts", {136, 16, 25, 17}, "Hearts"},
        {"txtStage", {88, 112, 33, 17}, "Current Stage"},
        {"pbHealth", {48, 48, 89, 17}, "Health bar"},
    };
    // Collects the rectangles of the nine fields first and then of the eight captions, for the
    // overlap check below.
    QList<QRect> taken;
    for (const auto& f : fields) {
        auto* w = Child<QWidget>(window_.get(), f.name);
        QVERIFY2(w, f.name);
        QCOMPARE(w->geometry(), f.place);
        QCOMPARE(w->accessibleName(), QString::fromLatin1(f.accessible));
        taken << w->geometry();
    }

    const struct {
        const char* caption;
        QPoint at;
    } captions[] = {{"Lives:", {8, 16}},       {"Weapon:", {184, 16}},
                    {"Can throw:", {184, 48}}, {"Whip Type:", {184, 80}},
                    {"Health:", {8, 48}},      {"Enemy Health:", {8, 80}},
                    {"Hearts:", {88, 16}},     {"Current Stage:", {8, 112}}};
    // All captions carry the same object name and are told apart by their "index" property.
    // findChildren() promises no useful order here, so the table is looked up by that index and
    // not by the position in the list.
    QList<QLabel*> labels = window_->findChildren<QLabel*>(QStringLiteral("Label1"));
    QCOMPARE(labels.size(), 8);
    for (QLabel* label : labels) {
        const int index = label->property("index").toInt();
        QCOMPARE(label->text(), QString::fromLatin1(captions[index].caption));
        QCOMPARE(label->pos(), captions[index].at);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        // A caption is just as big as its text, which lets the overlap check below speak about the
        // words and not about spare room beside them.
        QCOMPARE(label->size(), label->sizeHint());
        // The three families have the same letter widths, so the positions in this test hold with
        // any of them. Another family would make captions wider or narrower.
        QVERIFY(QStringList({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                             QStringLiteral("Arimo")})
                    .contains(label->font().family()));
        QCOMPARE(label->font().pointSizeF(), 8.25);
        taken << label->geometry();
    }
    // Compares each pair once: 17 rectangles make 17 * 16 / 2 = 136 pairs. The number in a failure
    // is the second rectangle's place in `taken`: 0 to 8 are fields, 9 and up captions.
    for (int i = 0; i < taken.size(); ++i) {
        QVERIFY(window_->centralWidget()->rect().contains(taken[i]));
        for (int j = i + 1; j < taken.size(); ++j)
            QVERIFY2(!taken[i].intersects(taken[j]), qPrintable(QString::number(j)));
    }

    const QStringList weapons = {QStringLiteral("0-Nothing"), QStringLiteral("1-Knife"),
                                 QStringLiteral("2-Axe"),     QStringLiteral("3-Holy Water"),
                                 QStringLiteral("4-Cross"),   QStringLiteral("5-Clock")};
    QStringList entries;
    for (int i = 0; i < combo("cboWeapon")->count(); ++i)
        entries << combo("cboWeapon")->itemText(i);
    QCOMPARE(entries, weapons);
    QCOMPARE(combo("cboThrow")->itemText(2), QStringLiteral("2-Three"));
    QCOMPARE(combo("cboWhip")->itemText(1), QStringLiteral("1-Chain S"));
    QCOMPARE(combo("cboEnemy")->count(), 5);
    QCOMPARE(combo("cboEnemy")->itemText(3), QStringLiteral("3-12 bars left"));
    for (const char* name : {"cboWeapon", "cboThrow", "cboWhip", "cboEnemy"})
        QVERIFY(!combo(name)->isEditable());

    // Hearts alone is cut at three characters. The other fields must have no practical limit:
    // QLineEdit's own default is 32767, which would silently cut the text of 100 000 characters
    // that another test sets.
    QCOMPARE(edit("txtHearts")->maxLength(), 3);
    for (const char* name : {"txtLives", "txtHealth", "txtStage"})
        QCOMPARE(edit(name)->maxLength(), std::numeric_limits<int>::max());
    // One step of the bar is one point of health, so the bar can be compared with the number in
    // the field directly.
    QCOMPARE(bar()->maximum(), 16);
    QCOMPARE(bar()->minimum(), 0);
    QVERIFY(!bar()->isTextVisible());

    // The file dialog is made by the first fileDialog() call, not with the window, and is then a
    // child of the window under this name. A call before this line would make the check fail.
    QVERIFY(!Child<QFileDialog>(window_.get(), "OSdlg"));
    QFileDialog* dialog = window_->fileDialog();
    QCOMPARE(Child<QFileDialog>(window_.get(), "OSdlg"), dialog);
    QCOMPARE(dialog->nameFilters().value(0), QStringLiteral("Zsnes Savestates(*.zs*)"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
}

void TestEditor::busyPointerWhileLoadingIntoShownWindow() {
    const QString file = writeState(QStringLiteral("busy.zst"), MakeState());
    // Declared before the window that uses it, so that it outlives that window. The test makes its
    // own window because the shared one works on files_, which notes no pointers.
    PointerAtOpen files;
    // A file named at start is loaded before the window is on the screen: no pointer is over
    // it, and none is changed.
    frmEditor hidden(files);
    QVERIFY(hidden.openFile(file));
    QCOMPARE(files.shapes, QList<int>{-1});
    // Into the shown window: the busy pointer while the file is read, the default one after.
    hidden.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hidden));
    QVERIFY(hidden.openFile(file));
    // The list goes on from the first load: its -1 stays in front, and the second load adds the
    // busy pointer.
    QCOMPARE(files.shapes, (QList<int>{-1, int(Qt::WaitCursor)}));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The number is the filter's position in the dialog's list. The rows give real file endings with
// the one filter that should show them; the endings of the last two rows belong to no emulator.
void TestEditor::loadDialogFilters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");  // the emulator's own filter, or -1 for none
    QTest::newRow("ZSNES slot 0") << QStringLiteral("Duskvale.zst") << 0;
    QTest::newRow("ZSNES slot 9") << QStringLiteral("Duskvale.zs9") << 0;
    QTest::newRow("Snes9x") << QStringLiteral("Duskvale.000") << 1;
    QTest::newRow("Snes9x slot 9") << QStringLiteral("Duskvale.009") << 1;
    QTest::newRow("Snes9x 2010 core") << QStringLiteral("Duskvale.s9x") << 1;
    QTest::newRow("RetroArch") << QStringLiteral("Duskvale.state") << 2;
    QTest::newRow("RetroArch slot 4") << QStringLiteral("Duskvale.state4") << 2;
    QTest::newRow("RetroArch auto") << QStringLiteral("Duskvale.state.auto") << 2;
    QTest::newRow("Mednafen") << QStringLiteral("Duskvale.82e3d38d.mc0") << 3;
    QTest::newRow("Mednafen auto") << QStringLiteral("Duskvale.82e3d38d.mca") << 3;
    QTest::newRow("bsnes core") << QStringLiteral("Duskvale.bst") << 4;
    QTest::newRow("Mesen-S core") << QStringLiteral("Duskvale.mss") << 5;
    QTest::newRow("Snes9x 2005 core") << QStringLiteral("Duskvale.bin") << 6;
    QTest::newRow("a ROM") << QStringLiteral("Duskvale.sfc") << -1;
    QTest::newRow("a split archive's part 10") << QStringLiteral("backup.010") << -1;
}

void TestEditor::loadDialogFilters() {
    QFETCH(QString, name);
    QFETCH(int, filter);
    const QStringList filters = window_->fileDialog()->nameFilters();
    QCOMPARE(filters.size(), 9);
    // Takes the patterns out of a filter's text and tries the name against each. "Zsnes
    // Savestates(*.zs*)" gives the one pattern *.zs*, which Duskvale.zs9 matches.
    const auto matches = [&](int index) {
        const QString text = filters[index];
        // The last bracket is the one that opens the patterns, so a bracket in the description
        // would do no harm; chopped(1) then takes off the closing one.
        const qsizetype open = text.lastIndexOf(u'(');
        for (const QString& pattern :
             text.mid(open + 1).chopped(1).split(u' ', Qt::SkipEmptyParts)) {
            // The expression made from a wildcard is anchored at both ends, so *.state does not
            // match Duskvale.state4; that name needs the pattern *.state[0-9].
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                    .match(name)
                    .hasMatch())
                return true;
        }
        return false;
    };
    // Exactly one emulator's filter may match, so the patterns may not overlap either. With filter
    // -1, all seven must say no.
    for (int index = 0; index < 7; ++index) QCOMPARE(matches(index), index == filter);
    QCOMPARE(matches(7), filter >= 0);  // all the save states it opens
    QVERIFY(matches(8));                // every file, for a state under another name
}

void TestEditor::startsEmptyWithFocusInLives() {
    for (const char* name : {"txtLives", "txtHearts", "txtHealth", "txtStage"})
        QVERIFY(edit(name)->text().isEmpty());
    // An index of -1 is a list with nothing chosen, which differs from entry 0: that one stands
    // for a real value of the game.
    for (const char* name : {"cboWeapon", "cboThrow", "cboWhip", "cboEnemy"})
        QCOMPARE(combo(name)->currentIndex(), -1);
    QCOMPARE(bar()->value(), 0);
    QCOMPARE(QApplication::focusWidget(), edit("txtLives"));
    QVERIFY(window_->currentFile().isEmpty());
}

void TestEditor::menu() {
    QMenuBar* menuBar = window_->menuBar();
    const QList<QAction*> top = menuBar->actions();
    QCOMPARE(top.size(), 4);
    QCOMPARE(top[0]->text(), QStringLiteral("&File"));
    QVERIFY(top[0]->menu());
    QCOMPARE(top[1]->text(), QStringLiteral("&Backups"));
    QCOMPARE(top[1]->menu(), Child<QMenu>(window_.get(), "mnuBackups"));
    // Then the running game's menu; About last, with no menu of its own.
    QCOMPARE(top[2]->text(), QStringLiteral("&Running Game"));
    // One entry for each way to the game.
    QStringList ways;
    for (const QAction* way : top[2]->menu()->actions()) ways << way->objectName();
    QCOMPARE(ways, (QStringList{QStringLiteral("mnuGameOpen"), QStringLiteral("mnuGameUsb2Snes"),
                                QStringLiteral("mnuGameNwa")}));
    QCOMPARE(top[3]->text(), QStringLiteral("&About"));
    QCOMPARE(top[3]->objectName(), QStringLiteral("mnuFileAbout"));
    QVERIFY(!top[3]->menu());

    auto* file = Child<QMenu>(window_.get(), "mnuFile");
    QCOMPARE(file, top[0]->menu());
    const QList<QAction*> items = file->actions();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0]->objectName(), QStringLiteral("mnuFileLoad"));
    QCOMPARE(items[0]->text(), QStringLiteral("&Load"));
    QCOMPARE(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(items[1]->objectName(), QStringLiteral("mnuFileSave"));
    QCOMPARE(items[1]->text(), QStringLiteral("&Save"));
    QCOMPARE(items[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QVERIFY(items[2]->isSeparator());
    QCOMPARE(items[2]->objectName(), QStringLiteral("mnuFileSep"));
    QCOMPARE(items[3]->objectName(), QStringLiteral("mnuFileExit"));
    QCOMPARE(items[3]->text(), QStringLiteral("&Exit"));
    QVERIFY(items[3]->shortcut().isEmpty());
}

// Focus starts in Lives, so the first Tab lands on Weapon and the eighth comes back to Lives,
// which closes the ring. The order is the one set by the window and not the one the eye follows
// from left to right.
void TestEditor::tabRing() {
    const QStringList ring = {QStringLiteral("cboWeapon"), QStringLiteral("cboThrow"),
                              QStringLiteral("cboWhip"),   QStringLiteral("cboEnemy"),
                              QStringLiteral("txtHealth"), QStringLiteral("txtHearts"),
                              QStringLiteral("txtStage"),  QStringLiteral("txtLives")};
    QStringList visited;
    for (int i = 0; i < ring.size(); ++i) {
        // The key goes to whichever widget has the focus at that moment, so one wrong stop shows
        // in all the stops after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, ring);
}

void TestEditor::closedListsShowWholeEntries_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << QStringLiteral("en_US");
    QTest::newRow("German") << QStringLiteral("de_DE");
}

void TestEditor::closedListsShowWholeEntries() {
    QFETCH(QString, locale);
    // Must stand before restart(), since the window takes its texts when it is made, and must live
    // through the test. The window that init() made still speaks the language of the process.
    const duskvale::Translations translations{QLocale(locale)};
    restart();
    const QString family = combo("cboWeapon")->fontInfo().family();
    // fontInfo() names the font really used, where font() would name the one asked for. With a
    // substitute of other widths the entries may truly not fit, so the row is skipped and not
    // failed.
    if (!QStringList(
             {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")})
             .contains(family))
        QSKIP("the entries are measured for Arial's widths");
    for (const char* name : {"cboWeapon", "cboThrow", "cboWhip", "cboEnemy"}) {
        QComboBox* list = combo(name);
        for (int index = 0; index < list->count(); ++index) {
            const QString entry = list->itemText(index);
            list->setCurrentIndex(index);

            // The entry drawn alone in the list's font, black on white...
            QImage alone(list->fontMetrics().horizontalAdvance(entry) + 8, list->height(),
                         QImage::Format_RGB32);
            alone.fill(Qt::white);
            QPainter painter(&alone);
            painter.setFont(list->font());
            painter.setPen(Qt::black);
            painter.drawText(alone.rect(), Qt::AlignLeft | Qt::AlignVCenter, entry);
            painter.end();
            const QList<QPoint> glyphs = DarkPixels(alone);
            QVERIFY(!glyphs.isEmpty());

            // ... must be found whole in the closed list, with the arrow to its right.
            const QImage shot = list->grab().toImage();
            const QList<QPoint> drawn = DarkPixels(shot);
            // Slides the lone text over the picture of the list and keeps the offset at which the
            // most dark pixels coincide. The offset is searched because the style decides where
            // the text stands: any column, and up to 4 pixels above or below the middle.
            qsizetype best = 0;
            QPoint at;
            for (int dy = -4; dy <= 4; ++dy) {
                for (int dx = 0; dx < list->width(); ++dx) {
                    qsizetype found = 0;
                    // Each glyph pixel found adds 1. Pixels of the list that belong to no glyph,
                    // like the arrow's, are not counted against the match.
                    for (const QPoint& p : glyphs) found += drawn.contains(p + QPoint(dx, dy));
                    if (found > best) best = found, at = QPoint(dx, dy);
                }
            }
            // A few edge pixels may be drawn lighter at another position, so 95 in 100 are enough:
            // of 200 glyph pixels, 190 must be found. A cut last letter loses more than that.
            QVERIFY2(best >= glyphs.size() * 95 / 100,
                     qPrintable(QStringLiteral("%1: %2 of %3 pixels of \u201C%4\u201D shown")
                                    .arg(QString::fromLatin1(name))
                                    .arg(best)
                                    .arg(glyphs.size())
                                    .arg(entry)));
            // The right edge of the text in the list's coordinates: each glyph pixel moved by the
            // best offset. A dark pixel more than one column beyond it must be the arrow, so text
            // that ran under the arrow would fail.
            int textRight = 0;
            for (const QPoint& p : glyphs) textRight = std::max(textRight, p.x() + at.x());
            QVERIFY2(std::any_of(drawn.begin(), drawn.end(),
                                 [&](const QPoint& p) { return p.x() > textRight + 1; }),
                     qPrintable(entry));
            // The tooltip follows the choice, and is emptied with it below, so it cannot show an
            // entry that is no longer chosen.
            QCOMPARE(list->toolTip(), entry);
        }
        list->setCurrentIndex(-1);
        QVERIFY(list->toolTip().isEmpty());
    }
}

// The values are what MakeState() holds when it is given no changes. Other tests count on the same
// ones, such as stage 14, hearts 27 and whip 2.
void TestEditor::fieldsTellTheirRanges_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("value");  // as loaded from the state below
    QTest::newRow("Lives") << QStringLiteral("txtLives") << QStringLiteral("Lives")
                           << QStringLiteral("A number from 1 to 50") << QStringLiteral("3");
    QTest::newRow("Hearts") << QStringLiteral("txtHearts") << QStringLiteral("Hearts")
                            << QStringLiteral("A number from 0 to 255") << QStringLiteral("27");
    QTest::newRow("Health") << QStringLiteral("txtHealth") << QStringLiteral("Health")
                            << QStringLiteral("A number from 0 to 16") << QStringLiteral("11");
    QTest::newRow("Current Stage")
        << QStringLiteral("txtStage") << QStringLiteral("Current Stage")
        << QStringLiteral("A number from 0 to 67") << QStringLiteral("14");
    QTest::newRow("Weapon") << QStringLiteral("cboWeapon") << QStringLiteral("Weapon")
                            << QStringLiteral("0-Nothing to 5-Clock")
                            << QStringLiteral("3-Holy Water");
    QTest::newRow("Can throw") << QStringLiteral("cboThrow") << QStringLiteral("Can throw")
                               << QStringLiteral("0-One to 2-Three") << QStringLiteral("1-Two");
    QTest::newRow("Whip Type") << QStringLiteral("cboWhip") << QStringLiteral("Whip Type")
                               << QStringLiteral("0-Normal to 2-Chain L")
                               << QStringLiteral("2-Chain L");
    QTest::newRow("Enemy Health") << QStringLiteral("cboEnemy") << QStringLiteral("Enemy Health")
                                  << QStringLiteral("0-1 bar left to 4-Full")
                                  << QStringLiteral("4-Full");
}

// Each field tells its range: a text field as its tooltip, every field to a screen reader as
// its description, beside its caption as its name and its value.
void TestEditor::fieldsTellTheirRanges() {
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QString, range);
    QFETCH(QString, value);
    auto* field = window_->findChild<QWidget*>(control);
    QVERIFY(field);
    // Text fields and lists are read through the same interface but differ in role, tooltip and
    // children, so one test covers both and branches on this.
    const bool text = qobject_cast<QLineEdit*>(field) != nullptr;
    QVERIFY(window_->openFile(writeState(QStringLiteral("ranges.zst"), MakeState())));

    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(field);
    QVERIFY(read);
    QCOMPARE(read->role(), text ? QAccessible::EditableText : QAccessible::ComboBox);
    QCOMPARE(read->text(QAccessible::Name), caption);
    QCOMPARE(read->text(QAccessible::Description), range);
    QVERIFY(read->textInterface());
    // The whole text is asked for by its length, the way a screen reader reads the field; a list
    // must offer its chosen entry in this way too, not only as its value.
    QCOMPARE(read->textInterface()->text(0, read->textInterface()->characterCount()), value);
    if (text) {
        // The tooltip shows over the field, not the backdrop's.
        QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), field->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(field, &help);
        QTRY_COMPARE(QToolTip::text(), range);
        // The tooltip belongs to the application. Left open, it could still be there in the next
        // row and pass its check by chance.
        QToolTip::hideText();
    } else {
        auto* list = static_cast<QComboBox*>(field);
        QCOMPARE(read->text(QAccessible::Value), value);
        QCOMPARE(read->childCount(), 1);
        // A list has one child, the view that drops down, and the view names the field as its
        // parent. Both directions are checked, as a screen reader walks the tree down and up.
        QCOMPARE(read->child(0)->object(), static_cast<QObject*>(list->view()));
        QCOMPARE(read->child(0)->parent()->object(), static_cast<QObject*>(field));
        // The name stays the caption whatever is chosen, and nothing chosen reads as no text.
        list->setCurrentIndex(0);
        QCOMPARE(read->text(QAccessible::Name), caption);
        QCOMPARE(read->textInterface()->text(0, -1), list->itemText(0));
        list->setCurrentIndex(-1);
        QCOMPARE(read->textInterface()->characterCount(), 0);
    }
}

void TestEditor::typingHoldsLimits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");       // typed one at a time into the empty field
    QTest::addColumn<QStringList>("shown");  // the field's text after each key
    QTest::addColumn<QList<int>>("filled");  // and, for Health, the bar's value
    // Turns the literals into the list of texts expected after each key, so a row reads like the
    // typing itself.
    const auto texts = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* text : list) out << QString::fromLatin1(text);
        return out;
    };
    // The first key gives 2, which fits. The second makes 20, above the limit of 16, and the field
    // changes to 16 at once, with the bar following.
    QTest::newRow("Health 20") << "txtHealth"
                               << "20" << texts({"2", "16"}) << QList<int>{2, 16};
    // A fraction stays in the field as typed, but the bar shows whole points and rounds 15.5 up to
    // 16. saveWritesCurrentFileWithoutDialog() shows that the save rounds alike.
    QTest::newRow("Health 15.5") << "txtHealth"
                                 << "15.5" << texts({"1", "15", "15.", "15.5"})
                                 << QList<int>{1, 15, 15, 16};
    // A lone minus is not a number yet and is left alone, or nobody could go on typing after it;
    // the bar counts it as 0. Then -3 is below the range and becomes 0.
    QTest::newRow("Health -3") << "txtHealth"
                               << "-3" << texts({"-", "0"}) << QList<int>{0, 0};
    QTest::newRow("Health 8, then emptied") << "txtHealth"
                                            << "8\b" << texts({"8", ""}) << QList<int>{8, 0};
    QTest::newRow("Lives 300") << "txtLives"
                               << "300" << texts({"3", "30", "50"}) << QList<int>{};
    // Lives begins at 1, so even a single key can be corrected. heldValueCanBeUndone() shows how a
    // user gets the empty field back.
    QTest::newRow("Lives 0 is 1") << "txtLives"
                                  << "0" << texts({"1"}) << QList<int>{};
    QTest::newRow("Stage 300") << "txtStage"
                               << "300" << texts({"3", "30", "67"}) << QList<int>{};
    // Text that is no number is left as it is, also behind a number at the limit; the field
    // corrects numbers only, and junk waits for the check at Save.
    QTest::newRow("Stage 67-") << "txtStage"
                               << "67-" << texts({"6", "67", "67-"}) << QList<int>{};
    QTest::newRow("Stage -3") << "txtStage"
                              << "-3" << texts({"-", "0"}) << QList<int>{};
    // Hearts takes three characters: a fourth key is not taken.
    QTest::newRow("Hearts 1234") << "txtHearts"
                                 << "1234" << texts({"1", "12", "123", "123"}) << QList<int>{};
    // 255 is the highest that fits, and the fourth key is turned away by the length. The row below
    // reaches 999 within three characters and is held by the limit instead.
    QTest::newRow("Hearts 2554") << "txtHearts"
                                 << "2554" << texts({"2", "25", "255", "255"}) << QList<int>{};
    QTest::newRow("Hearts 999") << "txtHearts"
                                << "999" << texts({"9", "99", "255"}) << QList<int>{};
}

void TestEditor::typingHoldsLimits() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, filled);
    QLineEdit* typed = edit(qPrintable(field));
    typed->setFocus();
    QStringList texts;
    QList<int> bars;
    // The keys go in one by one because the limit works after each of them: 300 in Lives passes
    // through 3 and 30 before it becomes 50. The whole text at once would show only the end.
    for (const QChar key : keys) {
        QTest::keyClicks(typed, QString(key));
        texts << typed->text();
        // Rows for fields other than Health list no bar values; nothing is gathered for them, and
        // the comparison below is then between two empty lists.
        if (!filled.isEmpty()) bars << bar()->value();
    }
    QCOMPARE(texts, shown);
    QCOMPARE(bars, filled);
}

void TestEditor::anyTypedTextIsTaken_data() {
    QTest::addColumn<QString>("text");
    // What each field shows once the text is set: Current Stage (limit 67), Hearts (three
    // characters, limit 255), Health (limit 16) with its bar, and Lives (1 to 50).
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("hearts");
    QTest::addColumn<QString>("health");
    QTest::addColumn<int>("filled");
    QTest::addColumn<QString>("lives");
    // What Lives shows once the text is typed key by key, each key held to the limits in turn;
    // null where the text is not made of keys.
    QTest::addColumn<QString>("typed");
    // A null string, which differs from an empty one. The test skips the typing for null alone, so
    // a row with an empty string would still be typed.
    const QString none;
    const QString x(100000, u'x');
    // Hearts is cut to its three characters before the number is looked at, so it keeps 111, which
    // is within 255. The other fields see the whole number and go to their limits.
    QTest::newRow("100 000 digits")
        << QString(100000, u'1') << QStringLiteral("67") << QStringLiteral("111")
        << QStringLiteral("16") << 16 << QStringLiteral("50") << none;
    QTest::newRow("100 000 letters") << x << x << QStringLiteral("xxx") << x << 0 << x << none;
    const QString control = QStringLiteral("\x01\x1b\x7f");
    QTest::newRow("control characters")
        << control << control << control << control << 0 << control << none;
    const QString arabic39 = QStringLiteral("\u0663\u0669");
    // Digits of other scripts count as numbers. 39 fits Stage, Hearts and Lives, which keep the
    // text as it was written; Health goes over its 16 and shows the limit in plain digits.
    QTest::newRow("arabic-indic 39")
        << arabic39 << arabic39 << arabic39 << QStringLiteral("16") << 16 << arabic39 << none;
    // A number too large for a double still counts as too large and not as junk. Hearts sees only
    // 1e9 after the cut, which also ends at 255. Typed into Lives, 1e9 is already held to 50, and
    // the further 9 makes 509, held to 50 again.
    QTest::newRow("1e999") << QStringLiteral("1e999") << QStringLiteral("67")
                           << QStringLiteral("255") << QStringLiteral("16") << 16
                           << QStringLiteral("50") << QStringLiteral("50");
    // Typed, the 1 after the minus makes it 1, and the e999 after it 50.
    QTest::newRow("-1e999") << QStringLiteral("-1e999") << QStringLiteral("0")
                            << QStringLiteral("0") << QStringLiteral("0") << 0
                            << QStringLiteral("1") << QStringLiteral("50");
    const QString nan = QStringLiteral("nan");
    QTest::newRow("nan") << nan << nan << nan << nan << 0 << nan << nan;
    const QString small = QStringLiteral("+.5e-3");
    // 0.0005 lies within the ranges that begin at 0, so their text stays and the bar shows 0.
    // Lives begins at 1 and corrects it. Hearts keeps the first three characters only.
    QTest::newRow("+.5e-3") << small << small << QStringLiteral("+.5") << small << 0
                            << QStringLiteral("1") << QStringLiteral("1");
    const QString spaced = QStringLiteral("1 2");
    // Blanks inside a number are passed over, so this is 12 for the bar. The text stays because 12
    // fits everywhere; the next row's 68 is too much for all fields but Hearts.
    QTest::newRow("1 2 is 12") << spaced << spaced << spaced << spaced << 12 << spaced << spaced;
    QTest::newRow("6 8 is 68") << QStringLiteral("6 8") << QStringLiteral("67")
                               << QStringLiteral("6 8") << QStringLiteral("16") << 16
                               << QStringLiteral("50") << QStringLiteral("50");
    // Not read as hexadecimal: 16 would fill the bar, and the bar stays empty. The text is left as
    // it is, as other junk is.
    QTest::newRow("&H10") << QStringLiteral("&H10") << QStringLiteral("&H10")
                          << QStringLiteral("&H1") << QStringLiteral("&H10") << 0
                          << QStringLiteral("&H10") << QStringLiteral("&H10");
    const QString emoji = QStringLiteral("\U0001F600");
    // One emoji takes two UTF-16 units, so it fits whole into the three that Hearts allows.
    QTest::newRow("emoji") << emoji << emoji << emoji << emoji << 0 << emoji << none;
}

void TestEditor::anyTypedTextIsTaken() {
    QFETCH(QString, text);
    QFETCH(QString, stage);
    QFETCH(QString, hearts);
    QFETCH(QString, health);
    QFETCH(int, filled);
    QFETCH(QString, lives);
    QFETCH(QString, typed);
    // setText() puts the whole text in at once, as a paste does, so the limits must work without
    // any key being pressed.
    edit("txtStage")->setText(text);
    QCOMPARE(edit("txtStage")->text(), stage);
    edit("txtHearts")->setText(text);
    QCOMPARE(edit("txtHearts")->text(), hearts);
    edit("txtHealth")->setText(text);
    QCOMPARE(edit("txtHealth")->text(), health);
    QCOMPARE(bar()->value(), filled);
    edit("txtLives")->setText(text);
    QCOMPARE(edit("txtLives")->text(), lives);
    // Rows without a typed result end here. The others repeat the text key by key in Lives, where
    // the outcome may differ because each key is corrected before the next one comes.
    if (typed.isNull()) return;
    edit("txtLives")->clear();
    QTest::keyClicks(edit("txtLives"), text);
    QCOMPARE(edit("txtLives")->text(), typed);
}

void TestEditor::healthBarDrawsItsValue() {
    // Draws the bar anew at each call, so a picture taken before a change is not mistaken for one
    // taken after it.
    const auto drawn = [&] { return bar()->grab().toImage(); };
    QImage image = drawn();
    for (int x : {0, 44, 88}) QCOMPARE(image.pixelColor(x, 8), QColor(Qt::black));

    edit("txtHealth")->setText(QStringLiteral("8"));
    image = drawn();
    QCOMPARE(image.pixelColor(0, 0), QColor(202, 49, 17));  // no border: filled to the edge
    // The bar is 89 pixels wide and 8 of 16 fills half, 44.5. Column 40 lies inside the filled
    // part and column 48 beyond it; the pixels around the edge itself are left out, as rounding
    // may move it.
    QCOMPARE(image.pixelColor(40, 16), QColor(202, 49, 17));
    QCOMPARE(image.pixelColor(48, 8), QColor(Qt::black));

    edit("txtHealth")->setText(QStringLiteral("16"));
    QCOMPARE(drawn().pixelColor(88, 8), QColor(202, 49, 17));
}

void TestEditor::shortcutsWorkFromAnyField() {
    const QString file = writeState(QStringLiteral("keys.zst"), MakeState());
    ModalAnswerer answerer;
    answerer.pick = file;
    edit("txtStage")->setFocus();
    // Returns only when the dialog has been answered, because the command runs inside the key
    // press. The checks below can therefore look at the result at once.
    QTest::keyClick(edit("txtStage"), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].kind, QStringLiteral("file"));
    QCOMPARE(answerer.seen[0].filters.value(0), QStringLiteral("Zsnes Savestates(*.zs*)"));
    QCOMPARE(window_->currentFile(), file);

    // The offscreen platform leaves the closed dialog active; a desktop gives the window back.
    window_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window_.get());
    combo("cboWhip")->setFocus();
    // Changes one list and one text field away from what was loaded, so that the save from a list
    // must pick up both kinds of edit. The loaded whip is 2 and the stage 14.
    combo("cboWhip")->setCurrentIndex(0);
    edit("txtStage")->setText(QStringLiteral("21"));
    QTest::keyClick(combo("cboWhip"), Qt::Key_S, Qt::ControlModifier);
    // Still the one dialog from the load: Save wrote into the current file without asking or
    // telling anything.
    QCOMPARE(answerer.seen.size(), 1);
    const QByteArray saved = ReadFile(file);
    QCOMPARE(ByteOf(saved, Field::Whip), 0);
    QCOMPARE(ByteOf(saved, Field::Stage), 21);
}

// The Backups menu lists the state's backups with their values, and one chosen is put back
// after a question, itself kept as a backup of what it replaced.
void TestEditor::restoreFromWindow() {
    auto* menu = Child<QMenu>(window_.get(), "mnuBackups");
    const auto items = [&] {
        Q_EMIT menu->aboutToShow();
        return menu->actions();
    };
    QCOMPARE(items().size(), 1);
    QCOMPARE(items()[0]->text(), QStringLiteral("No state is loaded"));
    QVERIFY(!items()[0]->isEnabled());
    const QByteArray original = MakeState({{Field::Hearts, 12}});
    const QString file = writeState(QStringLiteral("restore.zst"), original);
    QVERIFY(window_->openFile(file));
    QCOMPARE(items()[0]->text(), QStringLiteral("No backups of this state yet"));

    edit("txtHearts")->setText(QStringLiteral("7"));
    QTest::keyClick(edit("txtHearts"), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ByteOf(ReadFile(file), Field::Hearts), 7);
    QList<QAction*> listed = items();
    QCOMPARE(listed.size(), 1);
    // Only the value in which it differs from the window; all of them in its tooltip.
    QVERIFY2(listed[0]->text().endsWith(QStringLiteral(": Hearts 12")),
             qPrintable(listed[0]->text()));
    QVERIFY2(listed[0]->toolTip().contains(QStringLiteral("Lives: 3")) &&
                 listed[0]->toolTip().contains(QStringLiteral("Hearts: 12")),
             qPrintable(listed[0]->toolTip()));
    QVERIFY(listed[0]->isEnabled());

    ModalAnswerer answerer;
    answerer.button = QStringLiteral("Put Back");
    listed[0]->trigger();
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY2(answerer.seen[0].text.contains(QStringLiteral("kept as a backup first")),
             qPrintable(answerer.seen[0].text));
    // The question gives the copy's time as the menu does, not in another zone or form.
    const QString when = listed[0]->text().section(QStringLiteral(": "), 0, 0);
    QVERIFY2(answerer.seen[0].text.contains(when), qPrintable(answerer.seen[0].text));
    QCOMPARE(ReadFile(file), original);
    QCOMPARE(edit("txtHearts")->text(), QStringLiteral("12"));
    QVERIFY(!window_->isWindowModified());
    listed = items();
    QCOMPARE(listed.size(), 2);
    QVERIFY2(listed[0]->text().contains(QStringLiteral("Hearts 7")), qPrintable(listed[0]->text()));

    // A state cut short no longer loads; its backups are still there to put back.
    const QString other = writeState(QStringLiteral("cut.zst"), original.left(1000));
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(other, file));
    answerer.seen.clear();
    QVERIFY(!window_->openFile(file));
    QCOMPARE(answerer.seen.size(), 1);
    listed = items();
    QCOMPARE(listed.size(), 2);
    QVERIFY(listed[1]->toolTip().contains(QStringLiteral("Hearts: 12")));
    listed[1]->trigger();
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(ReadFile(file), original);
    QCOMPARE(window_->currentFile(), file);
    QCOMPARE(edit("txtHearts")->text(), QStringLiteral("12"));
    listed = items();
    QCOMPARE(listed.size(), 3);
    QVERIFY(!listed[0]->isEnabled());
    QVERIFY(listed[0]->text().contains(QStringLiteral("does not open")));
}

// Under German and the time of Berlin: the entries in German, in local time with the zone,
// short enough for a small screen however many values differ, the older ones in a submenu.
void TestEditor::backupsMenuInGermanAndLocalTime() {
#ifdef Q_OS_WIN
    QSKIP("Windows takes its time zone from its own settings, not from TZ");
#endif
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QLocale locale = QLocale();
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto back = qScopeGuard([&] {
        zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
        tzset();
        QLocale::setDefault(locale);
    });
    const duskvale::Translations translations{QLocale(QStringLiteral("de_DE"))};
    if (translations.language() != u"de") QSKIP("no German translation built in");
    restart();

    const QString file = writeState(QStringLiteral("berlin.zst"), MakeState());
    // Seven backups, each with every value other than the window's.
    for (int i = 0; i < 7; ++i) {
        const auto kept = duskvale::Backups().keep(duskvale::NativeFiles(), file,
                                                   MakeState({{Field::Lives, 40 + i},
                                                              {Field::Hearts, 200 + i},
                                                              {Field::Weapon, 5},
                                                              {Field::Health, 1},
                                                              {Field::Throw, 0},
                                                              {Field::Whip, 0},
                                                              {Field::Stage, 60},
                                                              {Field::Enemy, 0}}));
        QVERIFY2(kept, qPrintable(kept.account()));
    }
    QVERIFY(window_->openFile(file));
    auto* menu = Child<QMenu>(window_.get(), "mnuBackups");
    Q_EMIT menu->aboutToShow();
    const QList<QAction*> listed = menu->actions();
    QCOMPARE(listed.size(), duskvale::kBackupsInMenu + 2);  // a separator and the older ones
    QMenu* older = listed.last()->menu();
    QVERIFY(older);
    QCOMPARE(older->actions().size(), 7 - duskvale::kBackupsInMenu);

    const QDateTime now = QDateTime::currentDateTime().toTimeZone(QTimeZone("Europe/Berlin"));
    const QString text = listed[0]->text();
    QVERIFY2(text.contains(now.toString(QStringLiteral("dd.MM.yy"))), qPrintable(text));
    QVERIFY2(text.contains(now.timeZoneAbbreviation()), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral(": Leben ")) && !text.contains(u"Lives"),
             qPrintable(text));
    QVERIFY2(listed[0]->toolTip().contains(QStringLiteral("Herzen: 206")) &&
                 listed[0]->toolTip().contains(QStringLiteral("Aktuelles Level: 60")),
             qPrintable(listed[0]->toolTip()));
    menu->popup(window_->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY2(menu->width() <= 400, qPrintable(QString::number(menu->width())));
    older->popup(window_->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(older));
    QVERIFY2(older->width() <= 400, qPrintable(QString::number(older->width())));
    older->close();
    menu->close();
}

// Nine texts for each of the four text fields, 36 rows. The numbers chosen, 12, 3 and 8, lie
// within the range of every field, so that only the way they are written is tested and not the
// limits.
void TestEditor::junkIsRefusedAtSave_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("paste");  // pasted with Ctrl+V rather than typed
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");  // what is saved, or -1 when Save refuses the text
    const struct {
        const char* name;
        bool paste;
        QString text;
        int number;
    } cases[] = {
        {"l6 (a lower-case L)", false, QStringLiteral("l6"), -1},
        {"O9 (a letter O)", false, QStringLiteral("O9"), -1},
        {"mixed", false, QStringLiteral("1x2"), -1},
        {"blank", false, QString(), -1},
        {"blanks only", false, QStringLiteral("  "), -1},
        {"full-width 12", false, QStringLiteral("\uFF11\uFF12"), 12},
        {"arabic-indic 3", false, QStringLiteral("\u0663"), 3},
        {"pasted 12abc", true, QStringLiteral("12abc"), -1},
        {"pasted full-width 8", true, QStringLiteral("\uFF18"), 8},
    };
    for (Field field : {Field::Lives, Field::Hearts, Field::Health, Field::Stage}) {
        for (const auto& c : cases) {
            QTest::addRow("%s, %s", duskvale::Spec(field).name.data(), c.name)
                << int(field) << c.paste << c.text << c.number;
        }
    }
}

// Save with several values that have no byte names them all in one message, then gives the
// focus to the first of them.
void TestEditor::everyBadFieldIsNamedOnce() {
    const QByteArray original = MakeState();
    const QString file = writeState(QStringLiteral("several.zst"), original);
    QVERIFY(window_->openFile(file));
    edit("txtLives")->clear();
    edit("txtHealth")->setText(QStringLiteral("x"));
    edit("txtStage")->setFocus();
    edit("txtStage")->setText(QStringLiteral("y"));
    ModalAnswerer answerer;
    QTest::keyClick(edit("txtStage"), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(answerer.seen.size(), 1);
    const QString& told = answerer.seen[0].text;
    for (const char* name : {"Lives is empty", "Health holds", "Current Stage holds"})
        QVERIFY2(told.contains(QLatin1String(name)), qPrintable(told));
    QCOMPARE(ReadFile(file), original);
    QCOMPARE(window_->focusWidget(), edit("txtLives"));
}

void TestEditor::junkIsRefusedAtSave() {
    QFETCH(int, field);
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(int, number);
    const Field f = Field(field);
    const QByteArray original = MakeState();
    const QString file = writeState(QStringLiteral("junk.zst"), original);
    QVERIFY(window_->openFile(file));
    // The field is found through the field map's control name, so the test follows the map if a
    // control is renamed.
    QLineEdit* typed = edit(duskvale::Spec(f).control.data());
    typed->setFocus();
    // With the loaded value selected, the typed, pasted or committed text replaces it. Without
    // this the text would be added to the old number.
    typed->selectAll();
    if (paste) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(typed, Qt::Key_V, Qt::ControlModifier);
    } else if (text.isEmpty()) {
        // The row with an empty text: no key stands for "nothing", so the selected value is
        // deleted.
        QTest::keyClick(typed, Qt::Key_Delete);
    } else if (text.front().unicode() < 0x80) {
        QTest::keyClicks(typed, text);
    } else {
        // As an input method gives them: committed text, not keys.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(typed, &commit);
    }
    // Hearts takes three characters, as typing or pasting leaves them.
    const int length = duskvale::Spec(f).maxLength;
    // Brings the expected text to what the field can hold: "12abc" in Hearts is "12a", and that is
    // also what the message must quote. A maxLength of 0 stands for no limit and leaves the text
    // whole.
    if (length > 0) text.truncate(length);
    QCOMPARE(typed->text(), text);

    ModalAnswerer answerer;
    QTest::keyClick(typed, Qt::Key_S, Qt::ControlModifier);
    const QByteArray saved = ReadFile(file);
    if (number < 0) {
        // One message, which begins with the field's name and either quotes the text or, when it
        // has nothing but blanks, calls the field empty. Quoting two blanks would tell the user
        // nothing.
        QCOMPARE(answerer.seen.size(), 1);
        const QString& told = answerer.seen[0].text;
        QVERIFY2(told.startsWith(QString::fromLatin1(duskvale::Spec(f).name)), qPrintable(told));
        QVERIFY2(told.contains(text.trimmed().isEmpty() ? QStringLiteral(" is empty.")
                                                        : u'\u201C' + text + u'\u201D'),
                 qPrintable(told));
        QVERIFY(told.contains(QStringLiteral("Nothing was written.")));
        // The whole file is compared, since a refusal must not have written the other fields
        // either.
        QCOMPARE(saved, original);
        QCOMPARE(typed->text(), text);  // the edit stays for the user to mend
        QVERIFY(window_->isWindowModified());
    } else {
        QVERIFY(answerer.seen.isEmpty());
        QByteArray expected = original;
        // Lives is stored as one less than it shows, so 12 becomes the byte 11; the other fields
        // store the number itself. Comparing the whole file with just this byte changed proves
        // that the save touched nothing else.
        expected[OffsetOf(f)] = char(f == Field::Lives ? number - 1 : number);
        QCOMPARE(saved, expected);
        // After a save the field shows the number in plain digits, even where it was typed in
        // full-width or Arabic-Indic ones.
        QCOMPARE(typed->text(), QString::number(number));
        QVERIFY(!window_->isWindowModified());
    }
}

void TestEditor::heldValueCanBeUndone_data() {
    QTest::addColumn<bool>("menu");  // Undo chosen in the field's context menu, not by Ctrl+Z
    QTest::newRow("Ctrl+Z") << false;
    QTest::newRow("context menu") << true;
}

void TestEditor::heldValueCanBeUndone() {
    QFETCH(bool, menu);
    // Undo as the user asks for it. From the menu: false when its Undo is greyed out.
    const auto undo = [&](QLineEdit* field) {
        field->setFocus();
        if (!menu) {
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
            return true;
        }
        const QPoint at(4, 4);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
        QApplication::sendEvent(field, &event);
        // The field's menu opens without waiting for an answer, so it is already the active pop-up
        // when sendEvent() returns.
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A writable field's menu begins with Undo. It is chosen with the keys: Qt 6.8's menus
        // close at a click that a test sends them, before it reaches the item.
        QAction* item = popup ? popup->actions().value(0) : nullptr;
        const bool enabled = item && item->isEnabled();
        if (enabled) {
            popup->setActiveAction(item);
            QTest::keyClick(popup, Qt::Key_Return);
        }
        // A menu whose Undo was greyed out is still open here. It would take the keys that the
        // test sends next.
        if (popup && popup->isVisible()) popup->close();
        return enabled;
    };
    QLineEdit* stage = edit("txtStage");
    stage->setFocus();
    QTest::keyClicks(stage, QStringLiteral("300"));
    QCOMPARE(stage->text(), QStringLiteral("67"));
    // One Undo goes back to 30, the text before the last key. It must not stop at 300, the number
    // that was never left standing and would at once be held to 67 again.
    QVERIFY(undo(stage));
    QCOMPARE(stage->text(), QStringLiteral("30"));
    // Lives holds 1 to 50: a typed 0 becomes 1, and Undo brings the empty field back.
    QLineEdit* lives = edit("txtLives");
    lives->setFocus();
    QTest::keyClicks(lives, QStringLiteral("0"));
    QCOMPARE(lives->text(), QStringLiteral("1"));
    QVERIFY(undo(lives));
    QCOMPARE(lives->text(), QString());
    QTest::keyClicks(lives, QStringLiteral("-"));
    QCOMPARE(lives->text(), QStringLiteral("-"));
    // The 5 makes -5, which is below 1 and becomes 1. Undo gives the minus back, the text as it
    // stood before that key.
    QTest::keyClicks(lives, QStringLiteral("5"));
    QCOMPARE(lives->text(), QStringLiteral("1"));
    QVERIFY(undo(lives));
    QCOMPARE(lives->text(), QStringLiteral("-"));

    // Once the held text is edited, Undo is the field's own again: it takes back that edit.
    stage->clear();
    QTest::keyClicks(stage, QStringLiteral("300"));
    // The field goes through 3, 30 and 67, and Backspace makes it 6. Undo now returns the 67 and
    // not the 30, since the last change was the user's own.
    QTest::keyClick(stage, Qt::Key_Backspace);
    QCOMPARE(stage->text(), QStringLiteral("6"));
    QVERIFY(undo(stage));
    QCOMPARE(stage->text(), QStringLiteral("67"));
    // And ordinary typing is undone by the field's own history, at once.
    lives->clear();
    QTest::keyClicks(lives, QStringLiteral("12"));
    // Both keys go with one Undo, as QLineEdit joins plain typing into one step. The correction
    // must not break this up.
    QVERIFY(undo(lives));
    QCOMPARE(lives->text(), QString());
}

void TestEditor::wheelTurnsOnlyAFocusedList() {
    const QString file = writeState(QStringLiteral("wheel.zst"), MakeState());
    QVERIFY(window_->openFile(file));
    // One notch of a wheel is 120 units in Qt, and a negative delta turns towards the user, so
    // positive notches move down the list. The event goes straight to the list, whether or not it
    // has the focus.
    const auto wheel = [](QWidget* list, int notches) {
        const QPointF at(list->width() / 2.0, list->height() / 2.0);
        QWheelEvent event(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &event);
    };
    for (const char* name : {"cboWeapon", "cboThrow", "cboWhip", "cboEnemy"}) {
        QComboBox* list = combo(name);
        // StrongFocus takes the focus by Tab and click but not by the wheel. With QComboBox's
        // usual WheelFocus, the wheel itself would give the list the focus and then change its
        // value.
        QCOMPARE(list->focusPolicy(), Qt::StrongFocus);
        edit("txtLives")->setFocus();
        const int before = list->currentIndex();
        wheel(list, 2);
        wheel(list, -1);
        QCOMPARE(list->currentIndex(), before);
        QCOMPARE(QApplication::focusWidget(), edit("txtLives"));
        // No change of index and no change of focus leave the file unedited; a wheel meant for
        // something else must not mark it as changed.
        QVERIFY(!window_->isWindowModified());
    }
    // Given the focus by the Tab key, the list is the wheel's.
    QTest::keyClick(edit("txtLives"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), combo("cboWeapon"));
    const int before = combo("cboWeapon")->currentIndex();
    wheel(combo("cboWeapon"), 1);
    // The loaded weapon is 3, and one notch down makes it 4, which also counts as an edit.
    QCOMPARE(combo("cboWeapon")->currentIndex(), before + 1);
    QVERIFY(window_->isWindowModified());
}

void TestEditor::titleNamesFileAndEdits() {
    const QString name = QStringLiteral("Duskvale Save State Editor v1.0");
    const auto shown = [&] { return window_->windowHandle()->title(); };
    QCOMPARE(window_->windowTitle(), name);
    QCOMPARE(shown(), name);
    QVERIFY(window_->centralWidget()->toolTip().isEmpty());
    const QSize size = window_->size();

    const QString file = writeState(QStringLiteral("slot.zs1"), MakeState());
    QVERIFY(window_->openFile(file));
    QCOMPARE(shown(), QStringLiteral("slot.zs1 \u2013 ") + name);
    QVERIFY(!window_->isWindowModified());
    // The tooltip as a screen reader tells it, which is the text the tooltip shows.
    const QString tip = window_->centralWidget()->accessibleDescription();
    QVERIFY2(tip.startsWith(QStringLiteral("ZSNES ")), qPrintable(tip));
    QVERIFY2(tip.contains(QDir::toNativeSeparators(file)), qPrintable(tip));

    edit("txtStage")->setText(QStringLiteral("30"));
    QCOMPARE(shown(), QStringLiteral("*slot.zs1 \u2013 ") + name);
    edit("txtStage")->setText(QStringLiteral("14"));  // back to what the file holds
    QVERIFY(!window_->isWindowModified());
    combo("cboWhip")->setCurrentIndex(0);
    QVERIFY(window_->isWindowModified());

    ModalAnswerer answerer;
    action("mnuFileSave")->trigger();
    QVERIFY(answerer.seen.isEmpty());
    QCOMPARE(shown(), QStringLiteral("slot.zs1 \u2013 ") + name);

    // A refused load leaves the title, and the mark, of the file that Save writes into.
    edit("txtStage")->setText(QStringLiteral("31"));
    const QString bad = writeState(QStringLiteral("bad.zst"), MakeState({}, 5000));
    QVERIFY(!window_->openFile(bad));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(shown(), QStringLiteral("*slot.zs1 \u2013 ") + name);
    QCOMPARE(window_->currentFile(), file);

    // Another file, whose name holds the mark's own characters (which Windows forbids).
#ifndef Q_OS_WIN
    const QString odd = writeState(QStringLiteral("odd[*].zst"), MakeState());
    QVERIFY(window_->openFile(odd));
    QCOMPARE(shown(), QStringLiteral("odd[*\u200B].zst \u2013 ") + name);
#endif
    QCOMPARE(window_->size(), size);
}

void TestEditor::dialogStartsWhereTheLastStateWas() {
    QDir root(dir_->path());
    for (const char* folder : {"cli", "drop", "picked"}) QVERIFY(root.mkdir(QLatin1String(folder)));
    const QString cli = writeState(QStringLiteral("cli/a.zst"), MakeState());
    const QString dropped = writeState(QStringLiteral("drop/b.zst"), MakeState());
    const QString picked = writeState(QStringLiteral("picked/c.zst"), MakeState());
    const auto folderOf = [](const QString& file) { return QFileInfo(file).absolutePath(); };
    // Opens the Load dialog, cancels it and returns the folder it opened in. The answerer lives
    // only for this call. Without a dialog, value(0) gives an empty record and the comparison
    // fails instead of crashing.
    const auto dialogFolder = [&] {
        ModalAnswerer answerer;
        action("mnuFileLoad")->trigger();
        return answerer.seen.value(0).folder;
    };

    // Named on the command line.
    window_.reset();
    QCommandLineParser parser;
    duskvale::DescribeCommandLine(parser);
    QVERIFY(parser.parse({QStringLiteral("duskvale-editor"), cli}));
    window_ = std::make_unique<frmEditor>();
    // Does what the program's start does with the parsed arguments; here it loads the named file.
    duskvale::StartEditor(*window_, parser);
    QCOMPARE(dialogFolder(), folderOf(cli));

    // Dropped.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    QDragEnterEvent enter(QPoint(100, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    QDropEvent drop(QPointF(100, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    QCOMPARE(window_->currentFile(), dropped);
    QCOMPARE(dialogFolder(), folderOf(dropped));

    // Picked in the dialog; a dialog that was then cancelled elsewhere starts there again.
    {
        ModalAnswerer answerer;
        answerer.pick = picked;
        action("mnuFileLoad")->trigger();
    }
    QCOMPARE(window_->currentFile(), picked);
    // Moves the dialog as a user would before pressing Cancel. The next opening must go by the
    // last loaded state and not by the place where the dialog was left.
    window_->fileDialog()->setDirectory(root.path());
    QCOMPARE(dialogFolder(), folderOf(picked));
    // A refused file is no state of the player's: the dialog stays where it was.
    const QString refused = writeState(QStringLiteral("cli/bad.zst"), MakeState({}, 5000));
    {
        ModalAnswerer answerer;
        // The message about the refusal is answered by a short-lived answerer, so that it does not
        // mix with the one that dialogFolder() makes.
        QVERIFY(!window_->openFile(refused));
    }
    QCOMPARE(dialogFolder(), folderOf(picked));
}

// On Windows, until a state was loaded, the dialog opens where RetroArch keeps its states:
// beside retroarch.exe, or in the roaming application data; then Mednafen's.
void TestEditor::dialogStartsInTheEmulatorsFolder() {
#ifdef Q_OS_WIN
    const QByteArray appData = qgetenv("APPDATA");
    const QByteArray mednafen = qgetenv("MEDNAFEN_HOME");
    const auto back = qScopeGuard([&] {
        qputenv("APPDATA", appData);
        qputenv("MEDNAFEN_HOME", mednafen);
    });
    QDir root(dir_->path());
    QVERIFY(root.mkpath(QStringLiteral("roaming/RetroArch/states")));
    QVERIFY(root.mkpath(QStringLiteral("mednafen/mcs")));
    qputenv("MEDNAFEN_HOME", QFile::encodeName(root.filePath(QStringLiteral("mednafen"))));
    const auto dialogFolder = [&] {
        // A window of its own each time: the dialog takes its first folder when it is made.
        window_ = std::make_unique<frmEditor>(files_, nullptr, kFollow);
        window_->show();
        ModalAnswerer answerer;
        action("mnuFileLoad")->trigger();
        return answerer.seen.value(0).folder;
    };
    qputenv("APPDATA", QFile::encodeName(root.filePath(QStringLiteral("roaming"))));
    QCOMPARE(dialogFolder(), root.filePath(QStringLiteral("roaming/RetroArch/states")));
    // The running game's port is read from the retroarch.cfg there.
    QVERIFY(WriteFile(root.filePath(QStringLiteral("roaming/RetroArch/retroarch.cfg")),
                      "network_cmd_enable = \"true\"\nnetwork_cmd_port = \"55400\"\n"));
    const duskvale::CommandPort port = duskvale::FindCommandPort(duskvale::NativeFiles());
    QCOMPARE(port.config, root.filePath(QStringLiteral("roaming/RetroArch/retroarch.cfg")));
    QCOMPARE(port.port, quint16(55400));
    QVERIFY(!port.disabled);
    qputenv("APPDATA", QFile::encodeName(root.filePath(QStringLiteral("nowhere"))));
    QCOMPARE(dialogFolder(), root.filePath(QStringLiteral("mednafen/mcs")));
#else
    QSKIP("Windows' folders; on Linux the emulators keep theirs in hidden folders of the home");
#endif
}

void TestEditor::dialogFolderAndFilterKeptBetweenRuns() {
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("slots")));
    const QString file = writeState(QStringLiteral("slots/m.mca"), MakeState());
    const QString mednafen = QStringLiteral("Mednafen States (*.mc[0-9] *.mca)");
    {
        ModalAnswerer answerer;
        answerer.pick = file;
        // The filter is chosen before the file is picked, in the same dialog. A cancelled dialog
        // would not prove that it is kept.
        answerer.chooseFilter = mednafen;
        action("mnuFileLoad")->trigger();
        // Nothing kept yet: the dialog, titled as the command, shows every state it opens.
        QCOMPARE(answerer.seen.value(0).title, QStringLiteral("Load"));
        QCOMPARE(answerer.seen.value(0).filters.value(0),
                 QStringLiteral("Zsnes Savestates(*.zs*)"));
        // Recorded before the test's own choice, so this is the filter of a first run. "All Save
        // States" is not the first in the list, which means the window chooses it on purpose.
        QVERIFY2(answerer.seen.value(0).filter.startsWith(QStringLiteral("All Save States (")),
                 qPrintable(answerer.seen.value(0).filter));
    }
    QCOMPARE(window_->currentFile(), file);

    // The next run, before any load.
    window_ = std::make_unique<frmEditor>();
    window_->show();
    // No dialog exists yet in the new window, so the folder and the filter checked below can only
    // come from what was kept by the last one.
    QVERIFY(!window_->findChild<QFileDialog*>());
    {
        ModalAnswerer answerer;
        action("mnuFileLoad")->trigger();
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].folder, QFileInfo(file).absolutePath());
        QCOMPARE(answerer.seen[0].filter, mednafen);
    }

    // A state named at start wins over the remembered folder, and is remembered in its turn.
    window_ = std::make_unique<frmEditor>();
    const QString other = writeState(QStringLiteral("elsewhere.zst"), MakeState());
    QVERIFY(window_->openFile(other));
    // This window goes before the next is made, so the next one can know the folder from the
    // settings alone.
    window_.reset();
    window_ = std::make_unique<frmEditor>();
    window_->show();
    ModalAnswerer again;
    action("mnuFileLoad")->trigger();
    QCOMPARE(again.seen.value(0).folder, QFileInfo(other).absolutePath());
}

void TestEditor::darkPaletteKeepsFieldFrames() {
    QWidget* client = window_->centralWidget();
    // Without a palette of its own, the central widget passes the platform's colours on to the
    // fields, although it paints itself black. Setting a palette on it for the black would colour
    // the fields too.
    QVERIFY(!client->testAttribute(Qt::WA_SetPalette));  // the platform's own colours

    const QPalette previous = QApplication::palette();
    // A dark scheme: every shade, frames' included, made from its dark grey.
    QPalette dark(QColor(53, 53, 53), QColor(53, 53, 53));
    // The text and the fields' ground are set apart from the single grey; the shades for frames
    // are left to what QPalette derives from that grey, and those are nearly as dark as the
    // window.
    dark.setColor(QPalette::Base, QColor(25, 25, 25));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, Qt::white);
    QApplication::setPalette(dark);
    // QCOMPARE and QVERIFY leave the function when they fail. The guard puts the old palette back
    // in that case as well, or all later tests would run in the dark one.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(previous); });
    QCoreApplication::processEvents();

    const QImage shot = client->grab().toImage();
    for (const char* name :
         {"txtLives", "txtHearts", "txtHealth", "txtStage", "cboWeapon", "cboEnemy"}) {
        const QRect place = Child<QWidget>(window_.get(), name)->geometry();
        const int y = place.center().y();
        // Takes the brighter of the two leftmost pixels at half height, where the frame runs. It
        // needs a grey of at least 60: the scheme's own 53 would hardly show on black and fails.
        int frame = 0;
        for (int x = place.left(); x < place.left() + 2; ++x)
            frame = std::max(frame, qGray(shot.pixel(x, y)));
        QVERIFY2(frame >= 60, qPrintable(QStringLiteral("%1: frame grey %2 on the black window")
                                             .arg(QLatin1String(name))
                                             .arg(frame)));
    }
    QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::black));
    for (QLabel* label : window_->findChildren<QLabel*>(QStringLiteral("Label1")))
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));

    QApplication::setPalette(previous);
    QCoreApplication::processEvents();
    // Once the palette is back, the central widget follows it, so the dark colours were not copied
    // into the widget while they were in force.
    QVERIFY(client->palette().color(QPalette::Window) == previous.color(QPalette::Window));
}

void TestEditor::longFileNameFitsMessageBox() {
    // A name of 230 characters without a slash or a blank, told in the note of a load.
    const QString name = QString(226, u'd') + QStringLiteral(".zst");
    const QString file = writeState(name, MakeState({{Field::Stage, 70}}));
    ModalAnswerer answerer;
    bool fits = false;
    QString why;
    answerer.whileOpen = [&](QMessageBox* box) {
        // Lets the box take its final size before it is measured.
        QTest::qWait(50);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        // Asks how much room the text takes when it is wrapped at the label's width. A word that
        // cannot be broken makes this rectangle wider than the label, which is how a cut-off name
        // shows.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                               Qt::TextWordWrap, label->text());
        const int screen = box->screen()->availableGeometry().width();
        fits = needed.width() <= label->width() && box->frameGeometry().width() <= screen;
        why = QStringLiteral("text %1 wide in a label of %2, box %3 on a screen of %4")
                  .arg(needed.width())
                  .arg(label->width())
                  .arg(box->frameGeometry().width())
                  .arg(screen);
    };
    QVERIFY(window_->openFile(file));
    QCOMPARE(answerer.seen.size(), 1);
    // The name matches as it is because the answerer takes out the zero-width spaces that the
    // message puts into it for line breaks.
    QVERIFY(answerer.seen[0].text.contains(name));
    QVERIFY2(fits, qPrintable(why));
}

// A command copied out of a refusal must run where it is pasted: the breaks that let a long
// path wrap in the box stay out of what is copied, by the mouse's selection and by Ctrl+C.
void TestEditor::copiedTextHasNoBreaks() {
    const QString name =
        QStringLiteral("/home/anna/.config/retroarch/states/Duskvale (USA) - a very long "
                       "name_without_blanks_in_it.state3");
    // A name may hold a zero-width space of its own, which is kept.
    const QString own = QStringLiteral("/games/Dusk\u200Bvale.zst");
    const QString command = QStringLiteral("chmod u+w '%1'").arg(name);
    const QString text = QStringLiteral("%1 could not be opened for writing.\n\n%2\n\nor %3")
                             .arg(name, command, own);
    duskvale::MessageBox box(QMessageBox::Warning, QStringLiteral("Save"), text, window_.get());
    box.addButton(QMessageBox::Ok);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QVERIFY(label->text().contains(QChar(0x200B)));  // the box does break the long runs
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto copy = [&](const QString& part) {
        const qsizetype at = label->text().indexOf(duskvale::Breakable(part).left(8));
        // The part as the label holds it: from its first character to its last, breaks within.
        qsizetype end = at;
        for (qsizetype matched = 0; matched < part.size(); ++end)
            if (label->text()[end] == part[matched]) ++matched;
        label->setFocus();
        label->setSelection(int(at), int(end - at));
        QTest::keySequence(label, QKeySequence::Copy);
        return clipboard->text();
    };
    QCOMPARE(copy(command), command);
    QCOMPARE(copy(own), own);
    QCOMPARE(copy(text), text);
    if (clipboard->supportsSelection()) {
        label->setSelection(0, int(label->text().size()));
        QCOMPARE(clipboard->text(QClipboard::Selection), text);
    }
    // Another program's text on the clipboard is left as it is.
    const QString foreign = QStringLiteral("a\u200Bb");
    clipboard->setText(foreign);
    QCOMPARE(clipboard->text(), foreign);
}

void TestEditor::namesShowAsText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("surface");
    const QList<std::pair<const char*, QString>> names = {
        {"image", QStringLiteral("<img src=file:%2Fdev%2Fzero>")},
        {"bold", QStringLiteral("<b>bold</b>")},
        {"link", QStringLiteral("<a href=\"http://127.0.0.1:9/\">x</a>")},
        {"entity", QStringLiteral("&amp;")},
        {"line break", QStringLiteral("two\nlines")},
        {"right-to-left override", QStringLiteral("\u202Eevil")},
    };
    QStringList surfaces = {QStringLiteral("file title"), QStringLiteral("file tooltip"),
                            QStringLiteral("refusal"), QStringLiteral("save question"),
                            QStringLiteral("backup entry")};
#ifdef Q_OS_LINUX
    surfaces << QStringLiteral("game title") << QStringLiteral("game tooltip")
             << QStringLiteral("game message");
#endif
    for (const auto& [label, name] : names) {
        for (const QString& surface : surfaces) {
            // RetroArch's status is one line: a game's name holds no line break.
            if (surface.startsWith(u"game") && name.contains(u'\n')) continue;
            QTest::addRow("%s, %s", qPrintable(surface), label) << name << surface;
        }
    }
}

void TestEditor::namesShowAsText() {
    QFETCH(QString, name);
    QFETCH(QString, surface);
#ifdef Q_OS_WIN
    if (!surface.startsWith(u"game") &&
        std::any_of(name.begin(), name.end(),
                    [](QChar c) { return c.unicode() < 32 || QStringView(u"<>:\"/\\|?*").contains(c); }))
        QSKIP("Windows allows no file of this name");
    if (surface == u"backup entry")
        QSKIP("the backups are in the profile's local data on Windows, which XDG_DATA_HOME does "
              "not move into the way");
#endif
    // Should a name be read as markup that loads /dev/zero, the process fails here at once
    // rather than filling the machine's memory.
    const AddressSpaceCap cap(qint64(2) << 30);
    const qint64 before = Resident();
    qint64 most = before;
    QList<QUrl> resources;
    // The name's slashes make folders: the file's full name holds the name as written.
    const QString file = dir_->filePath(name + QStringLiteral(".zst"));
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    const QString path = QDir::toNativeSeparators(file);
    const QString inTitle = duskvale::OneLine(QFileInfo(file).fileName());
    const QString expected = surface.startsWith(u"game") ? name : path;
    // For the backup entry: a file in the way of the backups' folder, named after the name.
    const QString data = dir_->filePath(QStringLiteral("data-") + QString(name).remove(u'/'));

    ModalAnswerer answerer;
    answerer.button = QStringLiteral("Cancel");
    QStringList shown;
    answerer.whileOpen = [&](QMessageBox* box) {
        QTest::qWait(20);
        most = std::max(most, Resident());
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        shown << Shown(label->text(), label->textFormat(), resources).remove(QChar(0x200B));
    };
    const auto tooltip = [&] {
        QWidget* backdrop = window_->centralWidget();
        QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), backdrop->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(backdrop, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QTest::qWait(20);
        most = std::max(most, Resident());
        shown << Shown(QToolTip::text(), Qt::AutoText, resources);
        QToolTip::hideText();
        // What a screen reader tells of it.
        QCOMPARE(backdrop->accessibleDescription(), shown.last());
    };

    if (surface.startsWith(u"game")) {
#ifdef Q_OS_LINUX
        FakeRetroArch fake;
        fake.status = "PLAYING super_nes," + name.toStdString() + ",crc32=2d0b95af";
        // A stage beyond the game's range: the opening is told, naming the game.
        if (surface == u"game message") fake.set(0x7E0086, 100);
        duskvale::CommandPort port;
        port.port = fake.port();
        QVERIFY(window_->openGame(InBackground(port)));
        if (surface == u"game title") shown << window_->windowHandle()->title();
        if (surface == u"game tooltip") tooltip();
        QCOMPARE(answerer.seen.size(), surface == u"game message" ? 1 : 0);
#endif
    } else if (surface == u"refusal") {
        QVERIFY(WriteFile(file, QByteArray(5000, 'x')));
        QVERIFY(!window_->openFile(file));
        QCOMPARE(answerer.seen.size(), 1);
        shown.last() += answerer.seen[0].details;
    } else {
        QVERIFY(WriteFile(file, MakeState()));
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const auto restoreData = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
        if (surface == u"backup entry") {
            // No folder can be made for the backups where the name stands: the menu says so.
            QVERIFY(WriteFile(data, "in the way"));
            qputenv("XDG_DATA_HOME", QFile::encodeName(data + QStringLiteral("/below")));
            restart();
        }
        QVERIFY(window_->openFile(file));
        if (surface == u"file title") shown << window_->windowHandle()->title();
        if (surface == u"file tooltip") tooltip();
        if (surface == u"save question") {
            edit("txtHearts")->setText(QStringLiteral("9"));
            QVERIFY(WriteFile(file, MakeState({{Field::Stage, 44}})));
            action("mnuFileSave")->trigger();
            QCOMPARE(answerer.seen.size(), 1);
            QCOMPARE(answerer.seen[0].icon, QMessageBox::Question);
        }
        if (surface == u"backup entry") {
            auto* menu = Child<QMenu>(window_.get(), "mnuBackups");
            Q_EMIT menu->aboutToShow();
            // The entry says the backups cannot be read; its tooltip says why.
            for (QAction* entry : menu->actions()) {
                shown << ShownEntry(entry->text())
                      << Shown(entry->toolTip(), Qt::AutoText, resources);
            }
        }
    }
    QVERIFY(!shown.isEmpty());
    const QString all = shown.join(u'\n');
    if (surface.endsWith(u"title")) {
        // One line, beginning with the name (shortened in its middle where it is long), and
        // nothing of it that would turn the editor's own words around.
        QVERIFY2(std::none_of(all.begin(), all.end(),
                              [](QChar c) {
                                  const char16_t u = c.unicode();
                                  return u < 0x20 || (u >= 0x202A && u <= 0x202E) ||
                                         (u >= 0x2066 && u <= 0x2069);
                              }),
                 qPrintable(all));
        QVERIFY2(all.startsWith(
                     (surface == u"file title" ? inTitle : duskvale::OneLine(name)).left(2)),
                 qPrintable(all));
    } else if (surface == u"backup entry") {
        const QString named = QFileInfo(data).fileName();
        QVERIFY2(all.contains(duskvale::OneLine(named)) || all.contains(named), qPrintable(all));
    } else {
        QVERIFY2(all.contains(expected), qPrintable(all));
    }
    QVERIFY2(resources.isEmpty(), qPrintable(resources.value(0).toString()));
    QVERIFY2(most - before < (qint64(200) << 20),
             qPrintable(QStringLiteral("%1 MiB more").arg((most - before) >> 20)));
}

void TestEditor::loadThroughDialog() {
    // Chosen so that loading has to convert: Lives 4 shows as 5, Health 20 is held to 16, and
    // Enemy 9 is no entry of its list. The fields not named keep MakeState()'s values.
    const QString file = writeState(QStringLiteral("pick.zs3"), MakeState({{Field::Lives, 4},
                                                                           {Field::Hearts, 150},
                                                                           {Field::Health, 20},
                                                                           {Field::Weapon, 5},
                                                                           {Field::Enemy, 9}}));
    ModalAnswerer answerer;
    answerer.pick = file;
    window_->findChild<QAction*>(QStringLiteral("mnuFileLoad"))->trigger();
    QCOMPARE(window_->currentFile(), file);
    QCOMPARE(edit("txtLives")->text(), QStringLiteral("5"));
    QCOMPARE(edit("txtHearts")->text(), QStringLiteral("150"));
    QCOMPARE(edit("txtHealth")->text(), QStringLiteral("16"));
    QCOMPARE(bar()->value(), 16);
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("14"));
    QCOMPARE(combo("cboWeapon")->currentText(), QStringLiteral("5-Clock"));
    QCOMPARE(combo("cboThrow")->currentText(), QStringLiteral("1-Two"));
    QCOMPARE(combo("cboWhip")->currentText(), QStringLiteral("2-Chain L"));
    // An unknown byte chooses nothing. Showing the nearest entry would claim a value that the file
    // does not hold.
    QCOMPARE(combo("cboEnemy")->currentIndex(), -1);
    // The unknown Enemy Health byte is told in a warning, after the file dialog.
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen[1].icon, QMessageBox::Warning);
    QVERIFY(answerer.seen[1].text.contains(QStringLiteral("Enemy Health: 9")));
}

void TestEditor::cancelledDialogChangesNothing() {
    const QString file = writeState(QStringLiteral("first.zst"), MakeState());
    QVERIFY(window_->openFile(file));
    // Leaves an unsaved edit, which would be lost if a cancelled dialog loaded the current file
    // again.
    edit("txtStage")->setText(QStringLiteral("40"));
    ModalAnswerer answerer;
    window_->findChild<QAction*>(QStringLiteral("mnuFileLoad"))->trigger();
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(window_->currentFile(), file);
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("40"));
}

void TestEditor::refusedLoadKeepsWindowAndCurrentFile() {
    const QString good = writeState(QStringLiteral("good.zst"), MakeState());
    QVERIFY(window_->openFile(good));
    const QString bad = writeState(QStringLiteral("bad.zst"), MakeState({}, 5000));
    // Taken before the load, to prove that a refused file is only read and not changed.
    const QByteArray before = Hash(bad);
    ModalAnswerer answerer;
    QVERIFY(!window_->openFile(bad));
    QVERIFY(!window_->openFile(dir_->filePath(QStringLiteral("none.zst"))));
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
    // A plain sentence first; the full name and the byte counts in the details.
    QCOMPARE(answerer.seen[0].text,
             duskvale::Tell(Problem(Kind::Layout, {}, QStringLiteral("ZSNES")), bad).text);
    QVERIFY(answerer.seen[0].details.contains(QDir::toNativeSeparators(bad)));
    QVERIFY(answerer.seen[0].details.contains(QStringLiteral("5000 bytes")));
    QCOMPARE(
        answerer.seen[1].text,
        duskvale::Tell(Problem(Kind::NotFound), dir_->filePath(QStringLiteral("none.zst"))).text);
    QVERIFY(answerer.seen[1].details.contains(Reason(ENOENT)));
    // Opening a missing name must not create it, as opening a file for writing would.
    QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("none.zst"))));
    QCOMPARE(Hash(bad), before);
    QCOMPARE(window_->currentFile(), good);
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("14"));
}

void TestEditor::saveWritesCurrentFileWithoutDialog() {
    ModalAnswerer answerer;
    QAction* save = window_->findChild<QAction*>(QStringLiteral("mnuFileSave"));
    // No file yet: nothing is written, and the user is told how to load a state, also by the
    // shortcut from a field.
    save->trigger();
    // The box that was just closed had the activation. The shortcut works only in the active
    // window, so the window is activated again and waited for.
    window_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window_.get());
    QTest::keyClick(edit("txtLives"), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(answerer.seen.size(), 2);
    for (const auto& seen : answerer.seen) {
        QCOMPARE(seen.icon, QMessageBox::Information);
        QVERIFY2(seen.text.contains(QStringLiteral("File > Load (Ctrl+O)")), qPrintable(seen.text));
    }
    // The folder must be empty still: Save without a file may not invent one, and no backup is
    // made either.
    QVERIFY(QDir(dir_->path()).isEmpty());
    QVERIFY(window_->currentFile().isEmpty());
    answerer.seen.clear();

    const QString file = writeState(QStringLiteral("save.zst"), MakeState({{Field::Stage, 70}}));
    QVERIFY(window_->openFile(file));
    // The stage beyond the game's range is told at load, and not again after the save.
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen[0].text.contains(QStringLiteral("Current Stage: 70")));
    // The field takes a fraction, but the state holds whole points: 15.5 is written as 16, and the
    // field shows the 16 after the save.
    edit("txtHealth")->setText(QStringLiteral("15.5"));
    combo("cboWeapon")->setCurrentIndex(3);
    save->trigger();
    QCOMPARE(answerer.seen.size(), 1);
    const QByteArray saved = ReadFile(file);
    QCOMPARE(ByteOf(saved, Field::Health), 16);
    QCOMPARE(ByteOf(saved, Field::Weapon), 3);
    // Nobody touched the stage, but the field shows it held to the limit, and the save writes what
    // the field shows: 70 becomes 67. That is why it was told at load.
    QCOMPARE(ByteOf(saved, Field::Stage), 67);
    QCOMPARE(ByteOf(saved, Field::Lives), 2);
    QCOMPARE(edit("txtHealth")->text(), QStringLiteral("16"));
}

void TestEditor::aboutBox() {
    const QString text = duskvale::AboutText();
    // The lines end in CR and LF. The split relies on this; text with plain line feeds would come
    // out as a single line and fail the count.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 9);
    QVERIFY(lines[0].startsWith(QStringLiteral("Offsets: ")));
    QVERIFY(lines[1].startsWith(QStringLiteral("Bugtest: ")));
    QVERIFY(lines[2].isEmpty());
    QCOMPARE(lines[3], QStringLiteral("Check our site for the source code "));
    QCOMPARE(lines[4], QStringLiteral("of this program as well as more editors"));
    QCOMPARE(lines[5], QStringLiteral("tutorials, utilities and code."));
    QVERIFY(lines[6].isEmpty());
    QVERIFY(lines[7].contains(u'@'));
    QVERIFY(!lines[8].isEmpty());
    QVERIFY(!text.endsWith(u'\n'));

    const QString file = writeState(QStringLiteral("about.zst"), MakeState());
    QVERIFY(window_->openFile(file));
    // An unsaved edit is made first, so that the end of the test can show that the box leaves both
    // the edit and the current file alone.
    edit("txtStage")->setText(QStringLiteral("33"));
    ModalAnswerer answerer;
    window_->findChild<QAction*>(QStringLiteral("mnuFileAbout"))->trigger();
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("About Duskvale Tarn"));
    QCOMPARE(answerer.seen[0].text, text);
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Information);
    QCOMPARE(answerer.seen[0].buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("33"));
    QCOMPARE(window_->currentFile(), file);
}

void TestEditor::exitCloses() {
    const QString file = writeState(QStringLiteral("exit.zst"), MakeState());
    QVERIFY(window_->openFile(file));
    edit("txtStage")->setText(QStringLiteral("33"));
    ModalAnswerer answerer;
    window_->findChild<QAction*>(QStringLiteral("mnuFileExit"))->trigger();
    QVERIFY(!window_->isVisible());
    // Exit closes the window at once and drops the unsaved 33 without a question; the file keeps
    // the loaded values.
    QVERIFY(answerer.seen.isEmpty());
    QCOMPARE(ReadFile(file), MakeState());
}

void TestEditor::commandLineStart_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("good file") << QStringLiteral("good");
    QTest::newRow("missing file") << QStringLiteral("missing");
    QTest::newRow("refused file") << QStringLiteral("refused");
    QTest::newRow("no file") << QStringLiteral("none");
}

void TestEditor::commandLineStart() {
    QFETCH(QString, kind);
    window_.reset();
    const QString file = dir_->filePath(QStringLiteral("cli.zs5"));
    if (kind == u"good") QVERIFY(WriteFile(file, MakeState({{Field::Stage, 61}})));
    if (kind == u"refused")
        QVERIFY(WriteFile(file, QByteArray("\x28\xb5\x2f\xfd") + QByteArray(9000, 'z')));
    // Only the refused file is compared later. The missing one cannot be hashed, and no check is
    // made on the bytes of the good one.
    const QByteArray before = kind == u"refused" ? Hash(file) : QByteArray();

    // A relative name, as typed in a terminal.
    const QString previous = QDir::currentPath();
    // The name on the command line is relative, so the process has to stand in the file's folder
    // while StartEditor() runs. The old folder is set again before the window is checked.
    QDir::setCurrent(dir_->path());
    QCommandLineParser parser;
    duskvale::DescribeCommandLine(parser);
    QStringList arguments{QStringLiteral("duskvale-editor")};
    if (kind != u"none") arguments << QStringLiteral("cli.zs5");
    QVERIFY(parser.parse(arguments));
    // Must exist before StartEditor(): a missing or refused file is told in a modal box during the
    // start, and the start would wait for its answer.
    ModalAnswerer answerer;
    window_ = std::make_unique<frmEditor>();
    duskvale::StartEditor(*window_, parser);
    QDir::setCurrent(previous);

    // The window opens in all four cases. A file that cannot be loaded leaves an empty window, not
    // a program that ends.
    QVERIFY(window_->isVisible());
    if (kind == u"good") {
        QVERIFY(answerer.seen.isEmpty());
        QCOMPARE(window_->currentFile(), file);
        QCOMPARE(edit("txtStage")->text(), QStringLiteral("61"));
        return;
    }
    QCOMPARE(answerer.seen.size(), kind == u"none" ? 0 : 1);
    QVERIFY(window_->currentFile().isEmpty());
    QVERIFY(edit("txtStage")->text().isEmpty());
    if (kind == u"missing") {
        // The message gives the full path although only the bare name was typed, so the user can
        // see in which folder it was looked for.
        QVERIFY(answerer.seen[0].details.contains(QDir::toNativeSeparators(file)));
        QVERIFY(!QFileInfo::exists(file));
    }
    if (kind == u"refused") {
        QCOMPARE(answerer.seen[0].text, duskvale::Tell(Problem(Kind::Unknown), file).text);
        QCOMPARE(Hash(file), before);
    }
}

void TestEditor::commandLineOfTheRunningGame_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("port");
    const QString none;
    QTest::newRow("bare") << QStringList{QStringLiteral("--retroarch")} << none << none;
    QTest::newRow("a port") << QStringList{QStringLiteral("--retroarch=55400")} << none
                            << QStringLiteral("55400");
    QTest::newRow("port 0") << QStringList{QStringLiteral("--retroarch=0")}
                            << QStringLiteral("--retroarch takes a port from 1 to 65535.") << none;
    QTest::newRow("past 65535") << QStringList{QStringLiteral("--retroarch=65536")}
                                << QStringLiteral("--retroarch takes a port from 1 to 65535.")
                                << none;
    QTest::newRow("not a number") << QStringList{QStringLiteral("--retroarch=x")}
                                  << QStringLiteral("--retroarch takes a port from 1 to 65535.")
                                  << none;
    QTest::newRow("and a file") << QStringList{QStringLiteral("--retroarch"),
                                               QStringLiteral("a.zst")}
                                << QStringLiteral("Give a FILE or --retroarch, not both.") << none;
    QTest::newRow("a port after a blank")
        << QStringList{QStringLiteral("--retroarch"), QStringLiteral("47213")}
        << QStringLiteral("Write the port with an equals sign: --retroarch=47213") << none;
    // A number after a blank that is no port is still meant as one, not as a FILE.
    for (const char* number : {"0", "70000", "99999999999"}) {
        QTest::newRow(
            qPrintable(QStringLiteral("no port after a blank: %1").arg(QLatin1String(number))))
            << QStringList{QStringLiteral("--retroarch"), QString::fromLatin1(number)}
            << QStringLiteral("--retroarch takes a port from 1 to 65535.") << none;
    }
    for (const char* garbage :
         {"55400x", "0x10", "-1", "1e3", "99999999999", "5 5", "\u0665\u0665"}) {
        QTest::newRow(qPrintable(QStringLiteral("not a port: %1").arg(QString::fromUtf8(garbage))))
            << QStringList{QStringLiteral("--retroarch=") + QString::fromUtf8(garbage)}
            << QStringLiteral("--retroarch takes a port from 1 to 65535.") << none;
    }
    // After --, a file of that name.
    QTest::newRow("a file so named")
        << QStringList{QStringLiteral("--"), QStringLiteral("--retroarch")} << none << none;
}

void TestEditor::commandLineOfTheRunningGame() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    QFETCH(QString, port);
    QCommandLineParser parser;
    duskvale::DescribeCommandLine(parser);
    QVERIFY(parser.parse(
        duskvale::WithOptionalPort(QStringList{QStringLiteral("duskvale-editor")} + arguments)));
    QCOMPARE(duskvale::CommandLineProblem(parser), problem);
    if (problem.isEmpty()) QCOMPARE(parser.value(QStringLiteral("retroarch")), port);
}

#ifdef Q_OS_LINUX
void TestEditor::runningGame() {
    FakeRetroArch fake;
    const std::array<std::pair<std::uint32_t, std::uint8_t>, 8> game = {{{0x7E007C, 0x02},
                                                                         {0x7E13F2, 0x63},
                                                                         {0x7E008E, 0x03},
                                                                         {0x7E13F4, 0x0A},
                                                                         {0x7E0090, 0x01},
                                                                         {0x7E0092, 0x02},
                                                                         {0x7E0086, 0x05},
                                                                         {0x7E0587, 0x04}}};
    for (const auto& [address, value] : game) fake.set(address, value);
    duskvale::CommandPort port;
    port.port = fake.port();
    QVERIFY(window_->openGame(InBackground(port)));
    QCOMPARE(window_->windowTitle(),
             QStringLiteral("[*]Dus\u2026USA) \u2013 live \u2013 Duskvale Save State Editor v1.0"));
    QVERIFY(!window_->isWindowModified());
    QCOMPARE(edit("txtHearts")->text(), QStringLiteral("99"));
    // The Backups menu says that the running game has none, rather than list a file's.
    auto* backups = Child<QMenu>(window_.get(), "mnuBackups");
    Q_EMIT backups->aboutToShow();
    QCOMPARE(backups->actions().size(), 1);
    QVERIFY(!backups->actions()[0]->isEnabled());
    QCOMPARE(backups->actions()[0]->text(), QStringLiteral("The running game has no backups"));
    QVERIFY(!backups->actions()[0]->toolTip().isEmpty());
    const auto caption = [&](Field field) {
        for (auto* label : window_->findChildren<QLabel*>(QStringLiteral("Label1"))) {
            if (label->buddy() == window_->findChild<QWidget*>(QString::fromLatin1(
                                      duskvale::Spec(field).control.data(),
                                      qsizetype(duskvale::Spec(field).control.size()))))
                return label->palette().color(QPalette::WindowText);
        }
        return QColor();
    };
    QCOMPARE(caption(Field::Hearts), QColor(Qt::white));

    // No edits: the window follows the game.
    fake.set(0x7E007C, 9);
    QTRY_COMPARE(edit("txtLives")->text(), QStringLiteral("10"));
    // An edit: held and marked, while the game goes on changing.
    edit("txtHearts")->setFocus();
    edit("txtHearts")->selectAll();
    QTest::keyClicks(edit("txtHearts"), QStringLiteral("42"));
    QVERIFY(window_->isWindowModified());
    QCOMPARE(caption(Field::Hearts), QColor(255, 221, 0));
    QCOMPARE(caption(Field::Lives), QColor(Qt::white));
    fake.set(0x7E0086, 9);
    const qsizetype reads = fake.received().size();
    QTest::qWait(3 * frmEditor::kFollowGameMs);
    QCOMPARE(fake.received().size(), reads);  // no reads while the edit is held
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("5"));

    // Ctrl+S writes the edited field alone, then shows what the game holds.
    QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(fake.at(0x7E13F2), 42);
    QCOMPARE(fake.at(0x7E0086), 9);
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("9"));
    QVERIFY(!window_->isWindowModified());
    QCOMPARE(caption(Field::Hearts), QColor(Qt::white));

    // RetroArch quits: told once, and the window keeps its values.
    ModalAnswerer answerer;
    fake.stop();
    QTRY_COMPARE(answerer.seen.size(), 1);
    QVERIFY(
        answerer.seen[0].text.contains(QStringLiteral("The window keeps the values it showed")));
    QTest::qWait(3 * frmEditor::kFollowGameMs);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(edit("txtHearts")->text(), QStringLiteral("42"));
}

void TestEditor::typingWhileTheGameIsSilent() {
    // The window takes keys while an exchange with the game waits on a peer that has gone
    // silent: a key sent while the window follows the game, and one sent while Save waits for
    // its answer, are shown before the exchange gives up.
    FakeRetroArch fake;
    for (const duskvale::FieldSpec& spec : duskvale::kFields) fake.set(spec.address, 1);
    duskvale::BackgroundGame* background = OpenInBackground(*window_, fake.port());
    QVERIFY(background);
    using Fault = FakeRetroArch::Fault;
    fake.faults({Fault::Drop, Fault::Drop, Fault::Drop, Fault::Drop, Fault::Drop, Fault::Drop,
                 Fault::Drop, Fault::Drop, Fault::Drop, Fault::Drop, Fault::Drop, Fault::Drop});
    const auto typed = [&](QLineEdit* field, char key) {
        // As the window system would send it: through the event loop, not at once.
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (key - '0'),
                                                         Qt::NoModifier, QString(QLatin1Char(key))));
        QElapsedTimer waited;
        waited.start();
        while (!field->text().endsWith(QLatin1Char(key)) && background->busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return std::pair{field->text().endsWith(QLatin1Char(key)) && background->busy(),
                         waited.elapsed()};
    };
    const qsizetype before = fake.received().size();
    QTRY_VERIFY(fake.received().size() > before && background->busy());
    edit("txtStage")->setFocus();
    edit("txtStage")->end(false);
    const auto [whileFollowing, followMs] = typed(edit("txtStage"), '7');
    QVERIFY2(whileFollowing, qPrintable(QStringLiteral("%1 ms").arg(followMs)));
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("17"));

    // Save waits on the silent game: the window still takes keys meanwhile, but no command.
    QTRY_VERIFY(!background->busy());
    ModalAnswerer answerer;
    bool keyed = false;
    qint64 saveMs = 0;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(background->busy());
        edit("txtHearts")->setFocus();
        edit("txtHearts")->end(false);
        std::tie(keyed, saveMs) = typed(edit("txtHearts"), '5');
        // A second Save while the first waits does nothing.
        QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    });
    QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY2(keyed, qPrintable(QStringLiteral("%1 ms").arg(saveMs)));
    QTRY_COMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("Save"));
    QCOMPARE(fake.at(0x7E0086), 1);
    QCOMPARE(fake.at(0x7E13F2), 1);
}

// A file's unsaved changes are dropped for the running game only once the user says so.
void TestEditor::runningGameAsksBeforeDroppingEdits() {
    const QString file = writeState(QStringLiteral("kept.zst"), MakeState());
    QVERIFY(window_->openFile(file));
    edit("txtStage")->setText(QStringLiteral("33"));
    FakeRetroArch fake;
    duskvale::CommandPort port;
    port.port = fake.port();
    {
        ModalAnswerer answerer;
        answerer.button = QStringLiteral("Cancel");
        QVERIFY(!window_->openGame(InBackground(port)));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].title, QStringLiteral("Open Running Game"));
        QVERIFY2(answerer.seen[0].text.contains(QStringLiteral("\u201Ckept.zst\u201D")),
                 qPrintable(answerer.seen[0].text));
        QCOMPARE(window_->currentFile(), file);
        QCOMPARE(edit("txtStage")->text(), QStringLiteral("33"));
        QVERIFY(fake.received().isEmpty());
    }
    ModalAnswerer answerer;
    answerer.button = QStringLiteral("Open Running Game");
    QVERIFY(window_->openGame(InBackground(port)));
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(window_->currentFile().isEmpty());
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("0"));

    // The running game's own edits are asked about too, before another way replaces them.
    edit("txtStage")->setText(QStringLiteral("44"));
    answerer.button = QStringLiteral("Cancel");
    QVERIFY(!window_->openGame(InBackground(port)));
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen[1].title, QStringLiteral("Open Running Game"));
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("44"));
    answerer.button = QStringLiteral("Open Running Game");
    QVERIFY(window_->openGame(InBackground(port)));
    QCOMPARE(answerer.seen.size(), 3);
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("0"));
}

void TestEditor::keysTypedWhileSavingStay() {
    // A key typed while a slow game is written is no part of that save: it stays as an edit.
    FakeRetroArch fake;
    for (const duskvale::FieldSpec& spec : duskvale::kFields) fake.set(spec.address, 1);
    duskvale::BackgroundGame* background = OpenInBackground(*window_, fake.port());
    QVERIFY(background);
    QTRY_VERIFY(!background->busy());
    edit("txtHearts")->setFocus();
    edit("txtHearts")->selectAll();
    QTest::keyClicks(edit("txtHearts"), QStringLiteral("42"));
    // The writes' datagram is answered late, within the time a write waits.
    fake.lateMs = 250;
    fake.faults({FakeRetroArch::Fault::None, FakeRetroArch::Fault::Late});
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(fake.received().size() >= 2 && background->busy());
        edit("txtStage")->setFocus();
        edit("txtStage")->end(false);
        QTest::keyClick(edit("txtStage"), Qt::Key_7);
    });
    QTest::keySequence(window_.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(fake.at(0x7E13F2), 42);
    QCOMPARE(fake.at(0x7E0086), 1);
    QCOMPARE(edit("txtHearts")->text(), QStringLiteral("42"));
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("17"));
    QVERIFY(window_->isWindowModified());
}

void TestEditor::runningGameLeftForAFile() {
    // A game with a name longer than a title holds, and the modified mark in it.
    FakeRetroArch fake;
    fake.status = "PLAYING super_nes," + std::string(5000, 'D') + "[*],crc32=2d0b95af";
    duskvale::CommandPort port;
    port.port = fake.port();
    QVERIFY(window_->openGame(InBackground(port)));
    QVERIFY(window_->windowTitle().size() < 300);
    QVERIFY(window_->windowTitle().contains(u" \u2013 live \u2013 "));
    QVERIFY(!window_->isWindowModified());
    const qsizetype opened = fake.received().size();
    QTRY_VERIFY(fake.received().size() > opened + 1);
    // Minimized, the window shows nothing and reads nothing; shown again, it follows again.
    window_->showMinimized();
    QTRY_VERIFY(window_->isMinimized());
    QTest::qWait(frmEditor::kFollowGameMs);
    const qsizetype minimized = fake.received().size();
    QTest::qWait(3 * frmEditor::kFollowGameMs);
    QCOMPARE(fake.received().size(), minimized);
    window_->showNormal();
    QTRY_VERIFY(fake.received().size() > minimized);
    // Once a file shows, the game is read no more.
    const QString file = writeState(QStringLiteral("left.zs9"), MakeState({{Field::Stage, 19}}));
    QVERIFY(window_->openFile(file));
    const qsizetype reads = fake.received().size();
    QTest::qWait(3 * frmEditor::kFollowGameMs);
    QCOMPARE(fake.received().size(), reads);
    QVERIFY(!window_->windowTitle().contains(u" \u2013 live"));
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("19"));
}
#endif

void TestEditor::dropLoadsOneLocalFile() {
    const QString file = writeState(QStringLiteral("drop.zs9"), MakeState({{Field::Stage, 19}}));
    const QString other = writeState(QStringLiteral("other.zs9"), MakeState());
    // Returns whether the window would take the drag, which is what decides the pointer the user
    // sees. The drop is sent separately, as the two answers can differ, see the two files below.
    const auto drag = [&](QMimeData* data) {
        QDragEnterEvent enter(QPoint(100, 60), Qt::CopyAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &enter);
        return enter.isAccepted();
    };
    const auto drop = [&](QMimeData* data) {
        QDropEvent event(QPointF(100, 60), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &event);
        return event.isAccepted();
    };

    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/drop.zs9"))});
    QMimeData text;
    text.setText(file);
    // A link to another computer and a path given as plain text are both refused at the drag
    // already: only a local file given as a URL counts.
    for (QMimeData* refused : {&remote, &text}) {
        QVERIFY(!drag(refused));
        QVERIFY(!drop(refused));
    }
    // Two files may be dropped, and are refused with a word once the drop is over.
    ModalAnswerer answerer;
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(other)});
    QVERIFY(drag(&two));
    QVERIFY(!drop(&two));
    // The message comes after the drop event has returned, hence the retry. A box opened inside
    // the event would keep the program the files came from waiting until it is answered.
    QTRY_COMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text, duskvale::TellManyDropped(2).text);
    QVERIFY(window_->currentFile().isEmpty());
    QVERIFY(edit("txtStage")->text().isEmpty());

    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(file)});
    QVERIFY(drag(&one));
    QVERIFY(drop(&one));
    QCOMPARE(window_->currentFile(), file);
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("19"));
    // A QLineEdit takes drops by itself and would put the file's path into the field. With that
    // turned off, a file dropped on a field reaches the window.
    QVERIFY(!edit("txtStage")->acceptDrops());
}

// Whatever the user's keys ask for, a copy is taken when it is offered, then a link; a source that
// offers nothing but a move is refused. After a move, the source may delete its file.
void TestEditor::dropIsNeverAMove_data() {
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<Qt::KeyboardModifiers>("keys");  // Shift asks for a move, Ctrl+Shift a link
    QTest::addColumn<Qt::DropAction>("taken");        // IgnoreAction: refused
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QTest::newRow("all offered, move asked")
        << all << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::CopyAction;
    QTest::newRow("all offered, link asked")
        << all << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << Qt::CopyAction;
    QTest::newRow("copy or move, move asked")
        << (Qt::CopyAction | Qt::MoveAction) << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << Qt::CopyAction;
    QTest::newRow("move or link") << (Qt::MoveAction | Qt::LinkAction)
                                  << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::LinkAction;
    QTest::newRow("move only") << Qt::DropActions(Qt::MoveAction)
                               << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::IgnoreAction;
}

void TestEditor::dropIsNeverAMove() {
    QFETCH(Qt::DropActions, offered);
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(Qt::DropAction, taken);
    const QString file = writeState(QStringLiteral("moved.zst"), MakeState({{Field::Stage, 23}}));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const bool accepted = taken != Qt::IgnoreAction;

    // Enter, move and drop are checked one by one because each event carries its own action. An
    // answer given only at the start could still end as a move when the button is let go.
    QDragEnterEvent enter(QPoint(100, 60), offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(window_.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted) QCOMPARE(enter.dropAction(), taken);
    QDragMoveEvent move(QPoint(110, 60), offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(window_.get(), &move);
    QCOMPARE(move.isAccepted(), accepted);
    if (accepted) QCOMPARE(move.dropAction(), taken);
    QDropEvent drop(QPointF(110, 60), offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(window_.get(), &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    if (accepted) QCOMPARE(drop.dropAction(), taken);
    QCOMPARE(window_->currentFile(), accepted ? file : QString());
    QCOMPARE(edit("txtStage")->text(), accepted ? QStringLiteral("23") : QString());
    // The drag here has no real source that could delete the file, so the check that counts is the
    // action above; this one shows that the window itself does not remove it.
    QVERIFY(QFileInfo::exists(file));
}

void TestEditor::icons() {
    QVERIFY(!window_->windowIcon().isNull());
    QVERIFY(window_->windowIcon().availableSizes().contains(QSize(32, 32)));

    // The Windows icon: one 32 x 32 image, 8 bits per pixel, 256 colours, with a mask.
    const QByteArray ico =
        ReadFile(QStringLiteral(DUSKVALE_SOURCE_DIR "/data/icons/duskvale-editor.ico"));
    // The file header of 22 bytes, the picture's header of 40, 256 colours of 4 bytes, 32 * 32
    // pixels of one byte and a mask of 32 rows of 4 bytes: 2238 in all. The size is checked first,
    // so the reads below stay within the data.
    QCOMPARE(ico.size(), 22 + 40 + 256 * 4 + 32 * 32 + 32 * 4);
    // Reads two bytes with the lower one first. The casts to quint8 matter, since a char may be
    // signed and a byte above 127 would come out negative.
    const auto u16 = [&](int at) { return int(quint8(ico[at])) | int(quint8(ico[at + 1])) << 8; };
    QCOMPARE(u16(2), 1);  // an icon
    QCOMPARE(u16(4), 1);  // one image
    QCOMPARE(int(quint8(ico[6])), 32);
    QCOMPARE(int(quint8(ico[7])), 32);
    QCOMPARE(u16(12), 8);
    // The picture starts at byte 22, after the file header. The depth stands in both headers, and
    // the two must agree.
    QCOMPARE(u16(22 + 14), 8);
    QCOMPARE(u16(22 + 32), 256);

    // The pixels built into the program are the installed 32 x 32 picture's.
    const QImage installed(
        QStringLiteral(DUSKVALE_SOURCE_DIR "/data/icons/hicolor/32x32/duskvale-editor.png"));
    QCOMPARE(installed.size(), QSize(32, 32));
    // The installed picture takes the same way through a pixmap as the icon's, and both are turned
    // into one format, so that only differing pixels can fail the comparison.
    QCOMPARE(window_->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
             QPixmap::fromImage(installed).toImage().convertToFormat(QImage::Format_ARGB32));
}

void TestEditor::speaks(bool german) {
    QCOMPARE(window_->windowTitle(), kTitleText.in(german));
    const QList<QLabel*> labels = window_->findChildren<QLabel*>(QStringLiteral("Label1"));
    QCOMPARE(labels.size(), 8);
    for (QLabel* label : labels) {
        QCOMPARE(label->text(), kCaptionTexts[label->property("index").toInt()].in(german));
        // Clear of every field, in the window, whatever the language's words.
        QVERIFY(window_->centralWidget()->rect().contains(label->geometry()));
        for (const duskvale::FieldSpec& spec : duskvale::kFields) {
            const QRect field = Child<QWidget>(window_.get(), spec.control.data())->geometry();
            QVERIFY2(!label->geometry().intersects(field),
                     qPrintable(label->text() + QStringLiteral(" over ") +
                                QLatin1String(spec.control.data())));
        }
        QVERIFY(!label->geometry().intersects(bar()->geometry()));
    }

    const QList<QAction*> top = window_->menuBar()->actions();
    QCOMPARE(top.size(), 4);
    for (int i = 0; i < 4; ++i) QCOMPARE(top[i]->text(), kMenuTexts[i].in(german));
    const QList<QAction*> items = top[0]->menu()->actions();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0]->text(), kMenuTexts[4].in(german));
    QCOMPARE(items[1]->text(), kMenuTexts[5].in(german));
    QCOMPARE(items[3]->text(), kMenuTexts[6].in(german));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(top[2]->menu()->actions().value(i)->text(), kMenuTexts[7 + i].in(german));
    // The Backups menu before any load.
    QMenu* backups = top[1]->menu();
    QVERIFY(backups);
    Q_EMIT backups->aboutToShow();
    QCOMPARE(backups->actions().value(0)->text(), german ? QStringLiteral("Kein Spielstand geladen")
                                                         : QStringLiteral("No state is loaded"));

    for (int i = 0; i < 6; ++i)
        QCOMPARE(combo("cboWeapon")->itemText(i), kWeaponTexts[i].in(german));
    // The ranges, in the entries' own words.
    QCOMPARE(edit("txtLives")->toolTip(), german ? QStringLiteral("Eine Zahl von 1 bis 50")
                                                 : QStringLiteral("A number from 1 to 50"));
    QCOMPARE(
        combo("cboWeapon")->accessibleDescription(),
        QStringLiteral("%1 %2 %3")
            .arg(kWeaponTexts[0].in(german), german ? QStringLiteral("bis") : QStringLiteral("to"),
                 kWeaponTexts[5].in(german)));
    // Each entry keeps its number, the byte it stands for; the English ones are the field map's.
    for (const duskvale::FieldSpec& spec : duskvale::kFields) {
        QWidget* control = Child<QWidget>(window_.get(), spec.control.data());
        QCOMPARE(control->accessibleName() != QLatin1String(spec.name.data()), german);
        if (spec.kind != duskvale::FieldKind::List) continue;
        for (int i = 0; i < int(spec.entries.size()); ++i) {
            const QString entry = combo(spec.control.data())->itemText(i);
            QVERIFY(entry.startsWith(QString::number(i) + u'-'));
            if (!german) QCOMPARE(entry, QLatin1String(spec.entries[std::size_t(i)].data()));
        }
    }

    QCOMPARE(duskvale::AboutTitle(),
             german ? QStringLiteral("Über Duskvale Tarn") : QStringLiteral("About Duskvale Tarn"));
    QCOMPARE(duskvale::AboutText().split(QStringLiteral("\r\n")).value(4),
             german ? QStringLiteral("dieses Programms sowie weitere Editoren,")
                    : QStringLiteral("of this program as well as more editors"));

    const QStringList filters = window_->fileDialog()->nameFilters();
    QCOMPARE(filters.size(), kFilterPatterns.size());
    for (qsizetype i = 0; i < filters.size(); ++i)
        QVERIFY2(filters[i].endsWith(kFilterPatterns[i]), qPrintable(filters[i]));
    QCOMPARE(filters[0], german ? QStringLiteral("ZSNES-Spielstände (*.zs*)")
                                : QStringLiteral("Zsnes Savestates(*.zs*)"));

    QCommandLineParser parser;
    duskvale::DescribeCommandLine(parser);
    QVERIFY(parser.applicationDescription().startsWith(
        german ? QStringLiteral("Bearbeitet die Werte") : QStringLiteral("Edits the values")));
    QVERIFY(
        parser.helpText().contains(german ? QStringLiteral("[DATEI]") : QStringLiteral("[FILE]")));

    // Qt's own texts, as in a field's menu, in the same language where the system has them.
    const std::unique_ptr<QMenu> menu(edit("txtLives")->createStandardContextMenu());
    const bool qtInGerman =
        german && QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                    QStringLiteral("/qtbase_de.qm"));
    QCOMPARE(menu->actions().value(0)->text().startsWith(QStringLiteral("&Undo")), !qtInGerman);
}

void TestEditor::speaksTheLocalesLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("german");
    QTest::newRow("C") << QStringLiteral("C") << false;
    QTest::newRow("en_US") << QStringLiteral("en_US") << false;
    QTest::newRow("en_GB") << QStringLiteral("en_GB") << false;
    QTest::newRow("fr_FR, which has no translation") << QStringLiteral("fr_FR") << false;
    QTest::newRow("de_DE") << QStringLiteral("de_DE") << true;
    QTest::newRow("de_AT") << QStringLiteral("de_AT") << true;
    QTest::newRow("de_CH") << QStringLiteral("de_CH") << true;
}

void TestEditor::speaksTheLocalesLanguage() {
    QFETCH(QString, locale);
    QFETCH(bool, german);
    const duskvale::Translations translations{QLocale(locale)};
    QCOMPARE(translations.language(), german ? QStringLiteral("de") : QStringLiteral("en"));
    restart();
    speaks(german);
    if (QTest::currentTestFailed()) return;

    // A message of the window's own, in the same language.
    ModalAnswerer answerer;
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(writeState(QStringLiteral("a.zst"), MakeState())),
                 QUrl::fromLocalFile(writeState(QStringLiteral("b.zst"), MakeState()))});
    QDragEnterEvent enter(QPoint(100, 60), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    QDropEvent drop(QPointF(100, 60), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    QTRY_COMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, german ? QStringLiteral("Laden") : QStringLiteral("Load"));
    QVERIFY2(answerer.seen[0].text.startsWith(german ? QStringLiteral("Legen Sie nur einen")
                                                     : QStringLiteral("Drop one save state")),
             qPrintable(answerer.seen[0].text));

    // The refusals and questions of the file steps, with a field's name in them, too.
    QVERIFY(!window_->openFile(dir_->filePath(QStringLiteral("none.zst"))));
    QVERIFY(window_->openFile(dir_->filePath(QStringLiteral("a.zst"))));
    edit("txtLives")->clear();
    window_->findChild<QAction*>(QStringLiteral("mnuFileSave"))->trigger();
    QCOMPARE(answerer.seen.size(), 3);
    QVERIFY2(answerer.seen[1].text.startsWith(
                 german ? QStringLiteral("\u201Enone.zst\u201C wurde nicht gefunden")
                        : QStringLiteral("\u201Cnone.zst\u201D could not be found")),
             qPrintable(answerer.seen[1].text));
    QVERIFY2(answerer.seen[1].details.startsWith(german ? QStringLiteral("Datei: ")
                                                        : QStringLiteral("File: ")),
             qPrintable(answerer.seen[1].details));
    QCOMPARE(answerer.seen[2].title, german ? QStringLiteral("Speichern") : QStringLiteral("Save"));
    QVERIFY2(answerer.seen[2].text.startsWith(german ? QStringLiteral("Das Feld Leben ist leer.")
                                                     : QStringLiteral("Lives is empty.")),
             qPrintable(answerer.seen[2].text));
}

void TestEditor::speaksTheSystemsLanguage() {
    // As at start: the system's locale chooses.
    const duskvale::Translations translations;
    // The expected language comes from the environment and not from Translations, so the test
    // holds on a German machine as well as on an English one.
    const bool german = SystemAsksForGerman();
    QCOMPARE(translations.language(), german ? QStringLiteral("de") : QStringLiteral("en"));
    restart();
    speaks(german);
}

void TestEditor::styleReadsExtensionIconsWhenUsed() {
    const QString name = QApplication::style()->name();
    {
        // The application's style as at start, over a style that counts the icons read from it.
        auto* counting = new CountingStyle(QStyleFactory::create(name));
        QApplication::setStyle(new duskvale::LazyIconStyle(counting));
        const auto restore =
            qScopeGuard([&] { QApplication::setStyle(QStyleFactory::create(name)); });
        restart();
        // The menu bar's hidden extension button holds its icon from the start, unread.
        auto* extension =
            window_->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(extension);
        QVERIFY(!extension->icon().isNull());
        const auto reads = [&] {
            return counting->asked.value(QStyle::SP_ToolBarHorizontalExtensionButton);
        };
        QCOMPARE(reads(), 0);
        // Its first use reads it, once, and each use gives what the style's own icon gives at
        // that use (Qt 6.8's Fusion draws a second pixmap of one size unlike its first).
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
        const QIcon own =
            plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, extension);
        const QImage first = extension->icon().pixmap(16).toImage();
        QVERIFY(!first.isNull());
        QCOMPARE(reads(), 1);
        QCOMPARE(first, own.pixmap(16).toImage());
        QCOMPARE(extension->icon().pixmap(16).toImage(), own.pixmap(16).toImage());
        QVERIFY(!extension->icon().pixmap(32).isNull());
        QCOMPARE(reads(), 1);
        window_.reset();
    }

    const duskvale::LazyIconStyle lazy(name);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
    QVERIFY(plain);
    // The extension buttons' icons, handed out unread, and an icon of another kind, which is
    // the wrapped style's own: each draws and measures as the plain style's does.
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_MessageBoxInformation}) {
        const QIcon given = lazy.standardIcon(which);
        const QIcon own = plain->standardIcon(which);
        QVERIFY(!given.isNull());
        QCOMPARE(given.availableSizes(), own.availableSizes());
        for (const int side : {8, 16, 32}) {
            QCOMPARE(given.actualSize(QSize(side, side)), own.actualSize(QSize(side, side)));
            QCOMPARE(given.pixmap(side).toImage(), own.pixmap(side).toImage());
        }
        QImage drawn(24, 24, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QImage expected = drawn;
        QPainter painter(&drawn);
        lazy.standardIcon(which).paint(&painter, drawn.rect());
        painter.end();
        painter.begin(&expected);
        own.paint(&painter, expected.rect());
        painter.end();
        QCOMPARE(drawn, expected);
    }
}

void TestEditor::reloadsWhenFileChangesOnDisk() {
    const QString file = writeState(QStringLiteral("watch.zst"), MakeState());
    QVERIFY(window_->openFile(file));
    ModalAnswerer answerer;

    // The emulator truncates the slot and writes it anew; the window waits for the whole file.
    QFile slot(file);
    QVERIFY(slot.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(slot.flush());
    // Two looks find an empty file, fewer than the eight after which it is told. The window must
    // wait without a word and keep its values.
    QTest::qWait(kSettleMs * 2);
    const QByteArray next = MakeState({{Field::Stage, 42}});
    QCOMPARE(slot.write(next), next.size());
    slot.close();
    QTRY_COMPARE_WITH_TIMEOUT(edit("txtStage")->text(), QStringLiteral("42"), 5000);
    QVERIFY(answerer.seen.isEmpty());

    // Replaced by a new file under the same name: still followed.
    const QString other = writeState(QStringLiteral("other.zst"), MakeState({{Field::Stage, 43}}));
    // The name goes away for a moment and comes back as a different file. A watch tied to the old
    // file would end here, so the window must also find the new one by its name.
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(other, file));
    QTRY_COMPARE_WITH_TIMEOUT(edit("txtStage")->text(), QStringLiteral("43"), 5000);

    // A file that stays unusable is told once.
    QVERIFY(QFile::resize(file, 10));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, kAllTriesMs * 3);
    // Unasked: it says that another program changed the file, and what the window keeps.
    QVERIFY2(answerer.seen[0].text.startsWith(
                 QStringLiteral("Another program changed or replaced \u201Cwatch.zst\u201D")),
             qPrintable(answerer.seen[0].text));
    QCOMPARE(answerer.seen[0].text, duskvale::TellChanged(Problem(Kind::Unknown), file).text);
    QVERIFY(
        answerer.seen[0].text.endsWith(QStringLiteral("The window keeps the values it showed.")));
    QVERIFY(answerer.seen[0].details.contains(QDir::toNativeSeparators(file)));
    // The values of the last good reading stay in the window, as the message says.
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("43"));
}

void TestEditor::keepsEditsWhenFileChangesOnDisk() {
    const QString file = writeState(QStringLiteral("edits.zst"), MakeState());
    QVERIFY(window_->openFile(file));
    edit("txtStage")->setText(QStringLiteral("30"));
    QVERIFY(WriteFile(file, MakeState({{Field::Stage, 44}, {Field::Hearts, 8}})));
    // Time for about three looks. The change on disk is seen in that time, but a window with edits
    // does not load it, or the 30 would be lost.
    QTest::qWait(kSettleMs * 3);
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("30"));

    ModalAnswerer answerer;
    answerer.button = QStringLiteral("Save Anyway");
    window_->findChild<QAction*>(QStringLiteral("mnuFileSave"))->trigger();
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Question);
    QVERIFY(answerer.seen[0].text.contains(QStringLiteral("your changes to Current Stage")));
    // The stage the user changed is written; the hearts the emulator saved stay, and show.
    QCOMPARE(ReadFile(file), MakeState({{Field::Stage, 30}, {Field::Hearts, 8}}));
    QCOMPARE(edit("txtHearts")->text(), QStringLiteral("8"));
    QVERIFY(!window_->isWindowModified());
}

void TestEditor::noReloadWhileSaveAsks() {
    const QString file = writeState(QStringLiteral("asks.zst"), MakeState());
    QVERIFY(window_->openFile(file));
    // An edit, so that Save asks; the test undoes it while the question waits (the box is
    // modal to a user), so that once it is answered the follower finds no edits.
    edit("txtHearts")->setText(QStringLiteral("9"));
    // The edit before this line holds back the reload, and the change makes Save ask its question.
    // Both are needed to bring up the box.
    QVERIFY(WriteFile(file, MakeState({{Field::Stage, 44}})));
    ModalAnswerer answerer;
    answerer.button = QStringLiteral("Cancel");
    QString shownWhileAsked;
    answerer.whileOpen = [&](QMessageBox*) {
        // 27 is what the file was loaded with, so the window has no edits left while the box is
        // open. From then on only the open question holds back the reload, and that is what this
        // test is after.
        edit("txtHearts")->setText(QStringLiteral("27"));
        QTest::qWait(kSettleMs * 3);
        shownWhileAsked = edit("txtStage")->text();
    };
    window_->findChild<QAction*>(QStringLiteral("mnuFileSave"))->trigger();
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Question);
    // Still the stage as it was first loaded. A reload behind the question would change the values
    // that the user is being asked about.
    QCOMPARE(shownWhileAsked, QStringLiteral("14"));
    // Once the question is answered, the change is looked at, and the window has no edits.
    QTRY_COMPARE_WITH_TIMEOUT(edit("txtStage")->text(), QStringLiteral("44"), 5000);
    // The question was answered with Cancel, so the file still has what the other program wrote.
    QCOMPARE(ByteOf(ReadFile(file), Field::Stage), 44);
}

void TestEditor::noReloadWhileLoadTells() {
    const QString first = writeState(QStringLiteral("first.zst"), MakeState());
    // Enemy 9 is no entry of its list, so loading this file opens a note. That gives the time in
    // which the first file can change.
    const QString second = writeState(QStringLiteral("second.zst"),
                                      MakeState({{Field::Stage, 19}, {Field::Enemy, 9}}));
    QVERIFY(window_->openFile(first));
    ModalAnswerer answerer;
    answerer.pick = second;
    QString shownWhileTold;
    // The first file changes on disk while the second one's note on Enemy Health is open.
    answerer.whileOpen = [&](QMessageBox*) {
        QVERIFY(WriteFile(first, MakeState({{Field::Stage, 44}})));
        QTest::qWait(kSettleMs * 3);
        shownWhileTold = edit("txtStage")->text();
    };
    window_->findChild<QAction*>(QStringLiteral("mnuFileLoad"))->trigger();
    QCOMPARE(answerer.seen.size(), 2);
    QVERIFY(answerer.seen[1].text.contains(QStringLiteral("Enemy Health: 9")));
    // The second file's stage, not the first one's 44: the fields already belong to the new file
    // while its note is open, so a change to the old one must not reach them.
    QCOMPARE(shownWhileTold, QStringLiteral("19"));
    QCOMPARE(window_->currentFile(), second);
    // The wait is repeated after the note is closed, as a change held back during the note could
    // otherwise be acted on now.
    QTest::qWait(kSettleMs * 3);
    QCOMPARE(edit("txtStage")->text(), QStringLiteral("19"));
    QCOMPARE(answerer.seen.size(), 2);
}

void TestEditor::followsFileBackAfterLongAbsence() {
    const QString file = writeState(QStringLiteral("away.zst"), MakeState());
    QVERIFY(window_->openFile(file));
    ModalAnswerer answerer;
    QVERIFY(QFile::remove(file));
    // A file that is missing counts as unusable and is told after the same number of looks, since
    // an emulator may take it away only to write it anew.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, kAllTriesMs * 3);
    QCOMPARE(answerer.seen[0].text, duskvale::TellChanged(Problem(Kind::NotFound), file).text);
    QVERIFY(answerer.seen[0].details.contains(Reason(ENOENT)));

    // Other files coming and going in the folder tell nothing new.
    writeState(QStringLiteral("other.zs1"), MakeState());
    // The window hears of changes in the folder as well, or it could not notice the file's return.
    // A stranger's file must not make it tell the same loss again.
    QTest::qWait(kSettleMs * 3);
    QCOMPARE(answerer.seen.size(), 1);

    writeState(QStringLiteral("away.zst"), MakeState({{Field::Stage, 47}}));
    QTRY_COMPARE_WITH_TIMEOUT(edit("txtStage")->text(), QStringLiteral("47"), 5000);
    // The return is shown by the new values alone; no message announces it.
    QCOMPARE(answerer.seen.size(), 1);
    // And it is followed on from there.
    QVERIFY(WriteFile(file, MakeState({{Field::Stage, 48}})));
    QTRY_COMPARE_WITH_TIMEOUT(edit("txtStage")->text(), QStringLiteral("48"), 5000);
}

void TestEditor::followsReplaceWhileOldFileIsHeld() {
#ifdef Q_OS_WIN
    QSKIP("Windows renames nothing over a file that another program holds open without sharing "
          "its deletion, as Qt holds it");
#endif
    const QString file = writeState(QStringLiteral("held.zst"), MakeState());
    QVERIFY(window_->openFile(file));
    ModalAnswerer answerer;
    // Another program keeps the old file open while a new one is renamed over it.
    QFile held(file);
    QVERIFY(held.open(QIODevice::ReadOnly));
    const QString next = writeState(QStringLiteral("next.zst"), MakeState({{Field::Stage, 43}}));
    QCOMPARE(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()),
             0);
    QTRY_COMPARE_WITH_TIMEOUT(edit("txtStage")->text(), QStringLiteral("43"), 5000);
    // The new file is the one followed from now on.
    QVERIFY(WriteFile(file, MakeState({{Field::Stage, 45}})));
    QTRY_COMPARE_WITH_TIMEOUT(edit("txtStage")->text(), QStringLiteral("45"), 5000);
    QVERIFY(answerer.seen.isEmpty());
}

// Makes the QApplication that the widgets need and runs the slots. The class is declared in this
// .cpp file, so the moc output is included below it; without that, its signals and slots would not
// link.
QTEST_MAIN(TestEditor)
#include "test_editor.moc"
