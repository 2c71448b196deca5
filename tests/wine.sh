#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program of the cross build under Wine, as CTest's emulator for it: in the
# WINEPREFIX given, or in a private one made in a temporary folder and removed afterwards, with
# the cross Qt's and mingw's DLLs on the program's path. Wine keeps the variables it treats
# itself (QT_*, LANG, LC_*, TEMP, ...) from the program unless they are named WINE...; those
# are passed so. A Qt Test program's report is written to a file and shown, since Qt Test
# writes nothing to a stdout that is not a console under Wine. Exit status 77 when there is no
# Wine.
# With --exec, in the WINEPREFIX given, Wine takes this process's place, so that the program's
# windows name this process as theirs (as scripts that find a window by its process ask), and
# the retroarch.cfg in HOME's .config/retroarch is copied first to %APPDATA%\RetroArch, where a
# Windows player keeps it.
# Usage: wine.sh [--qt CROSS_QT] [--exec] PROGRAM.exe [ARGUMENT...]
#        (the cross Qt's folder, whose DLLs and plugins the program takes; DUSKVALE_WINDOWS_QT
#        unless given)
set -uo pipefail
if [ "${1:-}" = --qt ]; then
    export DUSKVALE_WINDOWS_QT=$2
    shift 2
fi
exec_wine=
if [ "${1:-}" = --exec ]; then
    exec_wine=1
    shift
fi
program=$1
shift
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || { echo "no wine (Debian wine): skipped"; exit 77; }

made=$(mktemp -d "${TMPDIR:-/tmp}/duskvale-wine.XXXXXX")
own_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$made/prefix
    own_prefix=1
fi
cleanup() {
    # The server of a prefix of its own is this run's; a shared one's is left running.
    [ -z "$own_prefix" ] || wineserver -k >/dev/null 2>&1
    rm -rf "$made"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi

# Where the DLLs are: the cross Qt's, mingw's runtime and zlib.
triplet=x86_64-w64-mingw32
paths=()
[ -n "${DUSKVALE_WINDOWS_QT:-}" ] && paths+=("$DUSKVALE_WINDOWS_QT/bin")
paths+=("$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")" "/usr/$triplet/lib"
    "/usr/$triplet/bin")
WINEPATH=$(IFS=';'; echo "${paths[*]}")
export WINEPATH
if [ -n "${DUSKVALE_WINDOWS_QT:-}" ]; then
    export WINEQT_PLUGIN_PATH=$DUSKVALE_WINDOWS_QT/plugins
fi
# The offscreen platform finds fonts only in a folder it is told.
if [ -z "${QT_QPA_FONTDIR:-}" ] && [ -d /usr/share/fonts/truetype/liberation ]; then
    export QT_QPA_FONTDIR=/usr/share/fonts/truetype/liberation
fi
# The platforms of X11 and Wayland are no Windows program's: Wine draws the windows on X there.
case ${QT_QPA_PLATFORM:-} in xcb* | wayland*) unset QT_QPA_PLATFORM ;; esac
for name in $(compgen -e); do
    case $name in
        QT_* | LANG | LANGUAGE | LC_*) export "WINE$name=${!name}" ;;
    esac
done

if [ -n "$exec_wine" ]; then
    [ -z "$own_prefix" ] || { echo "wine.sh --exec needs a WINEPREFIX" >&2; exit 2; }
    rm -rf "$made"
    trap - EXIT
    config=${XDG_CONFIG_HOME:-$HOME/.config}/retroarch/retroarch.cfg
    if [ -f "$config" ]; then
        roaming=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/RetroArch
        mkdir -p "$roaming"
        cp "$config" "$roaming/retroarch.cfg"
    fi
    exec "$wine" "$program" "$@"
fi

# A Qt Test program (test_*.exe) writes its report to a file; others run as they are.
report=
if [[ $(basename "$program") == test_*.exe ]]; then
    report=$made/report.txt
    touch "$report"
    "$wine" "$program" "$@" -o "$report,txt" </dev/null
    status=$?
    cat "$report"
else
    "$wine" "$program" "$@" </dev/null
    status=$?
fi
exit $status
