// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as its users start it, ending by itself once its window is shown and idle.
#include "editor/frmeditor.h"
#include "editor/startup.h"
#include "quitwhenshown.h"

int main(int argc, char* argv[]) {
    return duskvale::RunEditor(argc, argv,
                               [](QApplication&, frmEditor& window) { new QuitWhenShown(window); });
}
