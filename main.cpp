// Starts the editor: reads the command line, shows the one window with the file it names, and
// runs until the window is closed.
#include "editor/frmeditor.h"
#include "editor/startup.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("duskvale-editor"));
    QApplication::setApplicationVersion(QStringLiteral(DUSKVALE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.example.DuskvaleEditor"));
    QApplication::setWindowIcon(frmEditor::icon());

    QCommandLineParser parser;
    duskvale::DescribeCommandLine(parser);
    parser.process(app);
    if (parser.positionalArguments().size() > 1) {
        std::fputs(qPrintable(QStringLiteral("Give at most one FILE.\n\n") + parser.helpText()), stderr);
        return 2;
    }

    frmEditor window;
    duskvale::StartEditor(window, parser);
    return app.exec();
}
