// A measurement aid that the start-up driver preloads into one of the editor's runs: the
// application's override-cursor calls do nothing there, so that the run shows what the busy
// pointer of a load costs. The product never loads it.
#include <QGuiApplication>

void QGuiApplication::setOverrideCursor(const QCursor&) {}
void QGuiApplication::restoreOverrideCursor() {}
