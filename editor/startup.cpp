// SPDX-License-Identifier: GPL-3.0-or-later
// The parser's description of the command line, and the start: --help and --version are
// answered from the bare arguments before any window system is needed; otherwise the
// application is made, and the window is shown and handed a named file for the same load as
// the Load dialog.
#include "startup.h"

#include "buildinfo.h"
#include "frmeditor.h"
#include "lazyiconstyle.h"
#include "plaintext.h"
#include "state/files/backups.h"
#include "state/formats/filetypes.h"
#include "translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace duskvale {

namespace {

// The endings of every emulator's states, a range of them as its first and last: ".zst, .zs1 to
// .zs9, .000 to .009, …".
QString StateNames() {
    QStringList names;
    for (const FileType* type : FileTypes()) {
        for (const QString& name : type->names) {
            const auto [first, last] = EndsOf(name);
            const QString ending = first.mid(first.indexOf(u'.'));
            names << (first == last ? ending
                                    //: A range of file names' endings: ".zs1 to .zs9".
                                    : QCoreApplication::translate("CommandLine", "%1 to %2")
                                          .arg(ending, last.mid(last.indexOf(u'.'))));
        }
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

void DescribeCommandLine(QCommandLineParser& parser) {
    const QString backups = Backups::DefaultRoot();
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine",
                                    "Edits the values in Duskvale save states of ZSNES, Snes9x, "
                                    "RetroArch, Mednafen, bsnes and Mesen-S.") +
        QStringLiteral("\n\n") +
        //: Where the backups are kept: %1 is how many of each state stay, %2 the folder.
        QCoreApplication::translate(
            "CommandLine",
            "Before it first writes a state in a run, it keeps a copy of the state as it was,\n"
            "the newest %1 of each state, in a folder named after the state's file in\n  %2\n"
            "Each copy is named by the time (UTC) it was kept. To put one back, choose it in\n"
            "the window's Backups menu, or close the emulator and copy it over the state.")
            .arg(Backups::kKept)
            .arg(backups.isEmpty()
                     //: In place of the backups' folder when there is none.
                     ? QCoreApplication::translate(
                           "CommandLine",
                           "(none now: the home folder is not set to an absolute "
                           "folder, nor XDG_DATA_HOME)")
                     // The folder is named by the environment: shown on one line, its
                     // control characters as their pictures, never passed to the terminal.
                     : OneLine(QDir::toNativeSeparators(backups))));
    parser.addHelpOption();
    parser.addVersionOption();
    //: The name of the command line's file argument, as in the usage line.
    const QString file = QCoreApplication::translate("CommandLine", "FILE");
    parser.addPositionalArgument(
        file,
        //: %1 lists the names of the save states.
        QCoreApplication::translate("CommandLine", "A save state to load at start (%1).")
            .arg(StateNames()),
        u'[' + file + u']');
    //: The name of the running game's options' value, as in their descriptions.
    const QString port = QCoreApplication::translate("CommandLine", "PORT");
    parser.addOption({QStringLiteral("retroarch"),
                      QCoreApplication::translate(
                          "CommandLine",
                          "Opens the game running in RetroArch instead of a FILE, through "
                          "RetroArch's network commands on this computer at PORT (without "
                          "one, the port in retroarch.cfg, or 55355)."),
                      port});
    parser.addOption({QStringLiteral("usb2snes"),
                      QCoreApplication::translate(
                          "CommandLine",
                          "Opens the running game through the usb2snes server (QUsb2Snes or "
                          "SNI: an FXPak Pro, an emulator) on this computer at PORT (without "
                          "one, 23074)."),
                      port});
    parser.addOption({QStringLiteral("nwa"),
                      QCoreApplication::translate(
                          "CommandLine",
                          "Opens the game running in an emulator through its emulator network "
                          "access on this computer at PORT (without one, 48879)."),
                      port});
}

namespace {

// The options that open a running game, each with its way.
constexpr std::array<std::pair<const char*, RunningWay>, 3> kGameOptions = {
    {{"retroarch", RunningWay::RetroArch},
     {"usb2snes", RunningWay::Usb2Snes},
     {"nwa", RunningWay::Nwa}}};

}  // namespace

QStringList WithOptionalPort(QStringList arguments) {
    for (QString& argument : arguments) {
        if (argument == u"--") break;
        for (const auto& [name, way] : kGameOptions) {
            if (argument == QStringLiteral("--") + QLatin1String(name)) argument += u'=';
        }
    }
    return arguments;
}

namespace {

bool IsDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// What a number after a bare option of the running game gets: the equals sign it lacks, or,
// where it is no port, the ports the option takes.
QString PortAfterBlank(const QString& option, const QString& written) {
    bool number = false;
    const uint port = written.toUInt(&number);
    if (number && port >= 1 && port <= 65535)
        return QCoreApplication::translate("CommandLine",
                                           "Write the port with an equals sign: %1=%2")
            .arg(option)
            .arg(port);
    return QCoreApplication::translate("CommandLine", "%1 takes a port from 1 to 65535.")
        .arg(option);
}

}  // namespace

QString CommandLineProblem(const QCommandLineParser& parser) {
    const qsizetype files = parser.positionalArguments().size();
    if (files > 1) return QCoreApplication::translate("CommandLine", "Give at most one FILE.");
    QStringList given;
    for (const auto& [name, way] : kGameOptions)
        if (parser.isSet(QLatin1String(name))) given << QLatin1String(name);
    if (given.isEmpty()) return {};
    if (given.size() > 1)
        return QCoreApplication::translate("CommandLine",
                                           "Give only one of --retroarch, --usb2snes and --nwa.");
    const QString option = QStringLiteral("--") + given.first();
    if (files > 0) {
        // A port written after a blank, as other programs take a value, is taken for a FILE.
        const QString written = parser.positionalArguments().first();
        if (parser.value(given.first()).isEmpty() && IsDigits(written))
            return PortAfterBlank(option, written);
        return QCoreApplication::translate("CommandLine", "Give a FILE or %1, not both.")
            .arg(option);
    }
    const QString port = parser.value(given.first());
    bool ok = port.isEmpty();
    if (!ok) {
        const uint number = port.toUInt(&ok);
        ok = ok && number >= 1 && number <= 65535;
    }
    return ok ? QString()
              : QCoreApplication::translate("CommandLine", "%1 takes a port from 1 to 65535.")
                    .arg(option);
}

QString HelpText(const QCommandLineParser& parser) {
    // The parser shows every value as "--name <VALUE>", which reads as if it were required; the
    // same width, so the descriptions stay in their column.
    const QString value = QCoreApplication::translate("CommandLine", "PORT");
    QString text = parser.helpText();
    for (const auto& [name, way] : kGameOptions) {
        text.replace(QStringLiteral("--%1 <%2>").arg(QLatin1String(name), value),
                     QStringLiteral("--%1[=%2]").arg(QLatin1String(name), value));
    }
    return text;
}

void StartEditor(frmEditor& window, const QCommandLineParser& parser) {
    window.show();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) window.openFile(QFileInfo(files.first()).absoluteFilePath());
    for (const auto& [name, way] : kGameOptions) {
        if (!parser.isSet(QLatin1String(name))) continue;
        const QString port = parser.value(QLatin1String(name));
        window.openGame(
            way, port.isEmpty() ? std::nullopt : std::optional<quint16>(quint16(port.toUInt())));
    }
}

namespace {

// The options that Qt's application objects take for themselves (the window system's, the
// style's), which they remove before the editor's parser sees the command line; those of the
// first list take a value.
const QStringList& ToolkitOptionsWithValue() {
    static const QStringList options = {QStringLiteral("platform"),
                                        QStringLiteral("platformpluginpath"),
                                        QStringLiteral("platformtheme"),
                                        QStringLiteral("plugin"),
                                        QStringLiteral("qwindowgeometry"),
                                        QStringLiteral("geometry"),
                                        QStringLiteral("qwindowtitle"),
                                        QStringLiteral("title"),
                                        QStringLiteral("qwindowicon"),
                                        QStringLiteral("icon"),
                                        QStringLiteral("session"),
                                        QStringLiteral("display"),
                                        QStringLiteral("name"),
                                        QStringLiteral("style"),
                                        QStringLiteral("stylesheet"),
                                        QStringLiteral("visual"),
                                        QStringLiteral("ncols"),
                                        QStringLiteral("cmap"),
                                        QStringLiteral("im"),
                                        QStringLiteral("inputstyle"),
                                        QStringLiteral("qmljsdebugger")};
    return options;
}

const QStringList& ToolkitFlags() {
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                      QStringLiteral("sync"),    QStringLiteral("testability")};
    return flags;
}

// The command line without the toolkit's own options.
QStringList WithoutToolkitOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i == 0 || argument == u"--" || !argument.startsWith(u'-') ||
            argument.startsWith(u"--")) {
            kept << argument;
            if (argument == u"--") kept << arguments.mid(i + 1);
            if (argument == u"--") break;
            continue;
        }
        const QString name = argument.mid(1).section(u'=', 0, 0);
        if (ToolkitFlags().contains(name)) continue;
        if (ToolkitOptionsWithValue().contains(name)) {
            if (!argument.contains(u'=')) ++i;  // its value follows
            continue;
        }
        kept << argument;
    }
    return kept;
}

// Why the command line is refused, with the usage.
QString Refusal(const QCommandLineParser& parser) {
    return CommandLineProblem(parser) + QStringLiteral("\n\n") + HelpText(parser);
}

// Answers --help and --version, and refuses an unknown option or a second FILE, then ends the
// program, before any window system is asked for, so that terminals and man-page tools get
// their answer and exit status without a display. Other command lines return; among them
// --help-all, which lists the toolkit's options too.
void AnswerWithoutWindows(int& argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    arguments = WithOptionalPort(WithoutToolkitOptions(arguments));
    const bool parsed = parser.parse(arguments);
    if (parsed && parser.isSet(QStringLiteral("help-all"))) return;
    if (const QString problem = parsed ? CommandLineProblem(parser) : QString();
        !problem.isEmpty()) {
        const QCoreApplication core(argc, argv);  // the program's name in the usage line
        const Translations translations;
        QCommandLineParser told;  // described in the user's language
        DescribeCommandLine(told);
        told.parse(arguments);
        std::fputs(qPrintable(Refusal(told)), stderr);
        std::exit(2);
    }
    if (parsed && !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version")))
        return;
    QCoreApplication core(argc, argv);
    const Translations translations;
    QCommandLineParser told;
    DescribeCommandLine(told);
    if (told.parse(arguments) && told.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(HelpText(told)), stdout);
        std::exit(0);
    }
    told.process(arguments);
}

}  // namespace

int RunEditor(int argc, char* argv[],
              const std::function<void(QApplication&, frmEditor&)>& started) {
    QCoreApplication::setApplicationName(QStringLiteral(DUSKVALE_APP_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(DUSKVALE_VERSION));
    AnswerWithoutWindows(argc, argv);
#ifdef __MINGW32__
    // Qt keeps a thread's stack for compiled regular expressions in a thread_local, which the
    // WebSocket's handshake makes on the running game's thread. The mingw runtime frees a
    // thread's emulated TLS before it runs the thread's thread_local destructors: at that
    // thread's end the stack's destructor reads freed memory, and the lock the runtime holds
    // around it stays taken, so that the program hangs at its exit. Matched without the JIT, no
    // such stack is made. A player's own choice stands.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT")) qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif

    QApplication app(argc, argv);
    // The style the platform or the command line chose, but the menu bar's hidden extension
    // button does not have its icon read and decoded before the first frame.
    QApplication::setStyle(new LazyIconStyle(QApplication::style()->name()));
    QApplication::setDesktopFileName(QStringLiteral(DUSKVALE_APP_ID));
    QApplication::setWindowIcon(frmEditor::icon());
    // The system's language, where the editor has a translation into it.
    const Translations translations;

    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(WithOptionalPort(QCoreApplication::arguments()));
    if (!CommandLineProblem(parser).isEmpty()) {
        std::fputs(qPrintable(Refusal(parser)), stderr);
        return 2;
    }

    frmEditor window;
    StartEditor(window, parser);
    // Closed while it opened what the command line named: closing the last window quits only a
    // running event loop, and this one would run on with no window.
    if (!window.isVisible()) return 0;
    if (started) started(app, window);
    return app.exec();
}

}  // namespace duskvale
