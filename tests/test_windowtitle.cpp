// SPDX-License-Identifier: GPL-3.0-or-later
// The window's title as a table of names, ways and marks against what the window manager gets:
// the mark first, then the name shortened in its middle with its extension and slot kept, the
// way, and the editor's name; and the shown title of the window itself, saved and unsaved.
#include "editor/windowtitle.h"

#include <QTest>
#include <QWidget>

namespace {
const QString kEditor = QStringLiteral("Duskvale Save State Editor v1.0");
}

class TestWindowTitle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleMade_data();
    void titleMade();
    void shortNameKeepsWholeCharacters();
};

void TestWindowTitle::titleMade_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("shown");

    const QString live = duskvale::LiveWay();
    QTest::newRow("nothing loaded") << QString() << QString() << false << kEditor;
    QTest::newRow("short file") << QStringLiteral("slot.zs1") << QString() << false
                                << QStringLiteral("slot.zs1 \u2013 ") + kEditor;
    QTest::newRow("short file, unsaved") << QStringLiteral("slot.zs1") << QString() << true
                                         << QStringLiteral("*slot.zs1 \u2013 ") + kEditor;
    QTest::newRow("long RetroArch slot")
        << QStringLiteral("retroarch-bsnes-balanced (Duskvale USA).state3") << QString() << true
        << QStringLiteral("*retroar\u2026.state3 \u2013 ") + kEditor;
    QTest::newRow("RetroArch's automatic state")
        << QStringLiteral("Duskvale (USA) (Rev 1).state.auto") << QString() << false
        << QStringLiteral("Dus\u2026.state.auto \u2013 ") + kEditor;
    QTest::newRow("Mednafen's hash kept out, slot kept")
        << QStringLiteral("Duskvale.0123456789abcdef0123456789abcdef.mc7") << QString() << false
        << QStringLiteral("Duskval\u2026def.mc7 \u2013 ") + kEditor;
    QTest::newRow("long name without extension")
        << QStringLiteral("a save state from yesterday evening") << QString() << false
        << QStringLiteral("a save\u2026evening \u2013 ") + kEditor;
    QTest::newRow("live") << QStringLiteral("Duskvale (USA)") << live << false
                          << QStringLiteral("Dus\u2026USA) \u2013 live \u2013 ") + kEditor;
    QTest::newRow("live, unsaved") << QStringLiteral("Duskvale") << live << true
                                   << QStringLiteral("*Duskvale \u2013 live \u2013 ") + kEditor;
    QTest::newRow("live, long name")
        << QString(5000, u'D') + QStringLiteral(" (Europe)") << live << true
        << QStringLiteral("*DDD\u2026ope) \u2013 live \u2013 ") + kEditor;
    QTest::newRow("live via another way")
        << QStringLiteral("Duskvale (USA)") << duskvale::LiveWay(QStringLiteral("usb2snes"))
        << false << QStringLiteral("Dus\u2026USA) \u2013 live via usb2snes \u2013 ") + kEditor;
    QTest::newRow("the mark's own form in a name")
        << QStringLiteral("[*]%1.zst") << QString() << true
        << QStringLiteral("*[*\u200B]%1.zst \u2013 ") + kEditor;
    QTest::newRow("the mark's own form in a name, saved")
        << QStringLiteral("[*][*]") << QString() << false
        << QStringLiteral("[*\u200B][*\u200B] \u2013 ") + kEditor;
}

void TestWindowTitle::titleMade() {
    QFETCH(QString, name);
    QFETCH(QString, way);
    QFETCH(bool, modified);
    QFETCH(QString, shown);
    // What the window manager gets: the title as the window itself turns it into its window's.
    QWidget window;
    window.setWindowTitle(duskvale::WindowTitle(name, way, kEditor));
    window.setWindowModified(modified);
    window.winId();
    QCOMPARE(window.windowHandle()->title(), shown);
}

void TestWindowTitle::shortNameKeepsWholeCharacters() {
    // Characters beyond the first plane are two code units: a cut never parts them.
    const QString wide = QString::fromUcs4(U"\U0001F3AE").repeated(30) + QStringLiteral(".zs2");
    for (qsizetype length = 8; length <= 20; ++length) {
        const QString shortName = duskvale::ShortName(wide, length);
        QVERIFY(shortName.size() <= length);
        QVERIFY(shortName.endsWith(QStringLiteral(".zs2")));
        QVERIFY2(shortName.isValidUtf16(), qPrintable(QString::number(length)));
    }
}

QTEST_MAIN(TestWindowTitle)
#include "test_windowtitle.moc"
