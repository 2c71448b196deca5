// The parser's description of the command line, and the start that shows the window and hands
// a named file to the same load as the Load dialog.
#include "startup.h"

#include "buildinfo.h"
#include "frmeditor.h"

#include <QApplication>
#include <QFileInfo>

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

int RunEditor(int argc, char* argv[],
              const std::function<void(QApplication&, frmEditor&)>& started) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(DUSKVALE_APP_NAME));
    QApplication::setApplicationVersion(QStringLiteral(DUSKVALE_VERSION));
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
