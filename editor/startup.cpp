// The parser's description of the command line, and the start that shows the window and hands
// a named file to the same load as the Load dialog.
#include "startup.h"

#include "frmeditor.h"

#include <QFileInfo>

namespace duskvale {

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Edits Duskvale save states of ZSNES."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A save state (.zst, .zs1 to .zs9) to load at start."),
                                 QStringLiteral("[FILE]"));
}

void StartEditor(frmEditor& window, const QCommandLineParser& parser) {
    window.show();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) window.openFile(QFileInfo(files.first()).absoluteFilePath());
}

}  // namespace duskvale
