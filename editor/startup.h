// The command line, duskvale-editor [FILE] with --help and --version, and the start of the
// window with the file it names.
#pragma once

#include <QCommandLineParser>

class frmEditor;

namespace duskvale {

void DescribeCommandLine(QCommandLineParser& parser);

// Shows the window; a FILE given on the command line is loaded as if it had been picked in the
// Load dialog.
void StartEditor(frmEditor& window, const QCommandLineParser& parser);

}  // namespace duskvale
