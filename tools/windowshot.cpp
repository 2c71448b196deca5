// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the editor window into a PNG for the README: the window is built as at start, a
// save state like the tests' own is loaded into it, and the window grabs itself. Usage: windowshot
// OUT.png
#include "editor/frmeditor.h"
#include "tests/statefile.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("duskvale.zst"));
    if (!testing::WriteFile(path, testing::MakeState())) return 1;

    frmEditor window;
    window.show();
    window.openFile(path);
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
