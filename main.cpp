// Starts the editor: one window, shown, until it is closed.
#include "editor/frmeditor.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    frmEditor window;
    window.show();
    return app.exec();
}
