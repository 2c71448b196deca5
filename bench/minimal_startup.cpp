// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for start-up: the least Qt Widgets program with a window like the editor's, one
// QMainWindow with a one-item menu bar, shown, then ended as the editor's run is.
#include "quitwhenshown.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.show();
    new QuitWhenShown(window);
    return app.exec();
}
