#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's editor as tests/emulators/live.sh starts a program, under Wine in the
# WINEPREFIX given: a window manager is started on the display first where none runs, since
# Wine's windows take the keyboard only from one (it ends with the display), then wine.sh
# --exec takes this process's place, so that the window names it as its own.
# Usage: wineeditor.sh [ARGUMENT...]   (DUSKVALE_WINDOWS_EDITOR: the editor's .exe;
#                                       DUSKVALE_WINDOWS_QT: the cross Qt's folder)
set -euo pipefail
qt=${DUSKVALE_WINDOWS_QT:?the cross Qt folder} editor=${DUSKVALE_WINDOWS_EDITOR:?the editor}
here=$(dirname "${BASH_SOURCE[0]}")
# --help and --version answer without a window, so without a display; the server is ended
# after them, since Wine makes a program's sockets in its server: the next start, perhaps in a
# private network namespace, must get a server of its own there.
case ${1:-} in
    --help | --version)
        status=0
        "$here/wine.sh" --qt "$qt" "$editor" "$@" || status=$?
        wineserver -k >/dev/null 2>&1 || true
        exit $status
        ;;
esac
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if ! managed; then
    command -v openbox >/dev/null || { echo "no openbox"; exit 77; }
    openbox --sm-disable >/dev/null 2>&1 </dev/null &
    # shellcheck source=wait.sh
    . "$here/wait.sh"
    wait_for 60 managed || { echo "openbox did not take the display"; exit 1; }
fi
exec "$here/wine.sh" --qt "$qt" --exec "$editor" "$@"
