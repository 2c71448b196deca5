// SPDX-License-Identifier: GPL-3.0-or-later
// The parser's description of the command line, and the start: --help and --version are
// answered from the bare arguments before any window system is needed; otherwise the
// application is made, and the window is shown and handed a named file for the same load as
// the Load dialog.
#include "startup.h"

#include "buildinfo.h"
#include "frmeditor.h"
#include "lazyiconstyle.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

#include <cstdio>

namespace duskvale {

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Edits Duskvale save states of ZSNES."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A save state (.zst, .zs1 to .zs9) to load at start."),
        QStringLiteral("[FILE]"));
}

void StartEditor(frmEditor& window, const QCommandLineParser& parser) {
    window.show();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) window.openFile(QFileInfo(files.first()).absoluteFilePath());
}

namespace {

// Answers --help and --version and ends the program, before any window system is asked for,
// so that terminals and man-page tools get them without a display. Other command lines return;
// among them those with the window system's own options (-platform, -display), which only the
// application knows, and --help-all, which lists them.
void AnswerWithoutWindows(int& argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    if (!parser.parse(arguments) || parser.isSet(QStringLiteral("help-all"))) return;
    if (!parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version"))) return;
    QCoreApplication core(argc, argv);
    parser.process(core);
}

}  // namespace

int RunEditor(int argc, char* argv[],
              const std::function<void(QApplication&, frmEditor&)>& started) {
    QCoreApplication::setApplicationName(QStringLiteral(DUSKVALE_APP_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(DUSKVALE_VERSION));
    AnswerWithoutWindows(argc, argv);

    QApplication app(argc, argv);
    // The style the platform or the command line chose, but the menu bar's hidden extension
    // button does not have its icon read and decoded before the first frame.
    QApplication::setStyle(new LazyIconStyle(QApplication::style()->name()));
    QApplication::setDesktopFileName(QStringLiteral(DUSKVALE_APP_ID));
    QApplication::setWindowIcon(frmEditor::icon());

    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(app);
    if (parser.positionalArguments().size() > 1) {
        std::fputs(qPrintable(QStringLiteral("Give at most one FILE.\n\n") + parser.helpText()),
                   stderr);
        return 2;
    }

    frmEditor window;
    StartEditor(window, parser);
    if (started) started(app, window);
    return app.exec();
}

}  // namespace duskvale
