// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, duskvale-editor [FILE], --retroarch[=PORT], --usb2snes[=PORT] or
// --nwa[=PORT], with --help and --version,
// and the start of the window with the file or the running game it names.
#pragma once

#include <QCommandLineParser>

#include <functional>

class QApplication;
class frmEditor;

namespace duskvale {

void DescribeCommandLine(QCommandLineParser& parser);
// The arguments with a bare --retroarch, --usb2snes or --nwa given its empty PORT, which the
// parser cannot leave out.
QStringList WithOptionalPort(QStringList arguments);
// Why the parsed command line cannot be followed, or nothing.
QString CommandLineProblem(const QCommandLineParser& parser);
// The parser's help, with an option whose value may be left out shown as it is written,
// --retroarch[=PORT].
QString HelpText(const QCommandLineParser& parser);

// Shows the window; a FILE given on the command line is loaded as if it had been picked in the
// Load dialog.
void StartEditor(frmEditor& window, const QCommandLineParser& parser);

// The whole run: --help and --version from the bare arguments, before any window system is
// needed; then the application, the rest of the command line, the window, the event loop.
// `started`, when given, is called once the window is shown (the start-up benchmark uses it).
int RunEditor(int argc, char* argv[],
              const std::function<void(QApplication&, frmEditor&)>& started = {});

}  // namespace duskvale
