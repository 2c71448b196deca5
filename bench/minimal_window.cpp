// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for start-up: the least Qt Widgets program with a window like the editor's, one
// QMainWindow with a one-item menu bar, shown. The start-up driver ends it after its first frame.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.show();
    return app.exec();
}
