// Renders the editor window into a PNG for the README: the window is built as at start, a
// made-up save state is loaded into it, and the window grabs itself. Usage: windowshot OUT.png
#include "editor/frmeditor.h"
#include "state/fieldmap.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;

    QByteArray state(276315, '\0');
    state.replace(0, int(duskvale::kStateSignature.size()), duskvale::kStateSignature.data());
    const auto put = [&](duskvale::Field field, int byte) {
        state[duskvale::Spec(field).position - 1] = char(byte);
    };
    put(duskvale::Field::Lives, 2);
    put(duskvale::Field::Hearts, 27);
    put(duskvale::Field::Weapon, 3);
    put(duskvale::Field::Health, 11);
    put(duskvale::Field::Throw, 1);
    put(duskvale::Field::Whip, 2);
    put(duskvale::Field::Stage, 14);
    put(duskvale::Field::Enemy, 4);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("duskvale.zst"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(state) != state.size()) return 1;
    file.close();

    frmEditor window;
    window.show();
    window.openFile(path);
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
