// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the editor; the run itself, from the command line to the closed window, is RunEditor's.
#include "editor/startup.h"

int main(int argc, char* argv[]) { return duskvale::RunEditor(argc, argv); }
